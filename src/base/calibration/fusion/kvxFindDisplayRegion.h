// kvx::FindDisplayRegion finds the display region in camera space: the
// biggest rectangle of a given width-to-height ratio that the projectors
// light together (union) or all of them (intersection), as the first camera
// sees it, from the bright images or from the projectors' camera meshes.
// Its static helpers unite or intersect bright images of several projectors.
//
//   auto *f = kvx::FindDisplayRegion::New();
//   f->SetRatio(16.0f / 9.0f); f->SetRegionSelection(0); f->SetRegionFindingStyle(1);
//   f->SetAllProjectorCalibration(n, all); f->FindBigRec(nullptr);
//   kvx::Rectangle r = f->GetCameraRec();   // inclusive corners in camera pixels
#ifndef kvxFindDisplayRegion_h
#define kvxFindDisplayRegion_h

#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxRunLengthEncodedImage.h"

namespace kvx
{
class ProjectorCalibrationBase;
class TriangleMesh;

class FindDisplayRegion : public Object
{
public:
  kvxTypeMacro(FindDisplayRegion, Object);
  kvxNewMacro(FindDisplayRegion);

  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  // 0: the union of the projectors' regions; any other value: the intersection.
  void SetRegionSelection(int const &v) { m_RegionSelection = v; }
  int GetRegionSelection() const { return m_RegionSelection; }
  // 1: from camera 0's bright images; any other value: from the meshes.
  void SetRegionFindingStyle(int const &v) { m_RegionFindingStyle = v; }
  int GetRegionFindingStyle() const { return m_RegionFindingStyle; }
  void SetCameraWidth(int const &v) { m_CameraWidth = v; }
  int GetCameraWidth() const { return m_CameraWidth; }
  void SetCameraHeight(int const &v) { m_CameraHeight = v; }
  int GetCameraHeight() const { return m_CameraHeight; }
  void SetCameraRec(Rectangle const &r) { m_CameraRec = r; }
  Rectangle GetCameraRec() const { return m_CameraRec; }
  int GetNumProjectors() const { return m_NumProjectors; }

  // Keeps a counted reference to each of the n calibrations (null stays null).
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all);

  // Computes CameraRec unless all its corners are set; meshes (one per
  // projector, camera pixels) are read by the mesh style only. Without a
  // bright image of camera 0 the bright-image style leaves CameraRec unset.
  void FindBigRec(TriangleMesh **meshes);
  // The work is done by FindBigRec: always 1.
  int Update();

  // One image: that image, registered once more. Several: a new copy of the
  // first, intersected (intersect non-zero) or united with the others in
  // order. The caller releases the result.
  static RunLengthEncodedImage<unsigned char> *
  FormLargeBrightRegion(int const &intersect, int const &n,
                        RunLengthEncodedImage<unsigned char> **images);
  // The union or intersection of the bright images of the camera over all
  // projectors that have one; null with error 181 when none has.
  static RunLengthEncodedImage<unsigned char> *
  FindAggregateBrightImage(int const &camera, int const &intersect, ProjectorCalibrationBase **all,
                           int const &n, int &error);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindDisplayRegion() = default;
  ~FindDisplayRegion() override;

private:
  void ReleaseCalibrations();
  void FindFromBrightImages();
  void FindFromMeshes(TriangleMesh **meshes);

  float m_Ratio = -1.0f;
  int m_RegionSelection = -1;
  int m_RegionFindingStyle = -1;
  ProjectorCalibrationBase **m_AllProjectorCalibration = nullptr;
  int m_NumProjectors = -1;
  Rectangle m_CameraRec;
  int m_CameraWidth = -1;
  int m_CameraHeight = -1;

  kvxNoCopyMacro(FindDisplayRegion);
};
} // namespace kvx

#endif
