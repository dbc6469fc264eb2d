// kvx::Simulator runs the picture cycle of a calibration without cameras and
// projectors: whenever the simulated camera group is asked for pictures, it
// gives every camera a black picture (one it gave before when nobody else
// holds that any more, cleared, else a new one) and, when the simulated display's
// pictures changed (and always the first time), has its kind compute what
// the cameras see of them; a kind that draws every byte gets kept pictures
// uncleared. The first request initialises it. Kinds:
// kvx::Emulator (replays a stored calibration) and kvx::Simulator3D (renders
// a modelled scene).
//
//   kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, simulator);
//   group->Update();   // -> simulator->TakePicture() with the group
#ifndef kvxSimulator_h
#define kvxSimulator_h

#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSmartPointer.h"

#include <vector>

namespace kvx
{
class Simulator : public Object
{
  kvxTypeMacro(Simulator, Object);
  kvxNoCopyMacro(Simulator);

public:
  // Counted replacement.
  void SetSimulatorDisplay(SimulatorDisplay *display);
  SimulatorDisplay *GetSimulatorDisplay() const { return m_SimulatorDisplay; }
  // Not counted; every picture request through the group sets it.
  void SetCameraGroup(SimulatorCameraGroup *group) { m_CameraGroup = group; }
  SimulatorCameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  bool IsInitialized() const { return m_Initialized; }

  // Without a display set, takes the screen-capture cameras' display (not
  // counted); then the kind's model, and a picture size for every camera.
  virtual void Initialize();
  // Prepares the kind's own model.
  virtual void InitializeSimulator() = 0;
  // Puts a picture into every camera's optical object; 0 or a code.
  virtual int CreateCameraImages() = 0;
  // True when CreateCameraImages writes every byte of the pictures the
  // cycle gives the cameras: those need not be cleared before.
  virtual bool DrawsWholePictures() const { return false; }

  int Update() { return TakePicture(); }
  // One picture cycle; 0, the kind's code, or 149 without a simulated
  // display.
  int TakePicture();
  // The update function of the simulated camera group.
  static int TakePicture(Object *simulator, SimulatorCameraGroup *group);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Simulator() = default;
  ~Simulator() override;

  // The optical object of camera i of the group; null when there is none.
  SimulatorOpticalObject *GetCameraObject(int const &i) const;
  int GetNumCameras() const
  {
    return m_CameraGroup ? static_cast<int>(m_CameraGroup->GetNumCameras()) : 0;
  }

  SimulatorDisplay *m_SimulatorDisplay = nullptr;
  SimulatorCameraGroup *m_CameraGroup = nullptr;
  bool m_Initialized = false;

private:
  // A black picture of the size: a kept one that nobody else holds any
  // more, cleared (left as it is unless `clear`), or else a new one; null
  // without memory. `own` (with `holders` references besides the list's,
  // which the new picture replaces) is the camera's last picture, taken
  // first when nobody else holds it; never taken with `holders` < 0.
  SmartPointer<Data2D<unsigned char, 3>> BlackPicture(int const &width, int const &height,
                                                      bool const &clear = true,
                                                      Data2D<unsigned char, 3> const *own = nullptr,
                                                      int const &holders = 0);

  // The display taken from the screen-capture cameras is not counted.
  bool m_DisplayBorrowed = false;
  // The pictures given to the cameras lately, so that they come back instead
  // of 36 MB allocated, faulted in and freed at every capture. A camera's
  // last picture may still be read by its consumer when the next one is
  // asked for, so two a camera come back in turn; where the consumer never
  // does ("SimulatorReusesLastPicture" = 1), the last picture, held only by
  // the camera and the picture it delivered to (both given the new one),
  // comes back, one kept a camera.
  bool m_ReuseLastPicture = false;
  std::vector<SmartPointer<Data2D<unsigned char, 3>>> m_Pictures;
};
} // namespace kvx

#endif
