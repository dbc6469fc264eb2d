// kvx::CameraGroup asks the cameras of an installation for pictures: all of
// them, one, or a flagged subset (after a pause of "TakePictureWaitTime"
// milliseconds), one after the other. A failing camera does not stop the
// others; the result is the code of the last one that failed.
//
//   group->SetCameras(cameras);
//   int err = group->Update();
//   group->SubtractBackground(); group->MaskOutput();
#ifndef kvxCameraGroup_h
#define kvxCameraGroup_h

#include "kvxCamera.h"
#include "kvxDataArrayOfObjects.h"

namespace kvx
{
class CameraGroup : public Object
{
public:
  kvxTypeMacro(CameraGroup, Object);
  kvxNewMacro(CameraGroup);

  virtual int Update(DataArray<bool> const &which);
  virtual int Update(int const &i);
  virtual int Update();
  virtual int Initialize() { return 0; }

  void SetCameras(DataArrayOfObjects<Camera> *const cameras)
  {
    SetCountedObject(m_Cameras, cameras);
  }
  DataArrayOfObjects<Camera> *GetCameras() const { return m_Cameras; }
  unsigned int GetNumCameras() const;
  // Null for an index outside the list (or without a list).
  Camera *GetFirstCamera() const { return GetCamera(0); }
  Camera *GetCamera(int const &i) const;
  RadialLensWarp *GetCameraCalibration(int const &i) const;

  void SubtractBackground();
  void SubtractBackground(DataArray<bool> const &which);
  void MaskOutput();
  void MaskOutput(DataArray<bool> const &which);
  void SetDesired16bit(int const &v);
  void SetResolutionRange(int const &v);

  int GetTakePictureWaitTime() const { return m_TakePictureWaitTime; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraGroup();
  ~CameraGroup() override { ReleaseCountedObject(m_Cameras); }

  int m_TakePictureWaitTime = 0;
  DataArrayOfObjects<Camera> *m_Cameras = nullptr;

private:
  bool Flagged(DataArray<bool> const &which, unsigned i) const;

  kvxNoCopyMacro(CameraGroup);
};
} // namespace kvx

#endif
