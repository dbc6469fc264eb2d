// kvx::FindCameraExtrinsicsFromCorrespondences finds the poses of several
// calibrated cameras at once by nonlinear least squares. Correspondences
// (the image points of the same screen points in every camera) should
// triangulate to one point for every pair of cameras; fiducials (image
// points of known 3-D points in one camera) should reproject onto their
// image points.
//
//   auto fit = kvx::MakeNew<kvx::FindCameraExtrinsicsFromCorrespondences>();
//   fit->Initialize(numCameras, numProjectors);
//   fit->SetIntrinsics(c, cx, cy, f);                 // per camera
//   fit->SetCorrespondences(c, p, points);            // index-aligned per projector
//   fit->SetFiducials(c, imagePoints, worldPoints);
//   fit->SetInputInitialGuess(guess);                 // 6 per camera
//   if (fit->Update() == 0) solution = fit->GetSolution();
//
// Camera c's parameters are entries 6c .. 6c + 5: a rotation vector (angle
// |r| about r / |r|) and a translation; a camera maps X to R X + t.
#ifndef kvxFindCameraExtrinsicsFromCorrespondences_h
#define kvxFindCameraExtrinsicsFromCorrespondences_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFixedArray.h"
#include "kvxMatrix3x3.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
class FindCameraExtrinsicsFromCorrespondences : public Object
{
public:
  kvxTypeMacro(FindCameraExtrinsicsFromCorrespondences, Object);
  kvxNewMacro(FindCameraExtrinsicsFromCorrespondences);

  // The two counts and empty tables; called once, before the setters.
  void Initialize(int numCameras, int numProjectors);
  void SetIntrinsics(int camera, int cx, int cy, int f);
  std::vector<FixedArray<int, 3>> GetIntrinsics() const { return m_Intrinsics; }
  void SetCorrespondences(int camera, int projector, DataArray<Vector2> *points);
  void SetFiducials(int camera, DataArray<Vector2> *imagePoints, DataArray<Vector3> *worldPoints);
  void SetInputInitialGuess(DataArray<double> *const guess)
  {
    SetCountedObject(m_InputInitialGuess, guess);
  }
  void SetSubsetStride(int stride) { m_SubsetStride = stride; }
  void SetCorrespondenceWeight(double w) { m_CorrespondenceWeight = w; }
  void SetFiducialWeight(double w) { m_FiducialWeight = w; }
  int GetNumCameras() const { return m_NumCameras; }
  int GetNumProjectors() const { return m_NumProjectors; }

  // 0, 149 with a custom text for missing or inconsistent input, or the
  // minimiser's code when it failed (the solution is kept all the same).
  int Update();

  // Held by the object; no reference added.
  DataArray<double> *GetSolution() const { return m_Solution; }

protected:
  FindCameraExtrinsicsFromCorrespondences() = default;
  ~FindCameraExtrinsicsFromCorrespondences() override;

  // Residuals at the parameters into `residuals` and their sum of squares
  // into `sumOfSquares` (each when not null); the number of residuals.
  unsigned VectorFiducialObjective(double const *parameters, double *residuals,
                                   double *sumOfSquares) const;
  unsigned VectorCorrespondenceObjective(double const *parameters, double *residuals,
                                         double *sumOfSquares) const;
  unsigned VectorFullObjective(double const *parameters, double *residuals,
                               double *sumOfSquares) const;

  int InitialGuess(DataArray<double> &parameters);
  int CalculateError(DataArray<double> const &parameters, DataArray<double> &errors);
  int CalculateGradient(DataArray<double> const &parameters, Data2D<double, 1> &gradient);
  static int InitialGuess(void *self, DataArray<double> &parameters);
  static int CalculateError(void *self, DataArray<double> const &parameters,
                            DataArray<double> &errors);
  static int CalculateGradient(void *self, DataArray<double> const &parameters,
                               Data2D<double, 1> &gradient);

private:
  // One camera's pose as the objectives use it.
  struct Pose
  {
    double R[9];
    double t[3];
    double C[3];
  };
  int CheckInputs() const;
  // Every camera's pose at the parameters into m_Poses.
  void ComputePoses(double const *parameters) const;
  void ReleaseInputs();

  int m_NumCameras = -1;
  int m_NumProjectors = -1;
  DataArray<double> *m_InputInitialGuess = nullptr;
  std::vector<DataArray<Vector2> *> m_Correspondences;
  std::vector<DataArray<Vector2> *> m_FiducialImagePoints;
  std::vector<DataArray<Vector3> *> m_FiducialWorldPoints;
  std::vector<FixedArray<int, 3>> m_Intrinsics;
  int m_SubsetStride = 1;
  double m_CorrespondenceWeight = 1.0;
  double m_FiducialWeight = 100.0;
  std::vector<std::vector<Vector2>> m_WorkingCorrespondences;
  std::vector<std::vector<Vector2>> m_WorkingFiducialImagePoints;
  std::vector<std::vector<Vector3>> m_WorkingFiducialWorldPoints;
  int m_NumFiducialResiduals = -1;
  int m_NumCorrespondenceResiduals = -1;
  DataArray<double> *m_Solution = nullptr;

  // Scratch of the objectives, sized by Update so that they allocate
  // nothing.
  mutable std::vector<Pose> m_Poses;
  Matrix3x3 *m_Rotation = nullptr;
  DataArray<double> *m_GradientSteps = nullptr;

  kvxNoCopyMacro(FindCameraExtrinsicsFromCorrespondences);
};
} // namespace kvx

#endif
