// kvx::CameraGainCalibration steps the gain of every camera of a group until
// the brightest value the camera sees (in the whole picture or inside a
// select region) reaches a fraction of the largest value it can deliver, and
// ends just below (TargetResult 0) or at (1) that target. The colour
// measurements run it first so that the brightest picture does not saturate.
//
//   auto *g = kvx::CameraGainCalibration::New();
//   g->SetCameraGroup(group); g->SetTargetFraction(0.8f); g->SetTargetResult(0);
//   int err = g->Update(); g->Release();
#ifndef kvxCameraGainCalibration_h
#define kvxCameraGainCalibration_h

#include "kvxCameraGroup.h"
#include "kvxImageContainer.h"
#include "kvxObject.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSetGet.h"

namespace kvx
{
class CameraGainCalibration : public Object
{
public:
  kvxTypeMacro(CameraGainCalibration, Object);
  kvxNewMacro(CameraGainCalibration);

  enum SaturationResult
  {
    JustBelowTarget = 0,
    AtOrAboveTarget = 1,
    NotChosen = 2
  };

  void SetTargetFraction(float const &v) { m_TargetFraction = v; }
  float GetTargetFraction() const { return m_TargetFraction; }
  void SetTargetResult(SaturationResult const &v) { m_TargetResult = v; }
  void SetTargetResult(int const &v) { m_TargetResult = static_cast<SaturationResult>(v); }
  SaturationResult GetTargetResult() const { return m_TargetResult; }

  // A new group drops every select image; the same group changes nothing.
  void SetCameraGroup(CameraGroup *group);
  CameraGroup *GetCameraGroup() const { return m_CameraGroup; }
  int GetNumCameras() const { return m_NumCameras; }

  // The region whose pixels are measured for one camera (counted); null
  // measures the whole picture. An index outside the group is ignored.
  void SetSelectImage(int const &camera, RunLengthEncodedImage<unsigned char> *image);
  RunLengthEncodedImage<unsigned char> *GetSelectImage(int const &camera) const;

  // Adjusts every camera in turn: 0 or the first error.
  int Update();

  // Largest sample of the picture (all channels); maxPossible becomes 255 or
  // 65535 by sample size, and stays for an unknown type (result 0).
  static int GetMaxLabel(ImageContainer *picture, int &maxPossible);
  // The same over the pixels of the region's non-zero runs.
  static int GetMaxLabel(ImageContainer &picture, int &maxPossible,
                         RunLengthEncodedImage<unsigned char> const &region);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraGainCalibration() = default;
  ~CameraGainCalibration() override;

  int TryToIncreaseCameraGain(int const &camera, int &changed);
  int TryToDecreaseCameraGain(int const &camera, int &changed);
  int IncreaseCameraGainToTarget(int const &camera, int &max, int &maxPossible,
                                 float const &target);
  int DecreaseCameraGainToTarget(int const &camera, int &max, int &maxPossible,
                                 float const &target);
  int ProcessResultsOfIncrease(int const &camera, int const &max, float const &target,
                               int const &changed);
  int ProcessResultsOfDecrease(int const &camera, int const &max, float const &target,
                               int const &changed);

private:
  int MeasureMax(int const &camera, int &maxPossible) const;
  void ReleaseSelectImages();

  CameraGroup *m_CameraGroup = nullptr;
  int m_NumCameras = -1;
  SaturationResult m_TargetResult = NotChosen;
  float m_TargetFraction = -1.0f;
  RunLengthEncodedImage<unsigned char> **m_SelectImages = nullptr;

  kvxNoCopyMacro(CameraGainCalibration);
};
} // namespace kvx

#endif
