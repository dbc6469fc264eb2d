// kvx::FindCameraToDomeWarp turns the ellipse that a dome screen makes in a
// camera's union bright image (the pixels that any projector lit) into a
// first camera model of the dome: one kvx::CameraToDomeWarp per camera whose
// projection is an initial pin-hole guess. Its static
// FillInCameraToEllipsoidWarp builds the same guess into a
// kvx::CameraToEllipsoidWarp of a hemisphere, which is what the geometric
// calibration uses for domes, one camera at a time:
//
//   kvx::FindCameraToDomeWarp::FillInCameraToEllipsoidWarp(warp, dome, mask);
//
// The camera looks along +z from where a sphere of the dome's radius looks
// as large as the ellipse, shifted so that the dome's centre projects onto
// the ellipse's centre.
#ifndef kvxFindCameraToDomeWarp_h
#define kvxFindCameraToDomeWarp_h

#include "kvxCameraToDomeWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxData2D.h"
#include "kvxDomeParameters.h"
#include "kvxFindEllipseInImage.h"
#include "kvxObject.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class FindCameraToDomeWarp : public Object
{
public:
  kvxTypeMacro(FindCameraToDomeWarp, Object);
  kvxNewMacro(FindCameraToDomeWarp);

  void SetParam(DomeParameters const &p) { m_Param = p; }
  DomeParameters GetParam() const { return m_Param; }

  // The per-camera tables: no images or warps, every size unset.
  void Initialize(int const &numCameras);
  // Held (counted replacement).
  void SetUnionBrightImage(int const &camera, Data2D<unsigned char, 1> *image);
  void SetCameraSize(int const &camera, int const &width, int const &height);

  // A new dome warp per camera with its initial guess. 0, or 149 (the other
  // cameras still fitted) when a camera has no image or no ellipse in it.
  int Update();

  // The camera's warp, no reference added.
  CameraToDomeWarp *GetDomeWarp(int const &camera) const;

  // The hemisphere warp of one camera from its bright mask: a pin-hole
  // guess and radii and angle bounds of the dome. 0, or 149 when the warp
  // or the mask is missing or holds no ellipse.
  static int FillInCameraToEllipsoidWarp(CameraToEllipsoidWarp *warp, DomeParameters const &dome,
                                         Data2D<unsigned char, 1> *image);

protected:
  FindCameraToDomeWarp() = default;
  ~FindCameraToDomeWarp() override;

  int FindInitialGuess(int const &camera, CameraToDomeWarp *warp, int const &width,
                       int const &height);
  // The ellipse of the mask: centre and radii (a, b); false (logged) when
  // none was found.
  static bool FindEllipseData(Data2D<unsigned char, 1> *image, double &x, double &y,
                              Vector2 &radii);
  // The mask with the fitted ellipse drawn in ("testing_ellipse_fitting.tif"
  // in the temporary directory).
  static void DebugShowEllipseResults(FindEllipseInImage *finder, Data2D<unsigned char, 1> *image);

private:
  bool IsCamera(int const &camera) const { return camera >= 0 && camera < m_NumCameras; }
  void ReleaseTables();

  DomeParameters m_Param;
  std::vector<Data2D<unsigned char, 1> *> m_UnionBrightImages;
  std::vector<CameraToDomeWarp *> m_Warps;
  int m_NumCameras = -1;
  std::vector<int> m_CameraWidths;
  std::vector<int> m_CameraHeights;

  kvxNoCopyMacro(FindCameraToDomeWarp);
};
} // namespace kvx

#endif
