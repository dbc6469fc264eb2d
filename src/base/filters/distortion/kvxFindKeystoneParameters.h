// kvx::FindKeystoneParameters finds the keystone warp that carries an ideal
// rectangle onto the four corners at which a camera sees it: the rotation of
// the rectangle's plane, its translation, the camera's focal length and, when
// it is not given, the rectangle's width-to-height ratio. It works in closed
// form: rotation axes from the vanishing points of the quadrilateral's
// opposite edges, the focal length from their orthogonality, the translation
// (and ratio) by linear least squares. Static members fit general
// homographies (exactly from four corners, by least squares from n pairs,
// and jointly for several sections sharing one column).
//
//   auto finder = kvx::MakeNew<kvx::FindKeystoneParameters>();
//   finder->GetWarp()->SetCenterX((width - 1) / 2.0);   // the principal point
//   finder->GetWarp()->SetCenterY((height - 1) / 2.0);
//   finder->SetRatio(4.0f / 3.0f);                      // negative: find it
//   finder->SetProjectedCameraCorner(corners);
//   finder->Update();
//   finder->GetWarp()->Forward(x, y, u, v);
//
// The warp's centre is the principal point of every computation here.
#ifndef kvxFindKeystoneParameters_h
#define kvxFindKeystoneParameters_h

#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"

namespace kvx
{
class FindKeystoneParameters : public Object
{
public:
  kvxTypeMacro(FindKeystoneParameters, Object);
  kvxNewMacro(FindKeystoneParameters);

  void SetProjectedCameraCorner(OrderedQuadrilateral const &q) { m_ProjectedCameraCorners = q; }
  OrderedQuadrilateral const &GetProjectedCameraCorner() const { return m_ProjectedCameraCorners; }
  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  void SetKnownFocalLength(float const &f) { m_KnownFocalLength = f; }
  float GetKnownFocalLength() const { return m_KnownFocalLength; }
  void SetResetPoints(bool const &b) { m_ResetPoints = b; }
  bool GetResetPoints() const { return m_ResetPoints; }
  void SetWarp(FourPointKeystoneWarp *const w) { SetCountedObject(m_Warp, w); }
  FourPointKeystoneWarp *GetWarp() const { return m_Warp; }

  // Fits the warp to the corners (nothing while a corner is unset); 0.
  int Update();

  // Seven warp parameters (q1, q2, q3, tx, ty, tz, f) into p, also set on
  // the held warp.
  void InitializeGuess(double *p);
  // The first guess of old: a half turn about the view axis, scaled and
  // moved onto the corners.
  void InitializeGuessOld(double *p);

  // The translation of a plane with in-plane axes r1, r2 and focal length f
  // whose rectangle corners rect appear at cam, by least squares.
  static void InitializeTranslationKnownRatio(Vector2 const *cam, Vector2 const *rect,
                                              double const &cx, double const &cy, double const &r1x,
                                              double const &r1y, double const &r1z,
                                              double const &r2x, double const &r2y,
                                              double const &r2z, double const &f, double &tx,
                                              double &ty, double &tz);
  // The homography of four corners, relative to the centre: u (z0 X + z1 Y +
  // 1) = z2 X + z3 Y + z4 and v (...) = z5 X + z6 Y + z7, solved exactly.
  static void ArbitraryMatrixGuess(Vector2 const *cam, Vector2 const *rect, double const &cx,
                                   double const &cy, double *z);
  // The same on a generalized warp's corners and centre, into its matrix.
  static void ArbitraryMatrixGuess(GeneralizedMatrixKeystoneWarp *warp);
  // The least-squares homography taking the n points p1 (about c1) to p2
  // (about c2), into the warp's matrix; its centre is not changed.
  static void FindCameraHomographyGivenCorrespondences(Vector2 const *p1, Vector2 const *p2,
                                                       Vector2 const &c1, Vector2 const &c2,
                                                       int const &n,
                                                       GeneralizedMatrixKeystoneWarp *warp);
  // One least-squares system for n generalized warps whose coefficients of
  // the rectangle's Y are shared by all sections.
  static void ArbitraryMatrixGuessC(GeneralizedMatrixKeystoneWarp **warps, int const &n);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindKeystoneParameters();
  ~FindKeystoneParameters() override;

  // InitializeGuess into scratch; the held warp is filled (the argument is
  // not consulted).
  void CalculateParameters(FourPointKeystoneWarp *);
  // The translation step: with a negative ratio the translation and the x
  // scale of the rectangle (passed to the warp's SetRatio), else the
  // translation for the known ratio.
  void InitializeTranslation(double const &r1x, double const &r1y, double const &r1z,
                             double const &r2x, double const &r2y, double const &r2z,
                             double const &f, double &tx, double &ty, double &tz);
  static void InitializeTranslationAndScale(FourPointKeystoneWarp *warp, double const &r1x,
                                            double const &r1y, double const &r1z, double const &r2x,
                                            double const &r2y, double const &r2z, double const &f,
                                            double &tx, double &ty, double &tz, double &scale);
  // The vanishing point of the lines A-B and C-D: the sine of their angle
  // is returned; below tol only the in-plane axis (ax, ay, az) is written,
  // else the point (vx, vy) relative to the centre and the side (+1 when it
  // lies ahead of A along B - A).
  double FindVanishPoint(Vector2 const &A, Vector2 const &B, Vector2 const &C, Vector2 const &D,
                         double &vx, double &vy, double &side, double &ax, double &ay, double &az,
                         double const &tol) const;
  // The axis (o0, o1, o2) and focal length o3 of one vanishing point from
  // the scales of two edges of the other direction; 1, or 0 when it fails.
  int OneWayVanishPoint(double const &vx, double const &vy, double const &ax, double const &ay,
                        double const &ignored, double const &e1dx, double const &e1dy,
                        double const &L1, double const &P1, double const &e2dx, double const &e2dy,
                        double const &L2, double const &P2, double &o0, double &o1, double &o2,
                        double &o3, double &o4, double const &tol);
  // Walks f0 down along -g over the first six of the parameters x, one
  // agreement picture per trial step.
  static void CalculateHelper(double const &f0, double const *g, double *x,
                              FourPointKeystoneWarp *warp);

  static double LengthSquared(double const *g);
  static void FindCentroid(Vector2 const *p, unsigned const &n, double *c);
  static double FindRadius(Vector2 const *p, unsigned const &n, double const *c);
  static void PureRotationAlongOneAxis(double const &dx1, double const &dy1, double const &dx2,
                                       double const &dy2, double &ax, double &ay, double &az);

private:
  kvxNoCopyMacro(FindKeystoneParameters);

  // A diagnostic seven-unknown fit; nothing it computes is kept.
  void OneWayPoorGuess(double const &a, double const &b);
  // One row of its normal equations; an index it has no equation for is
  // logged and gives 1.
  int AddXEq(NRMat<double> *m, NRVec<double> *v, int const &k, double const &a);
  int AddYEq(NRMat<double> *m, NRVec<double> *v, int const &k, double const &b);

  OrderedQuadrilateral m_ProjectedCameraCorners;
  FourPointKeystoneWarp *m_Warp = nullptr;
  float m_Ratio = -1.0f;
  float m_KnownFocalLength = -1.0f;
  bool m_ResetPoints = true;
};
} // namespace kvx

#endif
