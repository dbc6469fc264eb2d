// kvx::KeystoneCorrection removes a camera's keystone distortion from the
// projectors' camera-space correspondences when the camera looks at a flat
// rectangular screen: it fits a four-point keystone warp to the screen's
// corners in the camera picture, maps every correspondence back through it in
// place (into the warp's rectangle units) and reports the rectangle the
// corners become. ScaleCorrespondencesToCameraImage can then stretch that
// rectangle over the camera picture.
//
//   auto *k = kvx::KeystoneCorrection::New();
//   k->SetCameraSpaceCorners(corners); k->SetCameraNumx(w); k->SetCameraNumy(h);
//   k->SetAllProjectorCalibration(n, calibrations);
//   if (int err = k->Update()) return err;
//   k->ScaleCorrespondencesToCameraImage(); k->Release();
#ifndef kvxKeystoneCorrection_h
#define kvxKeystoneCorrection_h

#include "kvxFourPointKeystoneWarp.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSetGet.h"

namespace kvx
{
class KeystoneCorrection : public Object
{
public:
  kvxTypeMacro(KeystoneCorrection, Object);
  kvxNewMacro(KeystoneCorrection);

  void SetCameraSpaceCorners(OrderedQuadrilateral const &q) { m_CameraSpaceCorners = q; }
  OrderedQuadrilateral const &GetCameraSpaceCorners() const { return m_CameraSpaceCorners; }
  // Negative: found by the fit.
  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  void SetCameraNumx(int const &v) { m_CameraNumx = v; }
  int GetCameraNumx() const { return m_CameraNumx; }
  void SetCameraNumy(int const &v) { m_CameraNumy = v; }
  int GetCameraNumy() const { return m_CameraNumy; }
  int GetNumProjectors() const { return m_NumProjectors; }
  void SetAfterCameraSpaceRec(Rectangle const &r) { m_AfterCameraSpaceRec = r; }
  Rectangle const &GetAfterCameraSpaceRec() const { return m_AfterCameraSpaceRec; }
  void SetWarp(FourPointKeystoneWarp *w) { SetCountedObject(m_Warp, w); }
  FourPointKeystoneWarp *GetWarp() const { return m_Warp; }

  // Replaces the projectors worked on (each counted).
  void SetAllProjectorCalibration(int const &count, ProjectorCalibrationData **data);
  // The same, also keeping every projector's bright image in camera 0.
  void SetAllProjectorCalibration(int const &count, ProjectorCalibrationBase **calibrations);

  // 0; KVX_KEYSTONE_CORNERS_NOT_INITIALIZED or KVX_KEYSTONE_NO_WARP_FOUND_FROM_PARAM
  // with nothing changed.
  int Update();

  // Stretches the corrected rectangle over the camera picture; without a
  // usable rectangle nothing changes and KVX_INVALID_PARAMETERS is returned.
  int ScaleCorrespondencesToCameraImage();

  // Maps one projector's measured correspondences back through the warp in
  // place; unmeasured points (-5, -5) stay.
  static void CorrectCorrespondences(KeystoneWarp const &warp, ProjectorCalibrationData &data);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  KeystoneCorrection() = default;
  ~KeystoneCorrection() override;

  void CorrectCorrespondences(KeystoneWarp const &warp);
  void ScaleCorrespondencesToCameraImage(ProjectorCalibrationData &data);

private:
  void ReleaseProjectors();

  OrderedQuadrilateral m_CameraSpaceCorners;
  float m_Ratio = -1.0f;
  int m_CameraNumx = -1;
  int m_CameraNumy = -1;
  ProjectorCalibrationData **m_ProjectorCalibration = nullptr;
  RunLengthEncodedImage<unsigned char> **m_BrightImages = nullptr;
  int m_NumProjectors = -1;
  Rectangle m_AfterCameraSpaceRec;
  FourPointKeystoneWarp *m_Warp = nullptr;

  kvxNoCopyMacro(KeystoneCorrection);
};
} // namespace kvx

#endif
