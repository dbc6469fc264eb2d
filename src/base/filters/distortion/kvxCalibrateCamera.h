// kvx::CalibrateCamera estimates a camera's radial lens distortion from points
// that should lie on straight lines: it adjusts the four parameters of the
// older form of a kvx::RadialLensWarp (centre x, centre y, first and second
// coefficient) one at a time by a coordinate search, so that the undistorted
// points of every line are as collinear as possible. The line data are three
// fixed sets of three points built into the class, halved before use.
//
//   auto calibrate = kvx::MakeNew<kvx::CalibrateCamera>();
//   calibrate->Update();
//   calibrate->WriteCalibrationParameters(name);    // the lens-warp file
#ifndef kvxCalibrateCamera_h
#define kvxCalibrateCamera_h

#include "kvxObject.h"
#include "kvxRadialLensWarp.h"

namespace kvx
{
class CalibrateCamera : public Object
{
public:
  kvxTypeMacro(CalibrateCamera, Object);
  kvxNewMacro(CalibrateCamera);

  // The searches from centre (320, 240) and coefficients (2e-6, 1e-20); 0.
  int Update();
  // The warp in the lens-warp file format: 0 or the writer's code.
  int WriteCalibrationParameters(char const *fileName) const;
  RadialLensWarp *GetWarper() const { return m_Warper; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CalibrateCamera();
  ~CalibrateCamera() override;

  // The squared vertical residuals of the least-squares line y = c x + b.
  static double CalculateDataSetError(int const &n, float const *x, float const *y);
  // The collinearity error of the undistorted line sets.
  double CalculateError() const;
  // Coordinate search of one older-form parameter.
  void SearchDirection(int const &parameterIndex, int const &iterations);
  // 1 when the error of points on y = 2x + 1 exceeds 1e-10, else 0.
  static int TestCalculateDataSetError();

private:
  kvxNoCopyMacro(CalibrateCamera);

  RadialLensWarp *m_Warper = nullptr;
};
} // namespace kvx

#endif
