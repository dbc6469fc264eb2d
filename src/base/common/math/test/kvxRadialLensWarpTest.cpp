#include "kvxRadialLensWarp.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>

namespace
{
// A barrel lens on a 641 x 481 picture, off-centre.
kvx::SmartPointer<kvx::RadialLensWarp> BarrelLens()
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const p[6] = {641, 481, 0.1, -0.05, -0.15, 0.02};
  lens->SetParameters(p);
  return lens;
}
} // namespace

TEST(RadialLensWarp, NewWarpIsUnset)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  EXPECT_STREQ(lens->GetClassName(), "RadialLensWarp");
  EXPECT_EQ(kvx::RadialLensWarp::GetNumParameters(), 6u);
  EXPECT_EQ(lens->GetCenterX(), -1.0f);
  EXPECT_EQ(lens->Getk0(), 1.0f);
  EXPECT_EQ(lens->Getk1(), -1.0f);
  EXPECT_EQ(lens->IsInitialized(), 0);
}

TEST(RadialLensWarp, IdentityCoefficientsMapEveryPointToItself)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  lens->SetCenterX(100);
  lens->SetCenterY(50);
  lens->Setk1(0);
  lens->Setk2(0);
  for (kvx::Vector2 p : {kvx::Vector2(0, 0), kvx::Vector2(100, 50), kvx::Vector2(-3.5f, 800)})
  {
    kvx::Vector2 out;
    lens->Forward(p, out);
    EXPECT_TRUE(out == p);
    EXPECT_EQ(lens->Invert(p, out), 0);
    EXPECT_TRUE(out == p);
    float x = 0;
    float y = 0;
    EXPECT_EQ(lens->InvertB(p.Getx(), p.Gety(), x, y), 0);
    EXPECT_FLOAT_EQ(x, p.Getx());
    EXPECT_FLOAT_EQ(y, p.Gety());
  }
}

TEST(RadialLensWarp, ScaledCoefficientsFollowTheWidth)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const p[6] = {641, 481, 0, 0, 0, 0};
  lens->SetParameters(p);
  lens->SetScaledk1(1.0);
  EXPECT_EQ(lens->Getk1(), static_cast<float>(4.0 / (640.0 * 640.0)));
  EXPECT_FLOAT_EQ(lens->Getk1(), 9.765625e-06f);
  lens->SetScaledk2(2.0);
  EXPECT_EQ(lens->Getk2(), static_cast<float>(2.0 / std::pow(320.0, 4)));
  double back[6];
  lens->GetParameters(back);
  EXPECT_EQ(back[0], 641);
  EXPECT_EQ(back[1], 481);
  EXPECT_NEAR(back[2], 0, 1e-9);
  EXPECT_NEAR(back[4], 1.0, 1e-6);
  EXPECT_NEAR(back[5], 2.0, 1e-6);
}

TEST(RadialLensWarp, CameraDimensionsCentreAnUnsetCentre)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  lens->SetCameraDimensions(640, 480);
  EXPECT_EQ(lens->GetCenterX(), 319.5f);
  EXPECT_EQ(lens->GetCenterY(), 239.5f);
  // k1 and k2 come from the -1 parameters.
  EXPECT_EQ(lens->Getk1(), static_cast<float>(-4.0 / (639.0 * 639.0)));
  EXPECT_EQ(lens->Getk2(), static_cast<float>(-1.0 / std::pow(319.5, 4)));
  lens->Setk1(0.5f);
  lens->SetCameraDimensions(640, 480);
  EXPECT_EQ(lens->Getk1(), 0.5f) << "the same size changes nothing";
}

TEST(RadialLensWarp, ParametersCarryOverToAnotherPictureSize)
{
  auto lens = BarrelLens();
  float const cx = lens->GetCenterX();
  lens->SetCameraDimensions(1281, 961);
  // The normalised centre stays; the coefficients scale with the width.
  EXPECT_NEAR(lens->GetCenterX(), (cx / 320.0) * 640.0, 1e-3);
  EXPECT_NEAR(lens->GetCenterY(), (1 - 0.05) * 480.0, 1e-3);
  EXPECT_NEAR(lens->Getk1() * 1280.0 * 1280.0 / 4.0, -0.15, 1e-6);
}

TEST(RadialLensWarp, ForwardPushesPointsAlongTheRay)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  lens->SetCenterX(10);
  lens->SetCenterY(20);
  lens->Setk1(0.01f);
  lens->Setk2(0.0001f);
  float u = 0;
  float v = 0;
  lens->Forward(13.0f, 24.0f, u, v); // r = 5
  float const f = 1.0f + 0.01f * 25.0f + 0.0001f * 625.0f;
  EXPECT_FLOAT_EQ(u, 10 + 3 * f);
  EXPECT_FLOAT_EQ(v, 20 + 4 * f);
  lens->Forward(10.0f, 20.0f, u, v);
  EXPECT_EQ(u, 10.0f);
  EXPECT_EQ(v, 20.0f);
  float x = 0;
  float y = 0;
  lens->Invert(10.0f, 20.0f, x, y);
  EXPECT_EQ(x, 10.0f);
  lens->InvertB(10.0f, 20.0f, x, y);
  EXPECT_EQ(y, 20.0f);
}

TEST(RadialLensWarp, InvertUndoesForwardWithinTheStoppingRule)
{
  auto lens = BarrelLens();
  std::mt19937 random(3);
  std::uniform_real_distribution<float> px(0, 640);
  std::uniform_real_distribution<float> py(0, 480);
  float const cx = lens->GetCenterX();
  float const cy = lens->GetCenterY();
  for (int k = 0; k < 200; ++k)
  {
    float const x = px(random);
    float const y = py(random);
    float u = 0;
    float v = 0;
    lens->Forward(x, y, u, v);
    // Invert stops once the scale residual is at most 0.001: redistorting its
    // result lands within 0.001 of the offset from the centre.
    float const d = std::hypot(u - cx, v - cy);
    float xa = 0;
    float ya = 0;
    ASSERT_EQ(lens->Invert(u, v, xa, ya), 0);
    float ua = 0;
    float va = 0;
    lens->Forward(xa, ya, ua, va);
    EXPECT_LE(std::hypot(ua - u, va - v), 0.001f * d + 1e-3f) << k;
    // In position that is a fraction of a pixel, growing with the radius.
    float const r = std::hypot(x - cx, y - cy);
    EXPECT_NEAR(xa, x, 0.001 * r + 0.01) << k;
    EXPECT_NEAR(ya, y, 0.001 * r + 0.01) << k;
    // InvertB stops once the distorted radius is within 0.001 pixels.
    float xb = 0;
    float yb = 0;
    ASSERT_EQ(lens->InvertB(u, v, xb, yb), 0);
    float ub = 0;
    float vb = 0;
    lens->Forward(xb, yb, ub, vb);
    EXPECT_LE(std::hypot(ub - u, vb - v), 0.001f + 1e-3f) << k;
    EXPECT_NEAR(xb, x, 0.01) << k;
    EXPECT_NEAR(yb, y, 0.01) << k;
  }
}

TEST(RadialLensWarp, OldFourValueForm)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  float const p[4] = {1, 2, 3, 4};
  lens->OldSetParameters(p);
  float q[4];
  lens->OldGetParameters(q);
  EXPECT_EQ(q[0], 1);
  EXPECT_EQ(q[3], 4);
  EXPECT_EQ(lens->IsInitialized(), 1);
  double params[6];
  lens->GetParameters(params);
  EXPECT_EQ(params[0], -1) << "the camera size is not touched";
}

TEST(RadialLensWarp, FileRoundTripRestoresThePixelModel)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("lens.txt");
  auto lens = BarrelLens();
  ASSERT_EQ(lens->Write(name.c_str()), kvx::KVX_SUCCESS);
  std::string const text = kvx::testing::ReadFile(name);
  EXPECT_EQ(text.rfind("7\n1.1\n641\n481\n", 0), 0u) << text;

  auto back = kvx::MakeNew<kvx::RadialLensWarp>();
  ASSERT_EQ(back->Read(name.c_str()), kvx::KVX_SUCCESS);
  EXPECT_EQ(back->GetCenterX(), lens->GetCenterX());
  EXPECT_EQ(back->GetCenterY(), lens->GetCenterY());
  EXPECT_FLOAT_EQ(back->Getk1(), lens->Getk1());
  EXPECT_FLOAT_EQ(back->Getk2(), lens->Getk2());
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  lens->Forward(600.0f, 20.0f, u0, v0);
  back->Forward(600.0f, 20.0f, u1, v1);
  EXPECT_NEAR(u0, u1, 1e-3);
  EXPECT_NEAR(v0, v1, 1e-3);
}

TEST(RadialLensWarp, ReadIgnoresTheVersionAndRefusesOtherCounts)
{
  kvx::testing::LogCapture log;
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  std::string const other = std::string(KVX_TEST_DATA_DIR) + "/LensWarpOtherVersion.txt";
  ASSERT_EQ(lens->Read(other.c_str()), kvx::KVX_SUCCESS);
  EXPECT_FLOAT_EQ(lens->GetCenterX(), 1.1f * 320.0f);
  EXPECT_FLOAT_EQ(lens->GetCenterY(), 0.95f * 240.0f);

  std::string const seven = std::string(KVX_TEST_DATA_DIR) + "/KeystoneSixValues.txt";
  EXPECT_EQ(lens->Read(seven.c_str()), kvx::KVX_FAILURE);
  EXPECT_FLOAT_EQ(lens->GetCenterX(), 1.1f * 320.0f) << "unchanged";
  EXPECT_NE(lens->Read("no such lens file"), kvx::KVX_SUCCESS);
}

TEST(RadialLensWarp, ReadRefusesSizesOutsideIntAndValuesThatAreNotNumbers)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("lens.txt");
  // Width and height come second and third, after the version.
  struct Case
  {
    char const *width;
    char const *height;
    char const *k1;
  } const cases[] = {{"3e9", "480", "0"},     {"640", "-3e9", "0"}, {"1e300", "480", "0"},
                     {"nan", "480", "0"},     {"640", "inf", "0"},  {"640", "480", "nan"},
                     {"2147483648", "1", "0"}};
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    kvx::testing::WriteFile(name, std::string("7\n1.1\n") + c.width + "\n" + c.height + "\n0\n0\n" +
                                      c.k1 + "\n0\n");
    auto lens = BarrelLens();
    EXPECT_EQ(lens->Read(name.c_str()), kvx::KVX_FAILURE) << c.width << " " << c.height;
    double p[6];
    lens->GetParameters(p);
    EXPECT_EQ(p[0], 641) << "unchanged";
    EXPECT_TRUE(log.Contains(name)) << c.width << " " << c.height;
  }
  // Finite doubles beyond float for the centre or k1 (or k2, or k1 over a
  // one-pixel side) would map every point to inf or NaN, or write back NaN.
  for (char const *text :
       {"7\n1.1\n641\n481\n-9e304\n0\n0\n0\n", "7\n1.1\n641\n481\n0\n0\n1e300\n0\n",
        "7\n1.1\n641\n481\n0\n0\n0\n1e300\n", "7\n1.1\n1\n481\n0\n0\n0.1\n0\n",
        "7\n1.1\n7\n1.1\n-0\n-1\n-1\n-1\n"})
  {
    kvx::testing::LogCapture log;
    kvx::testing::WriteFile(name, text);
    auto lens = BarrelLens();
    EXPECT_EQ(lens->Read(name.c_str()), kvx::KVX_FAILURE) << text;
    EXPECT_TRUE(log.Contains("no lens warp in float")) << text;
  }
  // The largest size an int holds still reads (truncated as the parameters say).
  kvx::testing::WriteFile(name, "7\n1.1\n2147483647.5\n-2147483648.5\n0\n0\n0\n0\n");
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  EXPECT_EQ(lens->Read(name.c_str()), kvx::KVX_SUCCESS);
}

TEST(RadialLensWarp, ParametersOfNoSizeLeaveTheSizeUnset)
{
  kvx::testing::LogCapture log;
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const p[6] = {std::nan(""), 1e30, 0, 0, 0, 0};
  lens->SetParameters(p);
  double back[6];
  lens->GetParameters(back);
  EXPECT_EQ(back[0], -1);
  EXPECT_EQ(back[1], -1);
  EXPECT_TRUE(log.Contains("is not a size"));
}

TEST(RadialLensWarp, PrintSelfNamesTheCoefficients)
{
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  lens->SetCenterX(1.5f);
  lens->SetCenterY(2);
  lens->Setk1(3);
  lens->Setk2(4);
  std::ostringstream os;
  lens->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\n"
                      "Center: (1.5,2)\n"
                      "k1 : cubic coefficient :3\n"
                      "k2 : fifth order coefficient :4\n");
}
