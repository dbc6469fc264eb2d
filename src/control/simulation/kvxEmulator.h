// kvx::Emulator is the simulator that replays an earlier calibration: it
// reads the geometry calibration stored on disk and, for every picture
// request, carries what the simulated display shows through each
// projector's stored calibration into the cameras, on top of the pictures
// the cameras took of the dark screen ("EmulatorCameraImages", one file per
// camera; black when the list is empty). A failed set-up is not retried:
// every request returns its code.
//
//   auto emulator = kvx::MakeNew<kvx::Emulator>();
//   kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, emulator);
//   group->Update();   // stored calibration read once, pictures emulated
#ifndef kvxEmulator_h
#define kvxEmulator_h

#include "kvxDataArrayOfObjects.h"
#include "kvxSimulator.h"

namespace kvx
{
class GeometryCalibrationManager;

class Emulator : public Simulator
{
  kvxTypeMacro(Emulator, Simulator);
  kvxNewMacro(Emulator);
  kvxNoCopyMacro(Emulator);

public:
  using Picture = Data2D<unsigned char, 3>;

  // Reads the stored calibration and the cameras' original pictures.
  void InitializeSimulator() override;
  // The set-up's code when it failed, else 0.
  int CreateCameraImages() override;

  // The code of the last set-up; 0 before it.
  int GetInitializationError() const { return m_InitializationError; }
  // Camera i's original picture (borrowed); null before the set-up.
  Picture *GetOriginalCameraImage(int const &i) const;
  GeometryCalibrationManager *GetGeometryCalibrationManager() const
  {
    return m_GeometryCalibrationManager;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Emulator();
  ~Emulator() override;

  // One original picture per camera: the listed files, else black of the
  // size of the camera's stored bright picture (40 x 40 without one). 0, 99
  // for a list of the wrong length, or the reader's code.
  int SetupOriginalCameraImages();

  DataArrayOfObjects<Picture> *m_OriginalCameraImages = nullptr;
  GeometryCalibrationManager *m_GeometryCalibrationManager = nullptr;
  int m_InitializationError = 0;
};
} // namespace kvx

#endif
