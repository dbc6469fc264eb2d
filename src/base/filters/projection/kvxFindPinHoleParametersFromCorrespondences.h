// kvx::FindPinHoleParametersFromCorrespondences fits a pin-hole camera
// (kvx::PinHoleProjection) to pairs of 3-D world points and their camera
// pixels. A starting camera comes from one of two heuristics, chosen by the
// setup type: points on a plane laid out as two rows of control points go
// through the four-corner keystone fit in the plane's own coordinates; points
// in general position through a 3x4 fit and its decomposition. Gauss-Newton
// then refines rotation, translation, focal length and, optionally, the image
// centre on the reprojection error. Every fit writes agreement pictures
// ("CorrespondencesAgreement<id>-<points>-pass<n>.tif" in the temporary
// directory). Scene modelling starts each camera and projector with it:
//
//   auto fit = kvx::MakeNew<kvx::FindPinHoleParametersFromCorrespondences>();
//   fit->SetPinHoleProjection(camera);    // focal length and centre are read
//   fit->SetWorldPoints(world);           // missing: (-7.777, -7.777, -7.777)
//   fit->SetCameraPoints(pixels);         // missing: (-5, -5)
//   fit->SetSetupType(kvx::FindPinHoleParametersFromCorrespondences::GeneralPoints);
//   fit->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
//   if (fit->Update() == 0) fit->GetOutputParameters(p, 9);
//
// Parameters: [0..2] rotation, [3..5] translation, [6] focal length in
// pixels, [7..8] image centre. Two-row setups store the control points row by
// row: with k per row, row 0 holds 0 .. k-1 and row 1 k .. 2k-1.
#ifndef kvxFindPinHoleParametersFromCorrespondences_h
#define kvxFindPinHoleParametersFromCorrespondences_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxFindRotationDescription.h"
#include "kvxMatrix3x3.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxPinHoleProjection.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FindPinHoleParametersFromCorrespondences : public Object
{
public:
  kvxTypeMacro(FindPinHoleParametersFromCorrespondences, Object);
  kvxNewMacro(FindPinHoleParametersFromCorrespondences);

  // The arrangement of the correspondences; every value other than 1, 2 and
  // 5 is taken as general points.
  enum SetupType
  {
    FourPointsInAPlane = 1,
    TwoRowsOfPoints = 2,
    GeneralPoints = 4,
    TwoRowsOfPointsUnchecked = 5
  };

  void SetAllowCenterToChange(bool const &b) { m_AllowCenterToChange = b; }
  bool GetAllowCenterToChange() const { return m_AllowCenterToChange; }
  void SetDescriptionType(FindRotationDescription::RotationDescriptionType const &t)
  {
    m_DescriptionType = t;
  }
  FindRotationDescription::RotationDescriptionType GetDescriptionType() const
  {
    return m_DescriptionType;
  }
  void SetSetupType(SetupType const &t) { m_SetupType = t; }
  SetupType GetSetupType() const { return m_SetupType; }
  void SetPinHoleProjection(PinHoleProjection *const p)
  {
    SetCountedObject(m_PinHoleProjection, p);
  }
  PinHoleProjection *GetPinHoleProjection() const { return m_PinHoleProjection; }
  void SetWorldPoints(DataArray<Vector3> *const p) { SetCountedObject(m_WorldPoints, p); }
  DataArray<Vector3> *GetWorldPoints() const { return m_WorldPoints; }
  void SetCameraPoints(DataArray<Vector2> *const p) { SetCountedObject(m_CameraPoints, p); }
  DataArray<Vector2> *GetCameraPoints() const { return m_CameraPoints; }
  void SetDoIterativeRefinement(bool const &b) { m_DoIterativeRefinement = b; }
  bool GetDoIterativeRefinement() const { return m_DoIterativeRefinement; }
  void SetDoIterativeRefinementOfFocalLength(bool const &b)
  {
    m_DoIterativeRefinementOfFocalLength = b;
  }
  bool GetDoIterativeRefinementOfFocalLength() const
  {
    return m_DoIterativeRefinementOfFocalLength;
  }
  void SetPinHoleIdentifierForDebugging(int const &i) { m_PinHoleIdentifierForDebugging = i; }
  int GetPinHoleIdentifierForDebugging() const { return m_PinHoleIdentifierForDebugging; }

  // The held camera's centre and focal length (nothing, or -1, without one).
  void SetCenterX(double const &x)
  {
    if (m_PinHoleProjection)
    {
      m_PinHoleProjection->SetCenterX(x);
    }
  }
  void SetCenterY(double const &y)
  {
    if (m_PinHoleProjection)
    {
      m_PinHoleProjection->SetCenterY(y);
    }
  }
  double GetCenterX() const
  {
    return m_PinHoleProjection ? m_PinHoleProjection->GetCenterX() : -1.0;
  }
  double GetCenterY() const
  {
    return m_PinHoleProjection ? m_PinHoleProjection->GetCenterY() : -1.0;
  }
  void SetFocalLengthInPixles(double const &f)
  {
    if (m_PinHoleProjection)
    {
      m_PinHoleProjection->SetFocalLengthInPixels(f);
    }
  }

  // The fit: 0, 149 with the configuration's text, or the code of an
  // estimator or of the refinement (the camera then holds the starting
  // parameters).
  int Update();

  // 9 parameters when the centre may change, else 7; a smaller size is
  // logged and only that many are copied.
  void GetOutputParameters(double *out, int const &size) const;
  int GetNumCorrespondences() const;
  int GetNumPossibleCorrespondences() const;

  // A plus sign of half-length 3 at the rounded position; nothing when that
  // lies outside the image.
  static void DrawPoint(Data2D<unsigned char, 3> *image, Vector2 const &p,
                        unsigned char const *colour);

protected:
  FindPinHoleParametersFromCorrespondences();
  ~FindPinHoleParametersFromCorrespondences() override;

  void FindAcceptableFocalLengthRange();
  // Plane test of the four grid corners of r rows of k points.
  bool AreCornerPointsInAPlane(int const &k, int const &r) const;
  // True when every point lies within a squared distance of 0.001 of the
  // plane of the first points (fewer than four points always pass).
  static bool ArePointsInAPlane(Vector3 const *points, int const &n);
  int GetCornerPoints(int const &k, int const &r, OrderedQuadrilateral &quad,
                      Vector3 *corners) const;
  // The rotation (and offset -p0) that turns the plane of p0, p1, p2 onto
  // z = constant.
  static void FindRotationToZPlane(Vector3 const *points, Matrix3x3 *rotation, Vector3 &offset);
  int DoInPlaneRectangleHeuristicSolver(OrderedQuadrilateral const &quad, Vector3 const *corners);
  int DoGenericHeuristicSolver();
  int ChangeParametersFromQuaternionToDesired();
  void SetPinHoleState(double const *p);
  int IterativeRefineEstimate();

  static int InitParam(void *self, DataArray<double> &parameters);
  static int CalculateError(void *self, DataArray<double> const &parameters,
                            DataArray<double> &errors);
  static int CalculateGradient(void *self, DataArray<double> const &parameters,
                               Data2D<double, 1> &gradient);
  int InitParam(DataArray<double> &parameters);
  int CalculateError(DataArray<double> const &parameters, DataArray<double> &errors);
  int CalculateGradient(DataArray<double> const &parameters, Data2D<double, 1> &gradient);

  double CalculateSquaredError() const;
  void Visualize(int const &width, int const &height, int const &pass) const;

  // Operations the fit itself does not use.
  int GetCameraPoint(Vector3 const &x, double &u, double &v) const;
  int DoInPlaneHeuristicSolver();
  static double GetMetric(PinHoleProjection const *camera, DataArray<Vector3> const *worldPoints,
                          DataArray<Vector2> const *cameraPoints);
  static void FindTranslation(Vector2 const *cameraPoints, Vector2 const *planePoints,
                              double const &cx, double const &cy, double const (*rotation)[3],
                              double const &f, double *out);
  static void ChooseFocalLength(double const &low, double const &high, int const &steps,
                                PinHoleProjection *camera, double *parameters,
                                DataArray<Vector2> const *cameraPoints, Vector2 const *planePoints,
                                DataArray<Vector3> const *worldPoints);

private:
  kvxNoCopyMacro(FindPinHoleParametersFromCorrespondences);

  unsigned NumPairs() const;
  // The number of parameters the refinement varies.
  int NumRefinedParameters() const;

  double m_FocalSearchRange[2] = {-1.0, -1.0};
  bool m_AllowCenterToChange = false;
  FindRotationDescription::RotationDescriptionType m_DescriptionType =
      FindRotationDescription::Quaternion;
  SetupType m_SetupType = static_cast<SetupType>(0);
  PinHoleProjection *m_PinHoleProjection = nullptr;
  DataArray<Vector3> *m_WorldPoints = nullptr;
  DataArray<Vector2> *m_CameraPoints = nullptr;
  double m_Parameters[9] = {};
  bool m_DoIterativeRefinement = true;
  bool m_DoIterativeRefinementOfFocalLength = true;
  int m_PinHoleIdentifierForDebugging = 0;
  // Work of one refinement.
  DataArray<double> *m_Steps = nullptr;
};
} // namespace kvx

#endif
