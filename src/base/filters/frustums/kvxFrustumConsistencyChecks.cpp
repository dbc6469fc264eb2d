#include "kvxFrustumConsistencyChecks.h"

#include "kvxCreateFrustumTransformFromTextureMesh.h"
#include "kvxErrorHelper.h"
#include "kvxFrustumViewOpenGL.h"
#include "kvxSmartPointer.h"
#include "kvxTestWrapper.h"
#include "kvxWindowsRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
using OpenGL = TestWrapper<FrustumViewOpenGL, FrustumConsistencyChecks>;
using Builder = TestWrapper<CreateFrustumTransformFromTextureMesh, FrustumConsistencyChecks>;
using Wrapper = TestWrapper<FrustumTransform, FrustumConsistencyChecks>;

double const Pi = std::numbers::pi;
float const Tolerance = 0.0001f;

// rot(axis, angle) v.
Vector3 Turn(Vector3 const &axis, double const &angle, Vector3 const &v)
{
  auto const m = MakeNew<Matrix3x3>();
  m->FillRotationAboutAxis(axis, angle);
  Vector3 out;
  m->MultiplyVector3(v, out);
  return out;
}

Vector3 Normalized(Vector3 v)
{
  v.Normalize();
  return v;
}

// m (0, 0, 1) of a rotation built from three angles.
Vector3 EulerFrustumTimesZ(Vector3 const &angles)
{
  auto const m = MakeNew<Matrix3x3>();
  double a[3];
  angles.Get3VecInArray(a);
  m->FillRotationFromEuler_Frustum(a);
  Vector3 out;
  m->MultiplyVector3(Vector3(0, 0, 1), out);
  return out;
}

std::string MatrixText(Matrix3x3 const *m)
{
  std::ostringstream os;
  if (m)
  {
    m->PrintSelf(os, Indent());
  }
  return os.str();
}

// Frustum e of the texture tests: left = bottom = -(15 + e), right = 15 - e,
// top = 15 - 0.3 e degrees.
void SetFrustumE(FrustumView *view, int const &e)
{
  double const toRadians = Pi / 180.0;
  view->SetLeftAngle(-(15.0 + e) * toRadians);
  view->SetBottomAngle(-(15.0 + e) * toRadians);
  view->SetRightAngle((15.0 - e) * toRadians);
  view->SetTopAngle((15.0 - 0.3 * e) * toRadians);
}

// A transform for the case's view and mapper.
SmartPointer<FrustumTransform> MakeTransform(FrustumView *view, TextureTo3D *mapper)
{
  auto transform = SmartPointer<FrustumTransform>::Take(FrustumTransform::New());
  transform->SetFrustumView(view);
  transform->SetTextureTo3D(mapper);
  return transform;
}

// The texture point loops: a float that grows by its step in single
// precision.
float Step(double const &step)
{
  return static_cast<float>(step);
}

// The values of a sweep of the self-tests: i / n * span + start for
// i = 0 ... n, in order.
std::vector<double> Sweep(int const n, double const span, double const start)
{
  std::vector<double> values;
  values.reserve(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i)
  {
    values.push_back(i / static_cast<double>(n) * span + start);
  }
  return values;
}

// The texture points of a sweep: u, then v, growing from 0 by their steps
// (in single precision) while below 1.
std::vector<Vector2> TexturePoints(double const uStep, double const vStep)
{
  std::vector<Vector2> points;
  for (float u = 0.0f; u < 1.0f; u += Step(uStep))
  {
    for (float v = 0.0f; v < 1.0f; v += Step(vStep))
    {
      points.emplace_back(u, v);
    }
  }
  return points;
}

// A point of the mapper (relative to its eye point) back in world
// coordinates, where the unit sphere of the texture tests lies.
Vector3 WorldPoint(TextureTo3D const *mapper, Vector3 const &x)
{
  return x + mapper->GetEyePoint();
}

// Moves the mapper's eye point for the cases of a test and puts the caller's
// eye point back at the end.
class EyePointMover
{
public:
  explicit EyePointMover(TextureTo3D *mapper)
      : m_Mapper(mapper), m_Saved(mapper ? mapper->GetEyePoint() : Vector3())
  {
  }
  ~EyePointMover()
  {
    if (m_Mapper)
    {
      m_Mapper->SetEyePoint(m_Saved);
    }
  }
  EyePointMover(EyePointMover const &) = delete;
  EyePointMover &operator=(EyePointMover const &) = delete;

  // The viewer's eye of a case: the mapper's points become relative to it,
  // as the frustum builder makes them.
  void MoveTo(Vector3 const &eye) { m_Mapper->SetEyePoint(eye); }

private:
  TextureTo3D *m_Mapper;
  Vector3 m_Saved;
};

void Begin(char const *title)
{
  kvxMessageMacro(<< "TESTING " << title);
}

void End(char const *title)
{
  kvxMessageMacro(<< "END TESTING " << title);
}
} // namespace

double FrustumConsistencyChecks::RandomUnit()
{
  return WindowsRandom::Shared().Next() / 32767.0;
}

// ---------------------------------------------------------------------------
// Helpers

int FrustumConsistencyChecks::RotateViewTo3D(FrustumView const *view, Vector3 const &x,
                                             Vector3 &out)
{
  double const a = view->GetViewAngleA();
  double const b = view->GetViewAngleB();
  double const c = view->GetViewAngleC();
  // Yaw about y, then pitch about the yawed x axis, then roll about the
  // turned view axis.
  Vector3 const y(0, 1, 0);
  Vector3 const x1 = Turn(y, b, Vector3(1, 0, 0));
  Vector3 const z2 = Turn(x1, -c, Turn(y, b, Vector3(0, 0, 1)));
  out = Turn(z2, a, Turn(x1, -c, Turn(y, b, x)));
  return KVX_SUCCESS;
}

int FrustumConsistencyChecks::Rotate3DToView(FrustumView const *view, Vector3 const &x,
                                             Vector3 &out)
{
  double const a = view->GetViewAngleA();
  double const b = view->GetViewAngleB();
  double const c = view->GetViewAngleC();
  Vector3 const y(0, 1, 0);
  Vector3 const x1 = Turn(y, b, Vector3(1, 0, 0));
  Vector3 const z2 = Turn(x1, -c, Turn(y, b, Vector3(0, 0, 1)));
  out = Turn(y, -b, Turn(x1, c, Turn(z2, -a, x)));
  return KVX_SUCCESS;
}

Matrix3x3 *FrustumConsistencyChecks::CreateEulerRotationFromView(FrustumView const *view)
{
  Matrix3x3 *m = Matrix3x3::New();
  double const a[3] = {view->GetViewAngleB(), -view->GetViewAngleC(), view->GetViewAngleA()};
  m->FillRotationFromEuler_Frustum(a);
  return m;
}

Matrix3x3 *FrustumConsistencyChecks::CreateInverseEulerRotationFromView(FrustumView const *view)
{
  Matrix3x3 *m = Matrix3x3::New();
  double const a[3] = {-view->GetViewAngleA(), view->GetViewAngleC(), -view->GetViewAngleB()};
  m->FillRotationFromEuler_Frustum(a);
  return m;
}

int FrustumConsistencyChecks::AxisAlignedRotationsToEulerAngles(Vector3 const &rotations,
                                                                Vector3 &angles)
{
  auto const m = MakeNew<Matrix3x3>();
  double r[3];
  rotations.Get3VecInArray(r);
  m->FillRotationFromAxisAlignedRotations(r);
  Vector3 d;
  m->MultiplyVector3(Vector3(0, 0, 1), d);
  return Builder::Unit3DVectorToEulerAngles(d, angles);
}

bool FrustumConsistencyChecks::VectorEqualsScaled(float const &s, Vector2 const &a,
                                                  Vector2 const &b, float const &tol)
{
  return std::fabs(s * a.Getx() - b.Getx()) < tol && std::fabs(s * a.Gety() - b.Gety()) < tol;
}

bool FrustumConsistencyChecks::VectorsWithinSameQuadrant(Vector3 const &a, Vector3 const &b,
                                                         double const &t)
{
  auto code = [&t](double const &v) { return v < t ? -1 : (v > t ? 1 : 0); };
  return code(a.Getx()) == code(b.Getx()) || code(a.Gety()) == code(b.Gety()) ||
         code(a.Getz()) == code(b.Getz());
}

std::string FrustumConsistencyChecks::AngleVectorToString(Vector2 const &angles)
{
  float const toDegrees = static_cast<float>(180.0 / Pi);
  std::ostringstream os;
  os << angles << " [" << Vector2(angles.Getx() * toDegrees, angles.Gety() * toDegrees) << "]";
  return os.str();
}

std::string FrustumConsistencyChecks::AngleVectorToString(Vector3 const &angles)
{
  double const toDegrees = 180.0 / Pi;
  std::ostringstream os;
  os << angles << " [" << angles * toDegrees << "]";
  return os.str();
}

int FrustumConsistencyChecks::EulerAnglesToTexture(TextureTo3D const *mapper, Vector3 const &eye,
                                                   Vector3 const &angles, Vector2 &uv,
                                                   bool const &nearer)
{
  Vector3 d;
  OpenGL::EulerAnglesToUnit3DVector(angles, d);
  d.Normalize();
  // eye + s d on the unit sphere: a s^2 + b s + c = 0.
  double const a = d.Dot(d);
  double const b = 2.0 * d.Dot(eye);
  double const c = eye.Dot(eye) - 1.0;
  double const root = std::sqrt(b * b - 4.0 * a * c);
  double const s1 = (root - b) / (2.0 * a);
  double const s2 = (-root - b) / (2.0 * a);
  double s = 0.0;
  if (s2 < 0.0 && 0.0 < s1)
  {
    s = s1;
  }
  else if (s1 < 0.0 && s2 < 0.0)
  {
    kvxErrorMacro(<< "got both roots to be negative!");
    s = s2;
  }
  else if (s1 > 0.0 && s2 > 0.0)
  {
    s = nearer ? std::min(s1, s2) : std::max(s1, s2);
  }
  Vector3 angles2;
  if (int const err = Builder::Unit3DVectorToEulerAngles(eye + d * s, angles2))
  {
    return err;
  }
  ScreenRegion const *region = mapper ? mapper->GetScreenRegion() : nullptr;
  if (!region || region->GetScreenType() != ScreenRegion::EllipsoidBoundingBox)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "This Requires an ELLIPSOID screen.");
  }
  EllipsoidAngleBoundingBoxParameters const box = region->GetEllipsoidBoundingBox();
  if (box.IsOneSideCapped())
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "Screen Space must NOT be Capped.");
  }
  uv.Set2Vec(static_cast<float>((angles2.Gety() - box.GetMinXAngleInRadians()) /
                                (box.GetMaxXAngleInRadians() - box.GetMinXAngleInRadians())),
             static_cast<float>((angles2.Getz() - box.GetMinYAngleInRadians()) /
                                (box.GetMaxYAngleInRadians() - box.GetMinYAngleInRadians())));
  return KVX_SUCCESS;
}

int FrustumConsistencyChecks::FrustumUnitTextureToFrustumViewPlane(Vector2 const &unitTexture,
                                                                   Vector2 &viewPlane)
{
  viewPlane.Set2Vec(2.0f * unitTexture.Getx() - 1.0f, 2.0f * (1.0f - unitTexture.Gety()) - 1.0f);
  return KVX_SUCCESS;
}

int FrustumConsistencyChecks::ProjectOntoFrustumViewPlane(FrustumTransform const *transform,
                                                          Vector3 const &x, Vector2 &viewPlane,
                                                          bool &inFront)
{
  auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
  return wrapper->ProjectOntoFrustumViewPlane(x, viewPlane, inFront);
}

int FrustumConsistencyChecks::ProjectFromFrustumViewPlaneToUnitSphere(
    FrustumTransform const *transform, Vector2 const &viewPlane, Vector3 &direction)
{
  auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
  return wrapper->ProjectFromFrustumViewPlaneToUnitSphere(viewPlane, direction);
}

// ---------------------------------------------------------------------------
// Consistency checks

bool FrustumConsistencyChecks::ConsistencyCheck_EulerAngleAnd3D(Vector3 const &angles,
                                                                Vector3 const &direction)
{
  Vector3 checkAngles;
  if (Builder::Unit3DVectorToEulerAngles(direction, checkAngles))
  {
    return false;
  }
  Vector3 checkDirection;
  OpenGL::EulerAnglesToUnit3DVector(angles, checkDirection);
  if (direction.ApproximateEqualsLINF(checkDirection, Tolerance) &&
      angles.ApproximateEqualsLINF(checkAngles, Tolerance))
  {
    return true;
  }
  kvxWarningMacro(<< " *** EA+3D CONSISTENCY DIFF : ");
  kvxWarningMacro(<< "           Got Angles   : " << angles);
  kvxWarningMacro(<< "           Got X        : " << direction);
  kvxWarningMacro(<< "           Check Angles : " << checkAngles);
  kvxWarningMacro(<< "           Check X      : " << checkDirection);
  return false;
}

bool FrustumConsistencyChecks::ConsistencyCheck_EulerAngleAndAxisAlignedRotation(
    Vector3 const &angles, Vector3 const &rotations)
{
  Vector3 checkRotations;
  OpenGL::EulerAnglesToAxisAlignedRotations(angles, checkRotations);
  Vector3 checkAngles;
  if (AxisAlignedRotationsToEulerAngles(rotations, checkAngles))
  {
    return false;
  }
  if (angles.ApproximateEqualsLINF(checkAngles, Tolerance) &&
      rotations.ApproximateEqualsLINF(checkRotations, Tolerance))
  {
    return true;
  }
  kvxWarningMacro(<< " *** EA+AAR DIFF    : ");
  kvxWarningMacro(<< "     Got Angle      : " << angles);
  kvxWarningMacro(<< "     Got Rotataion  : " << rotations);
  kvxWarningMacro(<< "     Check Angle    : " << checkAngles);
  kvxWarningMacro(<< "     Check Rotation : " << checkRotations);
  return false;
}

bool FrustumConsistencyChecks::ConsistencyCheck_FrustumViewPlaneAnd3D(
    FrustumTransform const *transform, Vector2 const &viewPlane, Vector3 const &x)
{
  Vector3 p;
  if (ProjectFromFrustumViewPlaneToUnitSphere(transform, viewPlane, p))
  {
    return false;
  }
  Vector2 checkViewPlane;
  bool inFront = false;
  if (ProjectOntoFrustumViewPlane(transform, x, checkViewPlane, inFront))
  {
    return false;
  }
  if (x.ApproximateEqualsLINF(p, Tolerance) &&
      viewPlane.ApproximateEqualsLINF(checkViewPlane, Tolerance))
  {
    return true;
  }
  kvxWarningMacro(<< " *** FV+3D CONSISTENCY DIFF : ");
  kvxWarningMacro(<< "           Got FVP  : " << viewPlane);
  kvxWarningMacro(<< "           Got X    : " << x);
  kvxWarningMacro(<< "           Check FVP: " << checkViewPlane);
  kvxWarningMacro(<< "           Check X  : " << p);
  return false;
}

bool FrustumConsistencyChecks::ConsistencyCheck_EulerAngleAndTexture(TextureTo3D const *mapper,
                                                                     Vector3 const &eye,
                                                                     Vector3 const &angles,
                                                                     Vector2 const &uv)
{
  Vector2 checkUV;
  if (EulerAnglesToTexture(mapper, eye, angles, checkUV, false))
  {
    return false;
  }
  Vector3 x;
  if (mapper->ForwardTextureTo3D(uv, x))
  {
    return false;
  }
  Vector3 checkAngles;
  if (Builder::Unit3DVectorToEulerAngles(Normalized(WorldPoint(mapper, x) - eye), checkAngles))
  {
    return false;
  }
  if (angles.ApproximateEqualsLINF(checkAngles, Tolerance) &&
      uv.ApproximateEqualsLINF(checkUV, Tolerance))
  {
    return true;
  }
  kvxWarningMacro(<< " *** EA+TEX CONSISTENCY DIFF : ");
  kvxWarningMacro(<< "            Got Angles   : " << angles);
  kvxWarningMacro(<< "            Got UV       : " << uv);
  kvxWarningMacro(<< "            Check Angles : " << checkAngles);
  kvxWarningMacro(<< "            Check UV     : " << checkUV);
  return false;
}

bool FrustumConsistencyChecks::ConsistencyCheck_TextureAnd3D(TextureTo3D const *mapper,
                                                             Vector2 const &uv, Vector3 const &x)
{
  Vector3 checkX;
  if (mapper->ForwardTextureTo3D(uv, checkX))
  {
    return false;
  }
  ScreenRegion const *region = mapper->GetScreenRegion();
  if (region->GetScreenType() != ScreenRegion::EllipsoidBoundingBox)
  {
    return false;
  }
  double a = 0.0;
  double b = 0.0;
  if (region->GetEllipsoidBoundingBox().Invert3DTo2D(x.Getx(), x.Gety(), x.Getz(), a, b))
  {
    return false;
  }
  Rectangle const rec = region->GetScreenSpaceRec();
  Vector2 const checkUV(static_cast<float>((a - rec.GetMinX()) / (rec.GetMaxX() - rec.GetMinX())),
                        static_cast<float>((b - rec.GetMinY()) / (rec.GetMaxY() - rec.GetMinY())));
  if (uv.ApproximateEqualsLINF(checkUV, Tolerance) && x.ApproximateEqualsLINF(checkX, Tolerance))
  {
    return true;
  }
  kvxWarningMacro(<< " *** TEX+3D CONSISTENCY DIFF : ");
  kvxWarningMacro(<< "                   Got UV    : " << uv);
  kvxWarningMacro(<< "                   Got 3D    : " << x);
  kvxWarningMacro(<< "                   Check UV  : " << checkUV);
  kvxWarningMacro(<< "                   Check 3D  : " << checkX);
  return false;
}

// ---------------------------------------------------------------------------
// Tests of the rotations and projections

bool FrustumConsistencyChecks::TestUnit3DVectorToEulerAngle()
{
  char const *const title = "UNIT 3D VECTOR TO EULER ANGLES";
  Begin(title);
  double const r = 1.0 / std::sqrt(2.0);
  struct Case
  {
    Vector3 Point;
    Vector3 Expected;
  } const cases[] = {
      {{0, 0, 1}, {0, 0, 0}},
      {{1, 0, 0}, {0, Pi / 2, 0}},
      {{-1, 0, 0}, {0, -Pi / 2, 0}},
      {{0, 1, 0}, {0, 0, Pi / 2}},
      {{0, -1, 0}, {0, 0, -Pi / 2}},
      {{0, 0, -1}, {0, Pi, 0}},
      {{-r, -1, r}, {0, -Pi / 4, -Pi / 4}},
      {{-r, 1, r}, {0, -Pi / 4, Pi / 4}},
      {{r, 1, r}, {0, Pi / 4, Pi / 4}},
      {{r, -1, r}, {0, Pi / 4, -Pi / 4}},
  };
  bool ok = true;
  for (Case const &c : cases)
  {
    Vector3 const point = Normalized(c.Point);
    Vector3 angles;
    if (Builder::Unit3DVectorToEulerAngles(point, angles))
    {
      ok = false;
    }
    if (!c.Expected.ApproximateEqualsLINF(angles, Tolerance))
    {
      kvxWarningMacro(<< " *** 3D->Euler DIFF : " << AngleVectorToString(c.Expected - angles));
      kvxWarningMacro(<< "             Point  : " << point);
      kvxWarningMacro(<< "             Target : " << AngleVectorToString(c.Expected));
      kvxWarningMacro(<< "             Angles : " << AngleVectorToString(angles));
      ok = false;
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestUnit3DVectorToEulerAngleConsistency()
{
  char const *const title = "UNIT 3D VECTOR TO EULER ANGLES CONSISTENCY";
  Begin(title);
  bool ok = true;
  double const yawLimit = 3.1405926535897932;
  double const pitchLimit = 1.5697963267948967;
  for (double yaw = -yawLimit; yaw <= yawLimit; yaw += 0.13)
  {
    for (double pitch = -pitchLimit; pitch <= pitchLimit; pitch += 0.31)
    {
      Vector3 const angles(0, yaw, pitch);
      Vector3 const d = EulerFrustumTimesZ(angles);
      Vector3 check;
      if (Builder::Unit3DVectorToEulerAngles(d, check))
      {
        ok = false;
        continue;
      }
      if (!angles.ApproximateEqualsLINF(check, Tolerance))
      {
        kvxWarningMacro(<< " *** V->Euler->V DIFF: " << AngleVectorToString(angles - check));
        kvxWarningMacro(<< "            Target   : " << AngleVectorToString(angles));
        kvxWarningMacro(<< "            x        : " << d);
        kvxWarningMacro(<< "            Euler Ang: " << AngleVectorToString(check));
        ok = false;
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestEulerAngleToAxisAlignedRotationConsistency()
{
  char const *const title = "EULER ANGLE TO AXIS ALIGNED ROTATION CONSISTENCY";
  Begin(title);
  bool ok = true;
  auto const m = MakeNew<Matrix3x3>();
  for (int n = 0; n < 100; ++n)
  {
    double const z = RandomUnit() - 0.5;
    double const y = RandomUnit() - 0.5;
    double const x = RandomUnit() - 0.5;
    Vector3 const d = Normalized(Vector3(x, y, z));
    Vector3 angles;
    if (Builder::Unit3DVectorToEulerAngles(d, angles))
    {
      ok = false;
      continue;
    }
    Vector3 rotations;
    OpenGL::EulerAnglesToAxisAlignedRotations(angles, rotations);
    ok = ConsistencyCheck_EulerAngleAndAxisAlignedRotation(angles, rotations) && ok;
    double r[3];
    rotations.Get3VecInArray(r);
    m->FillRotationFromAxisAlignedRotations(r);
    Vector3 v;
    m->MultiplyVector3(Vector3(0, 0, 1), v);
    v.Normalize();
    if (!d.ApproximateEqualsLINF(v, Tolerance))
    {
      kvxWarningMacro(<< " *** AARot DIFF  : " << d - v);
      kvxWarningMacro(<< "       Dir       : " << d);
      kvxWarningMacro(<< "       Euler     : " << angles);
      kvxWarningMacro(<< "       AxisAlign : " << rotations);
      kvxWarningMacro(<< "       RotVec    : " << v);
      ok = false;
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::Test3DToViewRotations()
{
  char const *const title = "3D TO VIEW ROTATIONS";
  Begin(title);
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  // Every point of the unit cube's grid turns without complaint.
  double const angles[] = {0.0, Pi / 4};
  for (double const yaw : angles)
  {
    for (double const pitch : angles)
    {
      Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
      for (int i = -1; i <= 1; ++i)
      {
        for (int j = -1; j <= 1; ++j)
        {
          for (int k = -1; k <= 1; ++k)
          {
            Vector3 out;
            if (Rotate3DToView(view, Vector3(i, j, k), out))
            {
              ok = false;
            }
          }
        }
      }
    }
  }

  double const s2 = std::sqrt(2.0);
  double const s3 = std::sqrt(3.0);
  double const s5 = std::sqrt(5.0);
  double const h = std::sqrt(0.5);
  double const p1 = std::atan2(1.0, s2);
  double const y2 = std::atan2(2.0, 1.0);
  double const p2 = std::atan2(2.0, s5);
  struct Case
  {
    Vector3 View;
    Vector3 X;
    Vector3 Target;
  } const cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {0, 0, 1}},           {{0, 0, 0}, {0, 1, 0}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}},           {{0, Pi / 4, 0}, {1, 0, 1}, {0, 0, s2}},
      {{0, Pi / 4, 0}, {0, 1, 0}, {0, 1, 0}},      {{0, Pi / 4, 0}, {1, 0, -1}, {s2, 0, 0}},
      {{0, 0, Pi / 4}, {0, 1, 1}, {0, 0, s2}},     {{0, 0, Pi / 4}, {0, 1, -1}, {0, s2, 0}},
      {{0, 0, Pi / 4}, {1, 0, 0}, {1, 0, 0}},      {{0, Pi / 4, p1}, {1, 1, 1}, {0, 0, s3}},
      {{0, Pi / 4, p1}, {-h, s2, -h}, {0, s3, 0}}, {{0, Pi / 4, p1}, {2, 0, -2}, {2 * s2, 0, 0}},
      {{0, y2, 0}, {2, 0, 1}, {0, 0, s5}},         {{0, y2, 0}, {0, 1, 0}, {0, 1, 0}},
      {{0, y2, 0}, {1, 0, -2}, {s5, 0, 0}},        {{0, y2, p2}, {2, 2, 1}, {0, 0, 3}},
  };
  for (Case const &c : cases)
  {
    view->SetViewAngleA(c.View.Getx());
    view->SetViewAngleB(c.View.Gety());
    view->SetViewAngleC(c.View.Getz());
    Vector3 v;
    Rotate3DToView(view, c.X, v);
    Vector3 back;
    RotateViewTo3D(view, v, back);
    if (!v.ApproximateEqualsLINF(c.Target, Tolerance))
    {
      kvxWarningMacro(<< "  *** DIFF  : " << c.Target - v);
      kvxWarningMacro(<< "      Actual: " << v);
      kvxWarningMacro(<< "      View  : " << AngleVectorToString(c.View));
      kvxWarningMacro(<< "      X     : " << c.X);
      kvxWarningMacro(<< "      Target: " << c.Target);
      kvxWarningMacro(<< "      Back  : " << back);
      ok = false;
    }
    if (!back.ApproximateEqualsLINF(c.X, Tolerance))
    {
      kvxWarningMacro(<< "  *** DIFF  : " << c.X - back);
      kvxWarningMacro(<< "      View  : " << AngleVectorToString(c.View));
      kvxWarningMacro(<< "      X     : " << c.X);
      kvxWarningMacro(<< "      Back  : " << back);
      kvxWarningMacro(<< "      Target: " << c.Target);
      kvxWarningMacro(<< "      Actual: " << v);
      ok = false;
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestFrustumViewQuadrants()
{
  char const *const title = "FRUSTUM VIEW QUADRANT";
  Begin(title);
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  view->SetEyePoint(Vector3(0, 0, 0));
  for (double const yaw : Sweep(15, 4.0 * Pi, -2.0 * Pi))
  {
    for (double const pitch : Sweep(15, 4.0 * Pi, -2.0 * Pi))
    {
      if (Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch))
      {
        ok = false;
        continue;
      }
      Vector3 r;
      RotateViewTo3D(view, Vector3(0, 0, 1), r);
      r.Normalize();
      Vector3 const f = Normalized(view->GetForwardVector());
      if (!f.ApproximateEqualsLINF(r, Tolerance))
      {
        if (VectorsWithinSameQuadrant(f, r, 0.00001))
        {
          kvxWarningMacro(<< "*** fdir DIFF: " << r - f);
        }
        else
        {
          kvxWarningMacro(<< "*** fdir DIFF (quadrant!): " << r - f);
        }
        Vector3 const angles(view->GetViewAngleA(), view->GetViewAngleB(), view->GetViewAngleC());
        kvxWarningMacro(<< "       View  : " << AngleVectorToString(angles));
        kvxWarningMacro(<< "       FDir  : " << view->GetForwardVector());
        kvxWarningMacro(<< "       Dir   : " << f);
        kvxWarningMacro(<< "       Target: " << r);
        ok = false;
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestCreateProjectionFromView()
{
  char const *const title = "CREATE PROJECTION FROM VIEW";
  Begin(title);
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  for (double const yaw : Sweep(73, 2.0 * Pi, -Pi))
  {
    for (double const pitch : Sweep(73, 2.0 * Pi, -Pi))
    {
      if (Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch))
      {
        ok = false;
        continue;
      }
      view->SetEyePoint(Vector3(0, 0, 0));
      auto const camera = SmartPointer<PinHoleProjection>::Take(Wrapper::CreateProjection(view));
      Vector3 const angles(0, yaw, pitch);

      // The camera's optical axis is the view's forward vector.
      Vector3 axis;
      camera->GetInverseRotationMatrix()->MultiplyVector3(
          Vector3(-camera->GetCenterX(), -camera->GetCenterY(), camera->GetFocalLengthInPixels()),
          axis);
      Vector3 const forward = Normalized(view->GetForwardVector());
      if (!forward.ApproximateEqualsLINF(axis, Tolerance))
      {
        kvxWarningMacro(<< " *** Proj Dir DIFF : " << forward - axis);
        kvxWarningMacro(<< "              View : " << AngleVectorToString(angles));
        ok = false;
      }

      auto const euler = SmartPointer<Matrix3x3>::Take(CreateEulerRotationFromView(view));
      auto const inverseEuler =
          SmartPointer<Matrix3x3>::Take(CreateInverseEulerRotationFromView(view));
      for (int n = 0; n < 59; ++n)
      {
        double const z = (RandomUnit() - 0.5) * 2.0;
        double const y = (RandomUnit() - 0.5) * 2.0;
        double const x = (RandomUnit() - 0.5) * 2.0;
        Vector3 const v(x, y, z);

        Vector3 product;
        camera->GetRotationMatrix()->MultiplyVector3(v, product);
        Vector3 target;
        Rotate3DToView(view, v, target);
        if (!product.ApproximateEqualsLINF(target, Tolerance))
        {
          kvxWarningMacro(<< " *** Proj ROT DIFF : " << target - product);
          kvxWarningMacro(<< "       Rand Vec    : " << v);
          kvxWarningMacro(<< "       Rot Proj    : " << product);
          kvxWarningMacro(<< "       Target Rot  : " << target);
          kvxWarningMacro(<< "       View        : " << AngleVectorToString(angles));
          kvxWarningMacro(<< "       Proj  Rot = " << MatrixText(camera->GetRotationMatrix()));
          kvxWarningMacro(<< "       Euler Rot = " << MatrixText(euler));
          ok = false;
        }

        Vector3 inverseProduct;
        camera->GetInverseRotationMatrix()->MultiplyVector3(v, inverseProduct);
        Vector3 inverseTarget;
        RotateViewTo3D(view, v, inverseTarget);
        if (!inverseProduct.ApproximateEqualsLINF(inverseTarget, Tolerance))
        {
          kvxWarningMacro(<< " *** Proj INV ROT DIFF : " << inverseTarget - inverseProduct);
          kvxWarningMacro(<< "           Rand Vec    : " << v);
          kvxWarningMacro(<< "           InvRot Proj : " << inverseProduct);
          kvxWarningMacro(<< "           Target Rot  : " << inverseTarget);
          kvxWarningMacro(<< "           View        : " << AngleVectorToString(angles));
          kvxWarningMacro(<< "           Proj  InvRot = "
                          << MatrixText(camera->GetInverseRotationMatrix()));
          kvxWarningMacro(<< "           Euler InvRot = " << MatrixText(inverseEuler));
          ok = false;
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestProjectionOntoUnitFrustumPlane()
{
  char const *const title = "PROJECTION ONTO UNIT FRUSTUM PLANE";
  Begin(title);
  bool ok = true;
  auto const view = MakeNew<FrustumView>();

  // Points of the view's own grid come back on the unit plane divided by
  // their depth.
  for (double const yaw : Sweep(17, 4.0 * Pi, -2.0 * Pi))
  {
    for (double const pitch : Sweep(17, 4.0 * Pi, -2.0 * Pi))
    {
      view->SetViewAngleA(0.0);
      view->SetViewAngleB(yaw);
      view->SetViewAngleC(pitch);
      Vector3 forward;
      RotateViewTo3D(view, Vector3(0, 0, 1), forward);
      view->SetForwardVector(forward);
      view->SetEyePoint(Vector3(0, 0, 0));
      Vector3 const angles(0, yaw, pitch);
      for (int z = 1; z <= 3; ++z)
      {
        for (double const x : Sweep(9, 20.0, -10.0))
        {
          for (double const y : Sweep(9, 20.0, -10.0))
          {
            Vector3 world;
            RotateViewTo3D(view, Vector3(x, y, z), world);
            auto const camera =
                SmartPointer<PinHoleProjection>::Take(Wrapper::CreateProjection(view));
            Vector2 p;
            bool inFront = false;
            if (Wrapper::ProjectOntoUnitFrustumPlane(world, camera, p, inFront))
            {
              ok = false;
            }
            Vector2 const xy(static_cast<float>(x), static_cast<float>(y));
            float const depth = static_cast<float>(z);
            if (VectorEqualsScaled(depth, p, xy, 0.00001f))
            {
              continue;
            }
            if (VectorEqualsScaled(-depth, p, xy, 0.00001f))
            {
              kvxWarningMacro(<< "*** proj DIFF (sign!): View: " << AngleVectorToString(angles));
            }
            else
            {
              kvxWarningMacro(<< "*** proj DIFF: " << xy - p * depth);
              kvxWarningMacro(<< "    View     : " << AngleVectorToString(angles));
              kvxWarningMacro(<< "    X        : " << Vector3(x, y, z));
              kvxWarningMacro(<< "    RX       : " << world);
              kvxWarningMacro(<< "    Fp       : " << p);
            }
            ok = false;
          }
        }
      }
    }
  }

  // A table of directions seen straight ahead, and points above them.
  double const one = std::tan(Pi / 4);
  double const r = 1.0 / std::sqrt(2.0);
  struct Case
  {
    Vector3 View;
    Vector3 X;
    Vector2 Expected;
  };
  std::vector<Case> cases = {
      {{0, 0, 0}, {0, 0, one}, {0, 0}},
      {{0, -Pi / 4, 0}, {-one, 0, one}, {0, 0}},
      {{0, -Pi / 2, 0}, {-one, 0, 0}, {0, 0}},
      {{0, Pi / 4, 0}, {one, 0, one}, {0, 0}},
      {{0, Pi / 2, 0}, {one, 0, 0}, {0, 0}},
      {{0, 0, -Pi / 4}, {0, -one, one}, {0, 0}},
      {{0, 0, -Pi / 2}, {0, -one, 0}, {0, 0}},
      {{0, 0, Pi / 4}, {0, one, one}, {0, 0}},
      {{0, 0, Pi / 2}, {0, one, 0}, {0, 0}},
      {{0, -Pi / 4, -Pi / 4}, {-r, -one, r}, {0, 0}},
      {{0, -Pi / 4, Pi / 4}, {-r, one, r}, {0, 0}},
      {{0, Pi / 4, Pi / 4}, {r, one, r}, {0, 0}},
      {{0, Pi / 4, -Pi / 4}, {r, -one, r}, {0, 0}},
  };
  for (int s = 1; s <= 10; ++s)
  {
    double const angle = s * Pi / 180.0;
    cases.push_back({{0, -Pi / 4, Pi / 4},
                     {-r, std::tan(angle + Pi / 4), r},
                     {0, static_cast<float>(std::tan(angle))}});
  }
  for (Case const &c : cases)
  {
    view->SetViewAngleA(c.View.Getx());
    view->SetViewAngleB(c.View.Gety());
    view->SetViewAngleC(c.View.Getz());
    view->SetEyePoint(Vector3(0, 0, 0));
    Vector3 d;
    RotateViewTo3D(view, Vector3(0, 0, 1), d);
    Builder::FillFrustumViewDirection(view, c.View.Gety(), c.View.Gety(), c.View.Getz(),
                                      c.View.Getz());
    auto const camera = SmartPointer<PinHoleProjection>::Take(Wrapper::CreateProjection(view));
    Vector2 p;
    bool inFront = false;
    if (Wrapper::ProjectOntoUnitFrustumPlane(c.X, camera, p, inFront))
    {
      ok = false;
    }
    Vector3 const forward = view->GetForwardVector();
    if (!forward.ApproximateEqualsLINF(d, Tolerance))
    {
      kvxWarningMacro(<< " *** fdir DIFF : " << d - forward);
      kvxWarningMacro(<< "        View   : " << AngleVectorToString(c.View));
      kvxWarningMacro(<< "        ActualF: " << forward);
      kvxWarningMacro(<< "        FDir   : " << d);
      ok = false;
    }
    if (!p.ApproximateEqualsLINF(c.Expected, Tolerance))
    {
      kvxWarningMacro(<< "  *** fplane DIFF : " << c.Expected - p);
      kvxWarningMacro(<< "            View  : " << AngleVectorToString(c.View));
      kvxWarningMacro(<< "            Actual: " << p);
      kvxWarningMacro(<< "            Point : " << c.X);
      kvxWarningMacro(<< "            Target: " << c.Expected);
      kvxWarningMacro(<< "            FDir  : " << d);
      ok = false;
    }
  }
  End(title);
  return ok;
}

// ---------------------------------------------------------------------------
// Tests through the screen model

bool FrustumConsistencyChecks::TestTextureAngle3DConsistency(TextureTo3D const *mapper)
{
  char const *const title = "TEXTURE ANGLE TO 3D CONSISTENCY";
  Begin(title);
  bool ok = true;
  for (int i = 0; i < 20; ++i)
  {
    for (int j = 0; j < 20; ++j)
    {
      Vector2 const uv(i / 20.0f, j / 20.0f);
      double yaw = 0.0;
      double pitch = 0.0;
      Vector3 x;
      if (!mapper || Builder::TextureToEulerAngle(uv, mapper, yaw, pitch) ||
          mapper->ForwardTextureTo3D(uv, x))
      {
        ok = false;
        continue;
      }
      float const a = static_cast<float>(yaw);
      float const b = static_cast<float>(pitch);
      EllipsoidAngleBoundingBoxParameters const box =
          mapper->GetScreenRegion()->GetEllipsoidBoundingBox();
      Vector2 const expected(
          static_cast<float>(box.GetMinXAngleInRadians() +
                             (box.GetMaxXAngleInRadians() - box.GetMinXAngleInRadians()) *
                                 uv.Getx()),
          static_cast<float>(box.GetMinYAngleInRadians() +
                             (box.GetMaxYAngleInRadians() - box.GetMinYAngleInRadians()) *
                                 uv.Gety()));
      Vector2 const ab(a, b);
      if (!ab.ApproximateEqualsLINF(expected, Tolerance))
      {
        kvxWarningMacro(<< "    *** angles DIFF : " << AngleVectorToString(ab - expected));
        ok = false;
      }

      // The unit direction of the two angles: the yaw turn, then the pitch
      // about the turned x axis, with single-precision sines and cosines.
      float const sa = std::sin(a);
      float const ca = std::cos(a);
      double const yRot[3][3] = {{ca, 0, sa}, {0, 1, 0}, {-sa, 0, ca}};
      Vector3 const xTemp(yRot[0][2], yRot[1][2], yRot[2][2]);
      Vector3 const k(yRot[0][0], yRot[1][0], yRot[2][0]);
      float const sb = std::sin(-b);
      float const cb = std::cos(-b);
      double const kk[3] = {k.Getx(), k.Gety(), k.Getz()};
      double const cross[3][3] = {{0, -kk[2], kk[1]}, {kk[2], 0, -kk[0]}, {-kk[1], kk[0], 0}};
      double uRot[3][3];
      for (int row = 0; row < 3; ++row)
      {
        for (int col = 0; col < 3; ++col)
        {
          uRot[row][col] =
              (row == col ? cb : 0.0) + (1.0 - cb) * kk[row] * kk[col] + sb * cross[row][col];
        }
      }
      double const xt[3] = {xTemp.Getx(), xTemp.Gety(), xTemp.Getz()};
      Vector3 const r(uRot[0][0] * xt[0] + uRot[0][1] * xt[1] + uRot[0][2] * xt[2],
                      uRot[1][0] * xt[0] + uRot[1][1] * xt[1] + uRot[1][2] * xt[2],
                      uRot[2][0] * xt[0] + uRot[2][1] * xt[1] + uRot[2][2] * xt[2]);
      if (!x.ApproximateEqualsLINF(r, Tolerance))
      {
        auto row = [](double const(*m)[3], int n) { return Vector3(m[n][0], m[n][1], m[n][2]); };
        kvxWarningMacro(<< "    *** xrot DIFF   : " << x - r);
        kvxMessageMacro(<< "    *** yRot        : " << row(yRot, 0));
        kvxMessageMacro(<< "    ***             : " << row(yRot, 1));
        kvxMessageMacro(<< "    ***             : " << row(yRot, 2));
        kvxMessageMacro(<< "    *** xTemp       : " << xTemp);
        kvxMessageMacro(<< "    *** u axis      : " << k);
        kvxMessageMacro(<< "    *** uRot        : " << row(uRot, 0));
        kvxMessageMacro(<< "    ***             : " << row(uRot, 1));
        kvxMessageMacro(<< "    ***             : " << row(uRot, 2));
        ok = false;
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestUnitFrustumPlaneConsistency(TextureTo3D *const mapper)
{
  char const *const title = "FRUSTUM UNIT PLANE CONSISTENCY";
  Begin(title);
  std::vector<Vector2> const points = TexturePoints(1.0 / 11.0, 1.0 / 11.0);
  if (!mapper)
  {
    End(title);
    return false;
  }
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  EyePointMover mover(mapper);
  for (double const yaw : Sweep(25, 3.1405926535897932, -1.5702963267948966))
  {
    for (double const pitch : Sweep(25, 1.5697963267948967, -0.7848981633974483))
    {
      for (int k = 0; k <= 1; ++k)
      {
        for (int l = 0; l <= 1; ++l)
        {
          for (int m = 0; m <= 1; ++m)
          {
            Vector3 const eye(k * 1.079 - 0.5395, l * 1.22 - 0.61, m * 1.13 - 0.565);
            Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
            view->SetLeftAngle(-0.1);
            view->SetBottomAngle(-0.1);
            view->SetRightAngle(0.1);
            view->SetTopAngle(0.1);
            view->SetEyePoint(eye);
            mover.MoveTo(eye);
            auto const transform = MakeTransform(view, mapper);
            for (Vector2 const &uv : points)
            {
              Vector3 x;
              if (mapper->ForwardTextureTo3D(uv, x))
              {
                ok = false;
                continue;
              }
              Vector3 const d = Normalized(WorldPoint(mapper, x) - eye);
              Vector2 p;
              bool inFront = false;
              if (Wrapper::TextureToUnitFrustumPlane(uv, view, mapper, p, inFront))
              {
                ok = false;
                continue;
              }
              if (!inFront)
              {
                continue;
              }
              auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
              Vector3 sphere;
              if (wrapper->ProjectFromUnitFrustumPlaneToUnitSphere(p, sphere))
              {
                ok = false;
              }
              if (!sphere.ApproximateEqualsLINF(d, Tolerance))
              {
                double const angle = sphere.AngleBetween(view->GetForwardVector());
                Vector3 const angles(view->GetViewAngleA(), view->GetViewAngleB(),
                                     view->GetViewAngleC());
                kvxWarningMacro(<< "*** fx DIFF : " << d - sphere);
                kvxWarningMacro(<< "     FX     : " << sphere);
                kvxWarningMacro(<< "     Target : " << d);
                kvxWarningMacro(<< "     UV     : " << uv);
                kvxWarningMacro(<< "     Fuv    : " << p);
                kvxWarningMacro(<< "     Ang FX : " << angle << " [" << angle * 180.0 / Pi << "]");
                kvxWarningMacro(<< "     View   : " << AngleVectorToString(angles));
                ok = false;
              }
            }
          }
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestFrustumViewPlaneConsistency(TextureTo3D *const mapper)
{
  char const *const title = "FRUSTUM VIEW PLANE CONSISTENCY";
  Begin(title);
  std::vector<Vector2> const points = TexturePoints(1.0 / 11.0, 1.0 / 11.0);
  if (!mapper)
  {
    End(title);
    return false;
  }
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  Vector3 const eye(0, 0, 0);
  for (double const yaw : Sweep(25, 3.1405926535897932, -1.5702963267948966))
  {
    for (double const pitch : Sweep(25, 1.5697963267948967, -0.7848981633974483))
    {
      for (int e = 0; e <= 6; e += 3)
      {
        Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
        SetFrustumE(view, e);
        view->SetEyePoint(eye);
        auto const transform = MakeTransform(view, mapper);
        for (Vector2 const &uv : points)
        {
          Vector3 x;
          if (mapper->ForwardTextureTo3D(uv, x))
          {
            ok = false;
            continue;
          }
          Vector3 const target = WorldPoint(mapper, x) - eye;
          auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
          Vector2 f;
          bool inFront = false;
          if (wrapper->TextureToFrustumViewPlane(uv, f, inFront))
          {
            ok = false;
          }
          if (!inFront)
          {
            continue;
          }
          Vector3 p;
          if (wrapper->ProjectFromFrustumViewPlaneToUnitSphere(f, p))
          {
            ok = false;
            continue;
          }
          if (std::fabs(f.Getx()) <= 1.0f && std::fabs(f.Gety()) <= 1.0f &&
              !p.ApproximateEqualsLINF(target, Tolerance))
          {
            kvxWarningMacro(<< "*** FVP x DIFF : " << target - p);
            kvxWarningMacro(<< "        FV X   : " << p);
            kvxWarningMacro(<< "        Target : " << target);
            kvxWarningMacro(<< "        UV     : " << uv);
            kvxWarningMacro(<< "        Fuv    : " << f);
            ok = false;
          }
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestFrustumViewPlaneToUnitFrustumPlaneConsistency(
    TextureTo3D *const mapper)
{
  char const *const title = "FRUSTUM VIEW TO UNIT FRUSTUM CONSISTENCY";
  Begin(title);
  std::vector<Vector2> const points = TexturePoints(1.0 / 27.0, 1.0 / 13.0);
  if (!mapper)
  {
    End(title);
    return false;
  }
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  for (double const yaw : Sweep(21, Pi / 2.0, -Pi / 4.0))
  {
    for (double const pitch : Sweep(21, 1.0471975511965976, -0.5235987755982988))
    {
      for (int e = 0; e <= 12; e += 3)
      {
        Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
        SetFrustumE(view, e);
        view->SetEyePoint(Vector3(0, 0, 0));
        auto const transform = MakeTransform(view, mapper);
        for (Vector2 const &uv : points)
        {
          Vector3 x;
          if (mapper->ForwardTextureTo3D(uv, x))
          {
            ok = false;
            continue;
          }
          x.Normalize();
          Vector2 f;
          bool inFront = false;
          if (ProjectOntoFrustumViewPlane(transform, x, f, inFront))
          {
            ok = false;
          }
          if (!inFront)
          {
            continue;
          }
          auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
          Vector2 p;
          if (wrapper->FrustumViewPlaneToUnitFrustumPlane(f, p))
          {
            ok = false;
          }
          Vector3 sphere;
          if (wrapper->ProjectFromUnitFrustumPlaneToUnitSphere(p, sphere))
          {
            ok = false;
            continue;
          }
          if (std::fabs(f.Getx()) <= 1.0f && std::fabs(f.Gety()) <= 1.0f &&
              !sphere.ApproximateEqualsLINF(x, Tolerance))
          {
            kvxWarningMacro(<< "*** FV to UF DIFF : " << x - sphere);
            kvxWarningMacro(<< "           UF X   : " << sphere);
            kvxWarningMacro(<< "           Target : " << x);
            kvxWarningMacro(<< "           UF uv  : " << p);
            kvxWarningMacro(<< "           VF uv  : " << f);
            kvxWarningMacro(<< "           uv     : " << uv);
            ok = false;
          }
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestEulerAngleToTextureConsistency(TextureTo3D *const mapper,
                                                                  Vector3 const &eye)
{
  char const *const title = "EULER ANGLES TO TEXTURE CONSISTENCY";
  Begin(title);
  bool ok = mapper != nullptr;
  for (float u = 0.0f; mapper && u <= 1.0f; u += Step(0.17))
  {
    for (float v = 0.0f; v <= 1.0f; v += Step(0.11))
    {
      Vector2 const uv(u, v);
      Vector3 x;
      if (mapper->ForwardTextureTo3D(uv, x))
      {
        ok = false;
        continue;
      }
      Vector3 const d = Normalized(WorldPoint(mapper, x) - eye);
      Vector3 angles;
      if (Builder::Unit3DVectorToEulerAngles(d, angles))
      {
        ok = false;
        continue;
      }
      Vector2 check;
      if (EulerAnglesToTexture(mapper, eye, angles, check, false))
      {
        ok = false;
        continue;
      }
      if (!uv.ApproximateEqualsLINF(check, Tolerance))
      {
        kvxWarningMacro(<< " *** Euler->Tex DIFF: " << uv - check);
        kvxWarningMacro(<< "             uv     : " << uv);
        kvxWarningMacro(<< "             x      : " << d);
        kvxWarningMacro(<< "             euler  : " << AngleVectorToString(angles));
        kvxWarningMacro(<< "             e uv   : " << check);
        ok = false;
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestTextureToFrustumViewConsistency(TextureTo3D *const mapper,
                                                                   int const &stride)
{
  char const *const title = "TEXTURE TO VIEW FRUSTUM CONSISTENCY";
  Begin(title);
  std::vector<Vector2> const points = TexturePoints(0.15, 0.07);
  if (!mapper)
  {
    End(title);
    return false;
  }
  bool ok = true;
  // With a stride, every stride-th view-and-eye case in loop order.
  long long const step = std::max(stride, 1);
  long long walked = 0;
  auto const view = MakeNew<FrustumView>();
  EyePointMover mover(mapper);
  for (double const yaw : Sweep(73, Pi / 2.0, -Pi / 4.0))
  {
    for (double const pitch : Sweep(73, 1.0471975511965976, -0.5235987755982988))
    {
      for (double const ex : Sweep(6, 0.89593, -0.447965))
      {
        for (double const ey : Sweep(6, 0.99491, -0.497455))
        {
          for (double const ez : Sweep(6, 0.77473, -0.387365))
          {
            if (walked++ % step != 0)
            {
              continue;
            }
            Vector3 const eye(ex, ey, ez);
            mover.MoveTo(eye);
            for (int e = 0; e <= 6; e += 3)
            {
              Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
              SetFrustumE(view, e);
              view->SetEyePoint(eye);
              auto const transform = MakeTransform(view, mapper);
              for (Vector2 const &uv : points)
              {
                Vector3 x;
                if (mapper->ForwardTextureTo3D(uv, x))
                {
                  ok = false;
                  continue;
                }
                Vector2 f;
                bool inFront = false;
                if (ProjectOntoFrustumViewPlane(transform, x, f, inFront))
                {
                  ok = false;
                }
                if (!inFront)
                {
                  continue;
                }
                Vector3 p;
                if (ProjectFromFrustumViewPlaneToUnitSphere(transform, f, p))
                {
                  ok = false;
                  continue;
                }
                // Logged, but not counted.
                ConsistencyCheck_FrustumViewPlaneAnd3D(transform, f, p);
                Vector3 angles;
                if (Builder::Unit3DVectorToEulerAngles(p, angles))
                {
                  ok = false;
                  continue;
                }
                ok = ConsistencyCheck_EulerAngleAnd3D(angles, p) && ok;
                Vector2 check;
                if (EulerAnglesToTexture(mapper, eye, angles, check, false))
                {
                  ok = false;
                  continue;
                }
                ok = ConsistencyCheck_EulerAngleAndTexture(mapper, eye, angles, check) && ok;
                if (!uv.ApproximateEqualsLINF(check, 0.001f))
                {
                  kvxWarningMacro(<< "*** UV->FV->UV DIFF : " << uv - check);
                  kvxWarningMacro(<< "           uv       : " << uv);
                  kvxWarningMacro(<< "           tx       : " << x);
                  kvxWarningMacro(<< "           VF uv    : " << f);
                  kvxWarningMacro(<< "           fx       : " << p);
                  kvxWarningMacro(<< "           euler ang: " << angles);
                  kvxWarningMacro(<< "           euv      : " << check);
                  ok = false;
                }
              }
            }
          }
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::Test3DToFrustumViewConsistency(TextureTo3D *const mapper)
{
  char const *const title = "3D TO FRUSTUM VIEW CONSISTENCY";
  Begin(title);
  // The random directions are placed through the screen's own parameters.
  if (!mapper || !mapper->GetScreenRegion())
  {
    kvxWarningMacro(<< "No screen model to place random directions on.");
    End(title);
    return false;
  }
  ScreenRegion const *region = mapper->GetScreenRegion();
  EllipsoidAngleBoundingBoxParameters const box = region->GetEllipsoidBoundingBox();
  Rectangle const rec = region->GetScreenSpaceRec();
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  double const halfPi = Pi / 2.0;
  for (double const yaw : Sweep(33, 2.0 * Pi, -Pi))
  {
    for (double const pitch : Sweep(33, 2.0 * Pi, -Pi))
    {
      for (int n = 0; n < 5; ++n)
      {
        double const left = -(RandomUnit() * halfPi - 0.001);
        double const right = RandomUnit() * halfPi - 0.001;
        double const top = RandomUnit() * halfPi - 0.001;
        double const bottom = -(RandomUnit() * halfPi - 0.001);
        Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
        view->SetLeftAngle(left);
        view->SetRightAngle(right);
        view->SetTopAngle(top);
        view->SetBottomAngle(bottom);
        view->SetEyePoint(Vector3(0, 0, 0));
        auto const transform = MakeTransform(view, mapper);
        int compared = 0;
        for (int drawn = 0; compared < 41 && drawn < 1000; ++drawn)
        {
          double const z = RandomUnit() - 0.5;
          double const y = RandomUnit() - 0.5;
          double const x = RandomUnit() - 0.5;
          Vector3 const d = Normalized(Vector3(x, y, z));
          double a = 0.0;
          double b = 0.0;
          if (box.Invert3DTo2D(d.Getx(), d.Gety(), d.Getz(), a, b))
          {
            continue;
          }
          Vector2 const uv(
              static_cast<float>((a - rec.GetMinX()) / (rec.GetMaxX() - rec.GetMinX())),
              static_cast<float>((b - rec.GetMinY()) / (rec.GetMaxY() - rec.GetMinY())));
          if (!(uv.Getx() >= 0.0f && uv.Getx() <= 1.0f && uv.Gety() >= 0.0f && uv.Gety() <= 1.0f))
          {
            continue;
          }
          ok = ConsistencyCheck_TextureAnd3D(mapper, uv, d) && ok;
          auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
          Vector2 f;
          bool inFront = false;
          if (wrapper->TextureToFrustumViewPlane(uv, f, inFront))
          {
            ok = false;
          }
          if (!inFront)
          {
            continue;
          }
          Vector3 p;
          if (wrapper->ProjectFromFrustumViewPlaneToUnitSphere(f, p))
          {
            ok = false;
          }
          p.Normalize();
          ++compared;
          if (!d.ApproximateEqualsLINF(p, Tolerance))
          {
            Vector3 const angles(view->GetViewAngleA(), view->GetViewAngleB(),
                                 view->GetViewAngleC());
            kvxWarningMacro(<< " *** 3D->FV->3D DIFF : " << d - p);
            kvxWarningMacro(<< "        Screen Point : " << d);
            kvxWarningMacro(<< "        Texture UV   : " << uv);
            kvxWarningMacro(<< "        Frustum UV   : " << f);
            kvxWarningMacro(<< "        Frustum X    : " << p);
            kvxWarningMacro(<< "        Frustum View : " << AngleVectorToString(angles));
            kvxWarningMacro(<< "        Frustum LR   : "
                            << AngleVectorToString(
                                   Vector2(static_cast<float>(left), static_cast<float>(right))));
            kvxWarningMacro(<< "        Frustum BT   : "
                            << AngleVectorToString(
                                   Vector2(static_cast<float>(bottom), static_cast<float>(top))));
            ok = false;
          }
        }
      }
    }
  }
  End(title);
  return ok;
}

bool FrustumConsistencyChecks::TestFrustumViewToUnitTextureConsistency(TextureTo3D *const mapper)
{
  char const *const title = "FRUSTUM VIEW TO UNIT TEXTURE CONSISTENCY";
  Begin(title);
  if (!mapper)
  {
    End(title);
    return false;
  }
  bool ok = true;
  auto const view = MakeNew<FrustumView>();
  for (double const yaw : Sweep(25, 2.0 * Pi, -Pi))
  {
    for (double const pitch : Sweep(25, 2.0 * Pi, -Pi))
    {
      for (int e = 0; e <= 6; e += 3)
      {
        Builder::FillFrustumViewDirection(view, yaw, yaw, pitch, pitch);
        SetFrustumE(view, e);
        view->SetEyePoint(Vector3(0, 0, 0));
        auto const transform = MakeTransform(view, mapper);
        for (int k = 0; k <= 6; ++k)
        {
          for (int l = 0; l <= 6; ++l)
          {
            Vector2 const f(static_cast<float>(2.0 * k / 6.0 - 1.0),
                            static_cast<float>(2.0 * l / 6.0 - 1.0));
            Vector3 p;
            if (ProjectFromFrustumViewPlaneToUnitSphere(transform, f, p))
            {
              ok = false;
              continue;
            }
            auto const wrapper = SmartPointer<Wrapper>::Take(Wrapper::New(transform));
            Vector2 w;
            if (wrapper->FrustumViewPlaneToFrustumUnitTexture(f, w))
            {
              ok = false;
              continue;
            }
            Vector2 f2;
            FrustumUnitTextureToFrustumViewPlane(w, f2);
            Vector3 p2;
            if (ProjectFromFrustumViewPlaneToUnitSphere(transform, f2, p2))
            {
              ok = false;
              continue;
            }
            if (!f.ApproximateEqualsLINF(f2, Tolerance))
            {
              kvxWarningMacro(<< " *** FV->UUV->FV DIFF: " << f - f2);
              kvxWarningMacro(<< "            fuv      : " << f);
              kvxWarningMacro(<< "            unit uv  : " << w);
              kvxWarningMacro(<< "            fuv2     : " << f2);
              ok = false;
            }
            if (!p.ApproximateEqualsLINF(p2, Tolerance))
            {
              kvxWarningMacro(<< " *** FV->X FV->UUV->FV->X DIFF: " << p - p2);
              kvxWarningMacro(<< "                    fuv       : " << f);
              kvxWarningMacro(<< "                    x         : " << p);
              kvxWarningMacro(<< "                    unit uv   : " << w);
              kvxWarningMacro(<< "                    fuv2      : " << f2);
              kvxWarningMacro(<< "                    x2        : " << p2);
              ok = false;
            }
          }
        }
      }
    }
  }
  End(title);
  return ok;
}
} // namespace kvx
