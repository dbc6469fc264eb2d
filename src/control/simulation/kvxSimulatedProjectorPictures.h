// kvx::SimulatedProjectorPictures couples the simulated cameras to the LAN
// projectors that kvx-projsim simulates. With "SimulatedProjectorPictures =
// <folder>" (the folder kvx-projsim is given with --pictures) the modelled
// projectors of the simulator show what each simulated projector shows:
// "<folder>/projector<n>.jpg" (n from 1, monitor n - 1), the picture its
// viewer received last, centred on a black panel of the monitor's size as
// the viewer shows it. A missing file is a black panel. The monitors are
// laid out by the "FakeDisplay..." keys; the calibration draws on its own
// (network) display and never on these.
//
//   // in the chooser, for a network display:
//   kvx::SimulatedProjectorPictures::Install();   // nothing without the key
//   group->Update();   // pictures read anew when a file changed, then rendered
#ifndef kvxSimulatedProjectorPictures_h
#define kvxSimulatedProjectorPictures_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class Simulator;
class SimulatorCameraGroup;
class SimulatorDisplay;

class SimulatedProjectorPictures
{
public:
  // The folder of the setting; empty when it is not set.
  static std::string Folder();
  // When the setting names a folder: a simulator on monitors of its own,
  // bound to the simulated cameras with Refresh before every picture. True
  // when installed.
  static bool Install();
  // Reads the pictures whose files changed since the last look into the
  // monitors of `display`; false (logged) when a file cannot be decoded,
  // which leaves that monitor as it was.
  static bool Refresh(SimulatorDisplay *display, std::string const &folder);
  // The update function of the simulated camera group: Refresh, then the
  // simulator's picture cycle.
  static int TakePicture(Object *simulator, SimulatorCameraGroup *group);

  static std::string PictureFile(std::string const &folder, int const &monitor);
};
} // namespace kvx

#endif
