// kvx::FindWarpParameters finds the rotation, translation and focal length of
// a pin-hole camera from pairs of 3-D object points and the pixels at which
// the camera sees them: Gauss-Newton iterations on the per-point squared
// reprojection errors, the normal equations solved through a singular value
// decomposition. Seven unknowns in the order of kvx::KeystoneWarp: the vector
// part q1, q2, q3 of a unit quaternion, tx, ty, tz and f. The fit needs a
// start near the truth:
//
//   auto fit = kvx::MakeNew<kvx::FindWarpParameters>();
//   fit->SetMaxNumCorrespondingPoints(n);
//   fit->SetCameraCenter(cx, cy);
//   for (...) fit->AddObjectAndCameraPoints(X, Y, Z, u, v);
//   fit->SetInitialGuess(q, t, f);
//   if (fit->Update() == 0) fit->GetResult(q, t, f);
//
// A point P maps to (Xc, Yc, Zc) = R P + t and to the pixel
// (f Xc / Zc + cx, f Yc / Zc + cy).
#ifndef kvxFindWarpParameters_h
#define kvxFindWarpParameters_h

#include "kvxObject.h"
#include "kvxTupleArray.h"

#include <vector>

namespace kvx
{
class FindWarpParameters : public Object
{
public:
  kvxTypeMacro(FindWarpParameters, Object);
  kvxNewMacro(FindWarpParameters);

  static constexpr int NumParams = 7;

  // The capacity of the point arrays; set before the first pair is added.
  void SetMaxNumCorrespondingPoints(int const &n) { m_MaxNumCorrespondingPoints = n; }
  int GetMaxNumCorrespondingPoints() const { return m_MaxNumCorrespondingPoints; }
  void SetCameraCenter(double const &cx, double const &cy)
  {
    m_CameraCenter[0] = cx;
    m_CameraCenter[1] = cy;
  }
  void SetInitialGuess(double *q, double *t, double f);
  // Pairs beyond the capacity (or without one) are logged and dropped.
  void AddObjectAndCameraPoints(double X, double Y, double Z, double u, double v);

  // 0; 86 (KVX_DID_NOT_ACHIEVE_TOLERANCE) when no step of 100 iterations
  // fell below a relative size of 0.001; 1 (KVX_FAILURE) for a negative
  // focal length or no pairs. The best parameters are kept in every case.
  int Update();
  void GetResult(double *q, double *t, double &f) const;

protected:
  FindWarpParameters() = default;
  ~FindWarpParameters() override;

  // One Gauss-Newton step with its safeguards; true when converged.
  bool DoOneIteration();
  void InitializeFunctionAndJacobian();
  // Point j's squared error and its exact gradient at the parameters.
  void AddToFunctionAndJacobian(double *P, double *uv, int j);

private:
  kvxNoCopyMacro(FindWarpParameters);

  // The squared error of the pair at parameters p; the gradient when given.
  double PointError(double const *p, double const *P, double const *uv, double *gradient) const;
  double TotalError(double const *p) const;

  double m_Parameters[NumParams] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  // Work of an iteration.
  std::vector<double> m_PointErrors;
  std::vector<double> m_GradientRows;
  TupleArray<double, 2> *m_CameraPoints = nullptr;
  TupleArray<double, 3> *m_ObjectPoints = nullptr;
  int m_MaxNumCorrespondingPoints = -1;
  int m_NumPoints = 0;
  double m_CameraCenter[2] = {-1.0, -1.0};
  double m_BestParameters[NumParams] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  bool m_HaveBest = false;
  bool m_IterationFailed = false;
  double m_SmallestRelativeStep = 1.7976931348623157e308;
};
} // namespace kvx

#endif
