// kvx::FindCameraToControlPointWarp fits a control-point warp per camera for
// a screen whose shape is not modelled. Each camera gives two rows of
// control points: where the screen's bottom edge (row 0, screen y = 0) and
// its top edge (row 1, y = 1) lie in its picture, nx points each, evenly
// spaced over screen x = 0 .. 1.5. The area between and around the rows is
// filled by second-derivative smoothing and refined by three doublings into
// a fine triangle mesh; a picture of the fitted points is written per
// camera ("control-point-grid<camera>.tif" in the temporary directory).
//
//   auto fit = kvx::MakeNew<kvx::FindCameraToControlPointWarp>();
//   fit->SetCameraSpaceControlPoints(numCameras, grids);   // nx x 2 each
//   fit->SetCameraSize(c, width, height);
//   fit->Update();
//   warp = fit->GetWarp(c);                                 // not registered
#ifndef kvxFindCameraToControlPointWarp_h
#define kvxFindCameraToControlPointWarp_h

#include "kvxCameraToControlPointWarp.h"
#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class FindCameraToControlPointWarp : public Object
{
public:
  kvxTypeMacro(FindCameraToControlPointWarp, Object);
  kvxNewMacro(FindCameraToControlPointWarp);

  // The screen rectangle of the fitted warps.
  static double GetScreenWidth() { return 1.5; }
  static double GetScreenHeight() { return 1.0; }

  // The number of cameras and one grid per camera (held); no warps yet,
  // every camera size unset.
  void SetCameraSpaceControlPoints(int const &numCameras, Data2D<Vector2, 1> *const *grids);
  void SetCameraSize(int const &camera, int const &width, int const &height);

  // A new warp per camera, fitted. 0, or 149 (nothing fitted) when a grid is
  // missing, narrower than 2 points or not 2 points high.
  int Update();

  // The camera's warp, no reference added; null before Update.
  CameraToControlPointWarp *GetWarp(int const &camera) const;

  // n samples along each screen edge mapped into the camera by the warp.
  static void FormCameraPoints(Vector2 *top, Vector2 *bottom, Vector2 *left, Vector2 *right,
                               int const &n, CameraToControlPointWarp const *warp);
  // The same samples as screen points (x, y, 0), three doubles each.
  static void FormScreenPoints(double *top, double *bottom, double *left, double *right,
                               int const &n, CameraToControlPointWarp const *warp);
  // The agreement picture of a warp with two polylines of n / 2 points each
  // ("controlpoint-agreement<camera>.tif").
  static void VisualizeWarp(CameraToControlPointWarp const *warp, int const &camera,
                            int const &width, int const &height, Vector2 const *points,
                            int const &n);

protected:
  FindCameraToControlPointWarp() = default;
  ~FindCameraToControlPointWarp() override;

  // The fit of one camera.
  void GetSomething(int const &camera);
  // Colours the pixel nearest p when it lies inside the picture.
  static void ShowPoint(Data2D<unsigned char, 3> *image, unsigned char const &c0,
                        unsigned char const &c1, unsigned char const &c2, Vector2 const &p);

private:
  bool IsCamera(int const &camera) const { return camera >= 0 && camera < m_NumCameras; }
  void ReleaseTables();

  int m_NumCameras = -1;
  std::vector<Data2D<Vector2, 1> *> m_Grids;
  std::vector<CameraToControlPointWarp *> m_Warps;
  std::vector<int> m_CameraWidths;
  std::vector<int> m_CameraHeights;

  kvxNoCopyMacro(FindCameraToControlPointWarp);
};
} // namespace kvx

#endif
