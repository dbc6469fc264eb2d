// Synthetic-truth tests of the 3x4 projection fits, their decomposition and
// the intrinsics class: points are made from a known camera, optionally
// disturbed, fitted, and the camera is compared with the truth.
#include "kvxDecomposeProjection4x3.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxFindProjection4x3General.h"
#include "kvxFindProjection4x3ToPlane.h"
#include "kvxFindProjectionParameters.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;
using kvx::Vector3;

// A known camera: pixel = K (R X + t) divided by its third component.
struct Camera
{
  double f = 800.0;
  double cx = 320.0;
  double cy = 240.0;
  double euler[3] = {0.2, -0.3, 0.1};
  Vector3 t;
  SmartPointer<kvx::Matrix3x3> R = MakeNew<kvx::Matrix3x3>();

  Camera() { R->FillRotationFromEuler(euler); }
  Vector3 ToCamera(Vector3 const &x) const
  {
    Vector3 q;
    R->MultiplyVector3(x, q);
    return q + t;
  }
  Vector2 Pixel(Vector3 const &x) const
  {
    Vector3 const q = ToCamera(x);
    return Vector2(static_cast<float>(f * q.Getx() / q.Getz() + cx),
                   static_cast<float>(f * q.Gety() / q.Getz() + cy));
  }
  // Puts the camera 8 units in front of `centre` along its view axis.
  void LookAt(Vector3 const &centre)
  {
    Vector3 rc;
    R->MultiplyVector3(centre, rc);
    t = Vector3(0.0, 0.0, 8.0) - rc;
  }
};

struct Correspondences
{
  SmartPointer<kvx::DataArray<Vector3>> world = MakeNew<kvx::DataArray<Vector3>>();
  SmartPointer<kvx::DataArray<Vector2>> camera = MakeNew<kvx::DataArray<Vector2>>();

  void Resize(unsigned n)
  {
    world->SetNumElements(n);
    world->Allocate();
    camera->SetNumElements(n);
    camera->Allocate();
  }
};

// Twelve points about `centre`, not coplanar: the corners of a box 5 wide
// and 6 deep, two face centres and two edge midpoints, seen by the camera,
// with Gaussian pixel noise.
Correspondences MakeGeneralPoints(Camera const &cam, Vector3 const &centre, double noise,
                                  unsigned seed = 7)
{
  static double const layout[12][3] = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                       {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1},
                                       {0, 0, -1},   {0, 0, 1},   {-1, 0, 0},  {0, 1, 0}};
  Correspondences c;
  c.Resize(12);
  std::mt19937 random(seed);
  std::normal_distribution<double> jitter(0.0, noise > 0.0 ? noise : 1.0);
  for (unsigned i = 0; i < 12; ++i)
  {
    Vector3 const x = centre + Vector3(2.5 * layout[i][0], 2.5 * layout[i][1], 3.0 * layout[i][2]);
    Vector2 p = cam.Pixel(x);
    if (noise > 0.0)
    {
      p = p + Vector2(static_cast<float>(jitter(random)), static_cast<float>(jitter(random)));
    }
    (*c.world)[i] = x;
    (*c.camera)[i] = p;
  }
  return c;
}

double RelativeDifference(double a, double b)
{
  return std::fabs(a - b) / std::max(1.0, std::fabs(b));
}

struct NoiseCase
{
  double noise;     // pixels
  double tolerance; // relative, of K, R and t
  double pixel;     // reprojection of the noise-free points, pixels
  unsigned seed;    // of the noise
};

class GeneralFit : public ::testing::TestWithParam<NoiseCase>
{
};

TEST_P(GeneralFit, RecoversTheCamera)
{
  NoiseCase const tc = GetParam();
  Camera cam;
  // Far from the world origin, so that the normalisation's offset and the
  // rotation both enter the translation.
  Vector3 const centre(40.0, -25.0, 30.0);
  cam.LookAt(centre);
  Correspondences c = MakeGeneralPoints(cam, centre, tc.noise, tc.seed);
  Correspondences clean = MakeGeneralPoints(cam, centre, 0.0);
  auto fit = MakeNew<kvx::FindProjection4x3General>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  ASSERT_EQ(fit->Update(), 0);

  kvx::Projection4x3 *p = fit->GetProjection4x3();
  ASSERT_TRUE(p->IsInitialized());
  for (unsigned i = 0; i < 12; ++i)
  {
    double u = 0.0, v = 0.0;
    EXPECT_EQ(p->GetPixel((*clean.world)[i], u, v), 1) << i;
    EXPECT_NEAR(u, (*clean.camera)[i].Getx(), tc.pixel) << i;
    EXPECT_NEAR(v, (*clean.camera)[i].Gety(), tc.pixel) << i;
  }

  kvx::Matrix3x3 const *k = fit->GetIntrinsicMatrix();
  kvx::Matrix3x3 const *r = fit->GetRotationMatrix();
  ASSERT_TRUE(k && r);
  EXPECT_LT(RelativeDifference(k->GetElement(0, 0), cam.f), tc.tolerance);
  EXPECT_LT(RelativeDifference(k->GetElement(1, 1), cam.f), tc.tolerance);
  EXPECT_LT(std::fabs(k->GetElement(0, 1)) / cam.f, tc.tolerance);
  EXPECT_LT(RelativeDifference(k->GetElement(0, 2), cam.cx), tc.tolerance);
  EXPECT_LT(RelativeDifference(k->GetElement(1, 2), cam.cy), tc.tolerance);
  EXPECT_EQ(k->GetElement(2, 2), 1.0);
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_NEAR(r->GetElement(i, j), cam.R->GetElement(i, j), tc.tolerance) << i << j;
    }
  }
  Vector3 const t = fit->GetCameraTranslation();
  double const scale = std::sqrt(cam.t.MagnitudeSquared());
  EXPECT_LT(std::sqrt((t - cam.t).MagnitudeSquared()) / scale, tc.tolerance);
}

// Noise-free pixels are floats, which bounds the agreement.
INSTANTIATE_TEST_SUITE_P(NoiseLevels, GeneralFit,
                         ::testing::Values(NoiseCase{0.0, 1e-5, 1e-3, 0},
                                           NoiseCase{0.3, 0.01, 1.0, 1},
                                           NoiseCase{0.3, 0.01, 1.0, 2},
                                           NoiseCase{0.3, 0.01, 1.0, 3},
                                           NoiseCase{0.3, 0.01, 1.0, 4}));

TEST(FindProjection4x3General, FewerThanSixPairsGive149)
{
  Camera cam;
  cam.LookAt(Vector3(0, 0, 0));
  Correspondences c = MakeGeneralPoints(cam, Vector3(0, 0, 0), 0.0);
  // Seven of twelve unusable: a missing camera point counts even when its
  // world point is valid.
  for (unsigned i = 0; i < 7; ++i)
  {
    if (i % 2)
    {
      (*c.camera)[i] = Vector2();
    }
    else
    {
      (*c.world)[i] = Vector3();
    }
  }
  auto fit = MakeNew<kvx::FindProjection4x3General>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  kvx::testing::LogCapture log;
  int const err = fit->Update();
  EXPECT_EQ(err, kvx::KVX_INVALID_PARAMETERS | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_TRUE(log.Contains("Not enough correspondencs for the solver."));
  EXPECT_FALSE(fit->GetProjection4x3()->IsInitialized() &&
               fit->GetProjection4x3()->GetGeneralizedRotationMatrix());
}

TEST(FindProjection4x3General, PointsAllOnOneValueGive149)
{
  auto c = Correspondences();
  c.Resize(8);
  for (unsigned i = 0; i < 8; ++i)
  {
    (*c.world)[i] = Vector3(1.0, 1.0, 1.0);
    (*c.camera)[i] = Vector2(static_cast<float>(i), 2.0f);
  }
  auto fit = MakeNew<kvx::FindProjection4x3General>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  kvx::testing::LogCapture log;
  EXPECT_EQ(fit->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("Not enough points for solver"));
}

// P = s K [R | t0] for a proper rotation: the decomposition gives K, R, t0
// back, for a negative s too (then with the flip flag set).
class Decomposition : public ::testing::TestWithParam<double>
{
};

TEST_P(Decomposition, RecoversIntrinsicsRotationAndTranslation)
{
  double const s = GetParam();
  Camera cam;
  cam.t = Vector3(0.5, -0.25, 6.0);
  double const kv[9] = {cam.f, 2.0, cam.cx, 0.0, 790.0, cam.cy, 0.0, 0.0, 1.0};
  auto k = MakeNew<kvx::Matrix3x3>();
  k->Fill(kv);
  auto m = MakeNew<kvx::Matrix3x3>();
  kvx::Matrix3x3::Multiply3x3Slow(k.Get(), cam.R.Get(), m.Get());
  m->ScaleEntireMatrix(s);
  auto mi = MakeNew<kvx::Matrix3x3>();
  mi->CopyFull(m.Get());
  mi->GeneralInvert();
  Vector3 kt;
  k->MultiplyVector3(cam.t, kt);
  auto p = MakeNew<kvx::Projection4x3>();
  p->SetGeneralizedRotationMatrix(m, mi);
  p->SetTranslation(kt * s);

  auto d = MakeNew<kvx::DecomposeProjection4x3>();
  EXPECT_EQ(d->DidWeHaveToFlipSign(), -1);
  d->SetInputProjection4x3(p);
  d->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
  ASSERT_EQ(d->Update(), 0);
  EXPECT_EQ(d->DidWeHaveToFlipSign(), s < 0 ? 1 : 0);
  auto ko = SmartPointer<kvx::Matrix3x3>::Take(d->CreateNewOutputIntrinsicMatrix());
  auto ro = SmartPointer<kvx::Matrix3x3>::Take(d->CreateNewOutputRotationMatrix());
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_NEAR(ko->GetElement(i, j), k->GetElement(i, j), 1e-6 * cam.f) << i << j;
      EXPECT_NEAR(ro->GetElement(i, j), cam.R->GetElement(i, j), 1e-7) << i << j;
    }
  }
  Vector3 const t = d->CalculateTranslation();
  EXPECT_NEAR(t.Getx(), cam.t.Getx(), 1e-7);
  EXPECT_NEAR(t.Gety(), cam.t.Gety(), 1e-7);
  EXPECT_NEAR(t.Getz(), cam.t.Getz(), 1e-7);
  double angles[3];
  d->GetRotationParameters(angles);
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_NEAR(angles[i], cam.euler[i], 1e-7);
  }
}

INSTANTIATE_TEST_SUITE_P(Signs, Decomposition, ::testing::Values(1.0, -1.0, 0.003, -250.0));

// A fit on world points normalised as X' = (X + o) s sees camera coordinates
// s (R X + t) = R X' + s (t - R o); the translation in input units is t,
// not the per-coordinate t' / s - o (right only for R = I and o = 0).
TEST(DecomposeProjection4x3, TranslationUndoesTheWorldConditioning)
{
  Camera cam;
  cam.t = Vector3(0.5, -0.25, 6.0);
  Vector3 const o(-40.0, 25.0, -30.0);
  double const s = 0.125;
  Vector3 ro;
  cam.R->MultiplyVector3(o, ro);
  Vector3 const tn = (cam.t - ro) * s;
  double const kv[9] = {cam.f, 0.0, cam.cx, 0.0, cam.f, cam.cy, 0.0, 0.0, 1.0};
  auto k = MakeNew<kvx::Matrix3x3>();
  k->Fill(kv);
  auto m = MakeNew<kvx::Matrix3x3>();
  kvx::Matrix3x3::Multiply3x3Slow(k.Get(), cam.R.Get(), m.Get());
  auto mi = MakeNew<kvx::Matrix3x3>();
  mi->CopyFull(m.Get());
  mi->GeneralInvert();
  Vector3 kt;
  k->MultiplyVector3(tn, kt);
  auto p = MakeNew<kvx::Projection4x3>();
  p->SetGeneralizedRotationMatrix(m, mi);
  p->SetTranslation(kt);
  auto d = MakeNew<kvx::DecomposeProjection4x3>();
  d->SetInputProjection4x3(p);
  d->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
  d->SetWorldScale(s);
  d->SetWorldOffset(o);
  ASSERT_EQ(d->Update(), 0);
  Vector3 const t = d->CalculateTranslation();
  EXPECT_NEAR(t.Getx(), cam.t.Getx(), 1e-6);
  EXPECT_NEAR(t.Gety(), cam.t.Gety(), 1e-6);
  EXPECT_NEAR(t.Getz(), cam.t.Getz(), 1e-6);
}

TEST(DecomposeProjection4x3, OutputIntrinsicsUndoTheCameraConditioning)
{
  Camera cam;
  auto m = MakeNew<kvx::Matrix3x3>();
  double const kv[9] = {100.0, 0.0, 40.0, 0.0, 100.0, 60.0, 0.0, 0.0, 1.0};
  m->Fill(kv);
  auto mi = MakeNew<kvx::Matrix3x3>();
  mi->CopyFull(m.Get());
  mi->GeneralInvert();
  auto p = MakeNew<kvx::Projection4x3>();
  p->SetGeneralizedRotationMatrix(m, mi);
  p->SetTranslation(Vector3(0.0, 0.0, 1.0));
  auto d = MakeNew<kvx::DecomposeProjection4x3>();
  d->SetInputProjection4x3(p);
  d->SetOpticalObjectScale(2.0);
  d->SetOpticalObjectOffset(Vector2(10.0f, 20.0f));
  ASSERT_EQ(d->Update(), 0);
  auto k = SmartPointer<kvx::Matrix3x3>::Take(d->CreateNewOutputIntrinsicMatrix());
  EXPECT_NEAR(k->GetElement(0, 0), 50.0, 1e-6);
  EXPECT_NEAR(k->GetElement(1, 1), 50.0, 1e-6);
  EXPECT_NEAR(k->GetElement(0, 2), 20.0 - 10.0, 1e-6);
  EXPECT_NEAR(k->GetElement(1, 2), 30.0 - 20.0, 1e-6);
  EXPECT_EQ(k->GetElement(2, 2), 1.0);
}

// Degenerate matrices used to decompose into not-a-number with result 0.
TEST(DecomposeProjection4x3, DegenerateProjectionGivesAnError)
{
  double const cases[][9] = {{1, 0, 0, 0, 1, 0, 0, 0, 0},  // third row of no length
                             {1, 2, 3, 2, 4, 6, 0, 0, 1},  // first two rows parallel
                             {1, 0, 0, 0, 1, 0, 1, 1, 0},  // singular left block
                             {0, 0, 0, 0, 0, 0, 0, 0, 0}}; // nothing at all
  for (auto const &e : cases)
  {
    auto m = MakeNew<kvx::Matrix3x3>();
    m->Fill(e);
    auto p = MakeNew<kvx::Projection4x3>();
    p->SetGeneralizedRotationMatrix(m, m);
    p->SetTranslation(Vector3(0.0, 0.0, 1.0));
    auto d = MakeNew<kvx::DecomposeProjection4x3>();
    d->SetInputProjection4x3(p);
    kvx::testing::LogCapture log;
    EXPECT_EQ(d->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS) << e[0] << e[1] << e[8];
    EXPECT_TRUE(log.Contains("Degenerate projection matrix"));
    double r[3];
    d->GetRotationParameters(r);
    EXPECT_EQ(r[0], -1.0);
  }
  auto d = MakeNew<kvx::DecomposeProjection4x3>();
  EXPECT_EQ(d->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
}

TEST(FindProjectionParameters, GivenCameraGivesEyeAndProjection)
{
  auto cam = MakeNew<kvx::FindProjectionParameters>();
  auto k = MakeNew<kvx::Matrix3x3>();
  double const kv[9] = {1000.0, 0.0, 640.0, 0.0, 1000.0, 360.0, 0.0, 0.0, 1.0};
  k->Fill(kv);
  auto r = MakeNew<kvx::Matrix3x3>();
  cam->SetIntrinsicMatrix(k);
  cam->SetRotationMatrix(r);
  cam->SetCameraTranslation(Vector3(0.0, 0.0, 5.0));
  ASSERT_EQ(cam->Update(), 0);
  Vector3 const eye = cam->GetCameraEye();
  EXPECT_DOUBLE_EQ(eye.Getx(), 0.0);
  EXPECT_DOUBLE_EQ(eye.Gety(), 0.0);
  EXPECT_DOUBLE_EQ(eye.Getz(), -5.0);
  double u = 0.0, v = 0.0;
  EXPECT_EQ(cam->GetProjection4x3()->GetPixel(Vector3(0.0, 0.0, 0.0), u, v), 1);
  EXPECT_DOUBLE_EQ(u, 640.0);
  EXPECT_DOUBLE_EQ(v, 360.0);
  EXPECT_EQ(cam->GetProjection4x3()->GetPixel(Vector3(1.0, -2.0, 5.0), u, v), 1);
  EXPECT_DOUBLE_EQ(u, 740.0);
  EXPECT_DOUBLE_EQ(v, 160.0);
  Vector3 ray;
  cam->GetOutgoingRay(640.0, 360.0, ray);
  EXPECT_DOUBLE_EQ(ray.Getx(), 0.0);
  EXPECT_DOUBLE_EQ(ray.Gety(), 0.0);
  EXPECT_DOUBLE_EQ(ray.Getz(), -1.0);
  Vector3 x;
  cam->ComputePixelWorldCoord(1640.0, 360.0, x);
  EXPECT_DOUBLE_EQ(x.Getx(), 1.0);
  EXPECT_DOUBLE_EQ(x.Getz(), -4.0);
}

TEST(FindProjectionParameters, FitsFromCorrespondencesAndFindsTheEye)
{
  Camera truth;
  Vector3 const centre(3.0, 2.0, -4.0);
  truth.LookAt(centre);
  Correspondences c = MakeGeneralPoints(truth, centre, 0.0);
  auto cam = MakeNew<kvx::FindProjectionParameters>();
  cam->SetWorldPoints(c.world);
  cam->SetCameraPoints(c.camera);
  ASSERT_EQ(cam->Update(), 0);
  // The eye is -R^T t of the true camera.
  auto rt = MakeNew<kvx::Matrix3x3>();
  rt->CopyFull(truth.R.Get());
  rt->Transpose();
  Vector3 eye;
  rt->MultiplyVector3(truth.t * -1.0, eye);
  Vector3 const found = cam->GetCameraEye();
  EXPECT_NEAR(found.Getx(), eye.Getx(), 1e-3);
  EXPECT_NEAR(found.Gety(), eye.Gety(), 1e-3);
  EXPECT_NEAR(found.Getz(), eye.Getz(), 1e-3);
  // The ray of a point's pixel runs from the point towards the eye.
  Vector2 const pix = (*c.camera)[3];
  Vector3 ray;
  cam->GetOutgoingRay(pix.Getx(), pix.Gety(), ray);
  Vector3 toEye = eye - (*c.world)[3];
  EXPECT_NEAR(ray.NormalizedDot(toEye), 1.0, 1e-8);
}

TEST(FindProjectionParameters, Intersect3DPlane)
{
  Vector3 const n(0.0, 0.0, 1.0);
  Vector3 x;
  double s = 0.0;
  EXPECT_TRUE(kvx::FindProjectionParameters::Intersect3DPlane(n, 0.0, Vector3(0.0, 0.0, -5.0),
                                                              Vector3(0.0, 0.0, 1.0), x, s));
  EXPECT_DOUBLE_EQ(s, 5.0);
  EXPECT_DOUBLE_EQ(x.Getz(), 0.0);
  EXPECT_DOUBLE_EQ(x.Getx(), 0.0);
  Vector3 untouched(7.0, 7.0, 7.0);
  EXPECT_FALSE(kvx::FindProjectionParameters::Intersect3DPlane(n, 0.0, Vector3(0.0, 0.0, -5.0),
                                                               Vector3(1.0, 0.0, 0.0), untouched));
  EXPECT_DOUBLE_EQ(untouched.Getx(), 7.0);
}

// Points on a tilted plane away from the origin, seen by the camera.
Correspondences MakePlanarPoints(Camera const &cam, Vector3 const &centre)
{
  Correspondences c;
  c.Resize(9);
  Vector3 const a(1.0, 0.2, 0.3);
  Vector3 const b(-0.1, 0.8, 0.5);
  for (unsigned i = 0; i < 9; ++i)
  {
    double const s = static_cast<double>(i % 3) - 1.0;
    double const t = static_cast<double>(i / 3) - 1.0 + 0.1 * s;
    Vector3 const x = centre + a * (2.0 * s) + b * (2.0 * t);
    (*c.world)[i] = x;
    (*c.camera)[i] = cam.Pixel(x);
  }
  return c;
}

TEST(FindProjection4x3ToPlane, ReproducesPlanarPointsWithoutWarning)
{
  Camera cam;
  Vector3 const centre(12.0, -3.0, 7.0);
  cam.LookAt(centre);
  Correspondences c = MakePlanarPoints(cam, centre);
  auto fit = MakeNew<kvx::FindProjection4x3ToPlane>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  kvx::testing::LogCapture log;
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_EQ(log.Lines().size(), 0u) << log.Text();
  kvx::Projection4x3 *p = fit->GetProjection4x3();
  for (unsigned i = 0; i < 9; ++i)
  {
    double u = 0.0, v = 0.0;
    p->GetPixel((*c.world)[i], u, v);
    EXPECT_NEAR(u, (*c.camera)[i].Getx(), 1e-3) << i;
    EXPECT_NEAR(v, (*c.camera)[i].Gety(), 1e-3) << i;
  }
  // The left block stays invertible.
  EXPECT_GT(std::fabs(p->GetGeneralizedRotationMatrix()->Determinant()), 0.0);
}

TEST(FindProjection4x3ToPlane, PointOffThePlaneWarnsAndStillFits)
{
  Camera cam;
  Vector3 const centre(0.0, 0.0, 0.0);
  cam.LookAt(centre);
  Correspondences c = MakePlanarPoints(cam, centre);
  (*c.world)[4] = (*c.world)[4] + Vector3(0.0, 0.0, 0.1);
  (*c.camera)[4] = cam.Pixel((*c.world)[4]);
  auto fit = MakeNew<kvx::FindProjection4x3ToPlane>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  kvx::testing::LogCapture log;
  EXPECT_EQ(fit->Update(), 0);
  EXPECT_EQ(log.CountContaining("WARNING:"), 1);
  EXPECT_TRUE(log.Contains(
      "WARNING:.\\kvxFindProjection4x3ToPlane, 258: Points do not appear to be quite planar!"));
  EXPECT_TRUE(log.Contains("kvxFindProjection4x3ToPlane"));
}

TEST(FindProjection4x3ToPlane, BadConfigurationsGive149)
{
  Camera cam;
  cam.LookAt(Vector3(0, 0, 0));
  Correspondences few = MakePlanarPoints(cam, Vector3(0, 0, 0));
  for (unsigned i = 3; i < 9; ++i)
  {
    (*few.camera)[i] = Vector2();
  }
  Correspondences line;
  line.Resize(6);
  for (unsigned i = 0; i < 6; ++i)
  {
    (*line.world)[i] = Vector3(static_cast<double>(i), 2.0 * i, 1.0);
    (*line.camera)[i] = cam.Pixel((*line.world)[i]);
  }
  struct Case
  {
    Correspondences *c;
    char const *text;
  } const cases[] = {{&few, "Not enough correspondencs for the solver."},
                     {&line, "Points all lie on one line"}};
  for (Case const &tc : cases)
  {
    auto fit = MakeNew<kvx::FindProjection4x3ToPlane>();
    fit->SetWorldPoints(tc.c->world);
    fit->SetCameraPoints(tc.c->camera);
    kvx::testing::LogCapture log;
    EXPECT_EQ(fit->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS) << tc.text;
    EXPECT_TRUE(log.Contains(tc.text)) << log.Text();
  }
}
} // namespace

namespace
{
TEST(FindProjection4x3Base, AgreementPicturesAreNumberedInTurn)
{
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  auto numbers = [&]()
  {
    std::vector<int> found;
    for (auto const &entry : std::filesystem::directory_iterator(temp))
    {
      std::string const name = entry.path().filename().string();
      if (name.rfind("param-agreement12-", 0) == 0)
      {
        found.push_back(std::stoi(name.substr(18)));
        std::filesystem::remove(entry.path());
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  };
  numbers();
  Camera cam;
  cam.LookAt(Vector3(0, 0, 0));
  Correspondences c = MakeGeneralPoints(cam, Vector3(0, 0, 0), 0.0);
  auto fit = MakeNew<kvx::FindProjection4x3General>();
  fit->SetWorldPoints(c.world);
  fit->SetCameraPoints(c.camera);
  ASSERT_EQ(fit->Update(), 0);
  fit->Visualize(640, 480);
  fit->Visualize(640, 480);
  std::vector<int> const written = numbers();
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1], written[0] + 1);
}
} // namespace
