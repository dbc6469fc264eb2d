// kvx::FindRadialDistortion measures a camera's radial lens distortion from a
// picture of a regular grid: it knows where each grid node lies in the grid's
// own (input) space and where the camera saw it, finds the input point that
// the optical centre looks at, and fits each node's camera radius as
// r_camera = r_input (a0 + a1 s + a2 s^2), s = r_input^2. The result is the
// warp's k1 = a1 / a0 and k2 = a2 / a0 and the scale factor a0 (camera pixels
// per input unit). The back-camera calibration runs it and then unwarps its
// picture with the warp:
//
//   auto find = kvx::MakeNew<kvx::FindRadialDistortion>();
//   find->SetCameraImage(picture);           // only its size is used
//   find->SetInputSpaceGrid(grid);           // nx x ny nodes
//   find->SetCameraSpacePoints(seen);        // one per node, row by row; (-5, -5) unseen
//   find->Update();
//   kvx::RadialLensWarp *lens = find->GetCameraCalibration();
#ifndef kvxFindRadialDistortion_h
#define kvxFindRadialDistortion_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"

namespace kvx
{
class FindRadialDistortion : public Object
{
public:
  kvxTypeMacro(FindRadialDistortion, Object);
  kvxNewMacro(FindRadialDistortion);

  using ColorImageType = Data2D<unsigned char, 3>;

  kvxSetObjectMacro(InputSpaceGrid, RectilinearGrid);
  kvxGetObjectMacro(InputSpaceGrid, RectilinearGrid);
  kvxSetObjectMacro(CameraSpacePoints, DataArray<Vector2>);
  kvxGetObjectMacro(CameraSpacePoints, DataArray<Vector2>);
  kvxSetObjectMacro(CameraImage, ColorImageType);
  kvxGetObjectMacro(CameraImage, ColorImageType);
  kvxSetObjectMacro(CameraCalibration, RadialLensWarp);
  kvxGetObjectMacro(CameraCalibration, RadialLensWarp);
  void SetScaleFactor(float const &s) { m_ScaleFactor = s; }
  float GetScaleFactor() const { return m_ScaleFactor; }
  void SetInputCenter(Vector2 const &c) { m_InputCenter = c; }
  Vector2 GetInputCenter() const { return m_InputCenter; }

  // Two passes of centre and curve; results in the warp, the scale factor
  // and the input centre. 0, or 149 when the inputs are missing or too few
  // (fewer than three seen nodes, the three nearest the centre on one line,
  // a curve that cannot be fitted).
  int Update();

  // Measures a synthetic distortion (k1 = 2e-7, k2 = 2e-11) of a 10 x 10 grid
  // the size of the picture; the fit's log lines are the output.
  static void Test(Data2D<unsigned char, 3> *picture);
  // Writes the picture resampled through the warp, with the quadrilateral of
  // its extreme lit pixels in red, to "<temp>brightwarp.bmp".
  static void VisualizeHelper(Data2D<unsigned char, 3> *picture, RadialLensWarp *warp);

protected:
  FindRadialDistortion();
  ~FindRadialDistortion() override;

  // The input centre from the three seen nodes nearest the warp's centre;
  // the number of seen nodes (0 when the centre cannot be found).
  int InitializeCameraPosition();
  // Squared input radii about the input centre and squared camera radii
  // about the warp's centre of the seen nodes.
  void FindRadialDependenceCurve(float *inputRadiusSquared, float *cameraRadiusSquared);
  int FitCurve(float const *inputRadiusSquared, float const *cameraRadiusSquared, int const &n);

private:
  kvxNoCopyMacro(FindRadialDistortion);

  RectilinearGrid *m_InputSpaceGrid = nullptr;
  DataArray<Vector2> *m_CameraSpacePoints = nullptr;
  ColorImageType *m_CameraImage = nullptr;
  RadialLensWarp *m_CameraCalibration = nullptr;
  float m_ScaleFactor = -1.0f;
  Vector2 m_InputCenter = Vector2(0.0f, 0.0f);
};
} // namespace kvx

#endif
