// The dome warp: base-plane points through the sphere and pixels back by
// intersecting their lines with it.
#include "kvxCameraToDomeWarp.h"
#include "kvxTestSupport.h"
#include "kvxWarpTestCameras.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>

namespace
{
double const Pi = std::numbers::pi;

// Exposes the protected steps of the inversion.
class DomeProbe : public kvx::CameraToDomeWarp
{
public:
  static DomeProbe *New() { return new DomeProbe; }
  using kvx::CameraToDomeWarp::FindDomePoints3D;
  using kvx::CameraToDomeWarp::FindThetaPhi;
  using kvx::CameraToDomeWarp::IsCloseToDome;
  using kvx::CameraToDomeWarp::IsOnDome;
};

// Radius 5, the whole upper half, seen from (0, 0, 20) looking down.
kvx::SmartPointer<DomeProbe> MakeDome(double phiMax = Pi / 2)
{
  auto dome = kvx::MakeNew<DomeProbe>();
  dome->SetRadius(5);
  dome->SetPhiMax(phiMax);
  dome->SetProjectionWarp(
      kvx::testing::MakeSolver(kvx::testing::LookingDown, kvx::Vector3(0, 0, 20)));
  return dome;
}
} // namespace

TEST(CameraToDomeWarp, TopPointInvertsToTheCentre)
{
  auto dome = MakeDome();
  ASSERT_EQ(dome->IsInitialized(), 1);
  double u, v;
  dome->ForwardXY(0, 0, u, v);
  EXPECT_NEAR(u, 320, 1e-9);
  EXPECT_NEAR(v, 240, 1e-9);
  kvx::Vector3 p1, p2;
  ASSERT_EQ(dome->FindDomePoints3D(u, v, p1, p2), 0);
  // Of (0, 0, 5) and (0, 0, -5) only the first is on the dome.
  EXPECT_NEAR(std::fabs(p1.Getz() - p2.Getz()), 10, 1e-9);
  EXPECT_NE(dome->IsOnDome(p1), dome->IsOnDome(p2));
  double x = 9, y = 9;
  ASSERT_EQ(dome->InvertXY(u, v, x, y), 0);
  EXPECT_NEAR(x, 0, 1e-9);
  EXPECT_NEAR(y, 0, 1e-9);
  double theta = 9, phi = 9;
  ASSERT_EQ(dome->InvertThetaPhi(u, v, theta, phi), 0);
  EXPECT_EQ(theta, 0.0);
  EXPECT_NEAR(phi, 0.0, 1e-6);
}

TEST(CameraToDomeWarp, RoundTripsOverTheVisibleDome)
{
  auto dome = MakeDome();
  // From (0, 0, 20) the dome is seen up to about 4.84 from the axis.
  for (int i = 0; i <= 6; ++i)
  {
    for (int j = 0; j <= 6; ++j)
    {
      double const x = -3.0 + i;
      double const y = -3.0 + j;
      double u, v;
      dome->Forward(x, y, u, v);
      double x2, y2;
      ASSERT_EQ(dome->Invert(u, v, x2, y2), 0) << x << " " << y;
      EXPECT_NEAR(x2, x, 1e-9);
      EXPECT_NEAR(y2, y, 1e-9);
      float fx, fy;
      ASSERT_EQ(dome->Invert(static_cast<float>(u), static_cast<float>(v), fx, fy), 0);
      EXPECT_NEAR(fx, x, 1e-3);
    }
  }
  // The angle forms agree with the base-plane forms.
  double u1, v1, u2, v2;
  dome->ForwardThetaPhi(30, 40, u1, v1);
  double const s = 5 * std::sin(40 * Pi / 180);
  dome->ForwardXY(s * std::cos(30 * Pi / 180), s * std::sin(30 * Pi / 180), u2, v2);
  EXPECT_NEAR(u1, u2, 1e-9);
  EXPECT_NEAR(v1, v2, 1e-9);
  double theta, phi;
  ASSERT_EQ(dome->InvertThetaPhi(u1, v1, theta, phi), 0);
  EXPECT_NEAR(theta, 30, 1e-6);
  EXPECT_NEAR(phi, 40, 1e-6);
}

TEST(CameraToDomeWarp, OutsideTheCircleStaysInTheBasePlane)
{
  auto dome = MakeDome();
  double const x = std::sqrt(25.0 + 5e-8);
  double u, v;
  dome->ForwardXY(x, 0, u, v);
  double pu, pv;
  dome->GetProjectionWarp()->GetProjection4x3()->GetPixel(kvx::Vector3(x, 0, 0), pu, pv);
  EXPECT_DOUBLE_EQ(u, pu);
  EXPECT_DOUBLE_EQ(v, pv);
}

TEST(CameraToDomeWarp, AnglesOfPoints)
{
  auto dome = MakeDome();
  struct Case
  {
    kvx::Vector3 p;
    double theta, phi;
  };
  double const a = 50 * Pi / 180;
  Case const cases[] = {
      {kvx::Vector3(0, 0, 5), 0, 0},
      {kvx::Vector3(0, -5 * std::sin(a), 5 * std::cos(a)), 270, 50},
      {kvx::Vector3(5 * std::sin(a), 0, 5 * std::cos(a)), 0, 50},
      {kvx::Vector3(-5 * std::sin(a), 0, 5 * std::cos(a)), 180, 50},
      {kvx::Vector3(0, 5 * std::sin(a), 5 * std::cos(a)), 90, 50},
  };
  for (Case const &c : cases)
  {
    double theta = -1, phi = -1;
    EXPECT_TRUE(dome->FindThetaPhi(c.p, theta, phi));
    EXPECT_NEAR(theta, c.theta, 1e-9) << c.theta;
    EXPECT_NEAR(phi, c.phi, 1e-9);
  }
  double theta = -1, phi = -1;
  EXPECT_FALSE(dome->FindThetaPhi(kvx::Vector3(0, 0, -5), theta, phi));
  EXPECT_EQ(theta, -1);
}

TEST(CameraToDomeWarp, BeyondTheRim)
{
  auto dome = MakeDome(Pi / 4);
  auto pixelOf = [&](double phiDegrees, double &u, double &v)
  { dome->ForwardThetaPhi(0, phiDegrees, u, v); };
  // Less than a degree beyond: put back onto the circle of radius R.
  double u, v;
  pixelOf(45.5, u, v);
  double x = 0, y = 0;
  ASSERT_EQ(dome->InvertXY(u, v, x, y), 0);
  EXPECT_NEAR(std::hypot(x, y), 5.0, 1e-9);
  double theta = -1, phi = -1;
  EXPECT_EQ(dome->InvertThetaPhi(u, v, theta, phi), 0);
  EXPECT_EQ(theta, -1); // close, not on: the angles stay
  // Far beyond: both intersections off the dome.
  pixelOf(60, u, v);
  EXPECT_EQ(dome->InvertXY(u, v, x, y), 1);
  EXPECT_EQ(dome->InvertThetaPhi(u, v, theta, phi), 1);
  // A line that misses the sphere.
  EXPECT_EQ(dome->InvertXY(2000, 240, x, y), kvx::KVX_NO_INTERSECTIONS_FOUND);
  EXPECT_EQ(dome->InvertThetaPhi(2000, 240, theta, phi), 1);
}

TEST(CameraToDomeWarp, DiagnosticPictures)
{
  auto dome = MakeDome();
  kvx::Data2D<unsigned char, 3> *top = dome->VisualizeDomeInScreenSpace(640, 480);
  ASSERT_EQ(top->GetWidth(), 3000);
  ASSERT_EQ(top->GetHeight(), 3000);
  EXPECT_EQ(top->GetPixel(5, 5)[0], 0);
  // The top sides of the rectangles (small camera v, world +Y seen from
  // above) cross the column through the dome's centre.
  int white = 0;
  for (int yy = 1500; yy < 3000; ++yy)
  {
    unsigned char const *p = top->GetPixel(1500, yy);
    white += (p[0] == 255 && p[1] == 255 && p[2] == 255) ? 1 : 0;
  }
  EXPECT_GT(white, 0);
  top->Release();
  kvx::Data2D<unsigned char, 3> *seen = dome->VisualizeDomeInCameraSpace(640, 480);
  ASSERT_EQ(seen->GetWidth(), 640);
  // The x axis from the centre outwards, R = 5 at depth 20 seen at f = 400.
  unsigned char const *p = seen->GetPixel(340, 240);
  EXPECT_EQ(p[0], 54);
  EXPECT_EQ(p[2], 250);
  seen->Release();
}

TEST(CameraToDomeWarp, InitialisationAndPrint)
{
  auto dome = kvx::MakeNew<kvx::CameraToDomeWarp>();
  EXPECT_EQ(dome->IsInitialized(), 0);
  EXPECT_STREQ(dome->GetClassName(), "CameraToDomeWarp");
  EXPECT_EQ(dome->GetRadius(), -1.0);
  std::ostringstream os;
  dome->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Phi Max Angle Radian: -1\nRadius: -1\nProjectionWarp:  NULL\n"),
            std::string::npos);
  auto ready = MakeDome();
  EXPECT_EQ(ready->IsInitialized(), 1);
  ready->SetPhiMax(0);
  EXPECT_EQ(ready->IsInitialized(), 0);
}
