#include "kvxKeystoneWarp.h"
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
double const Example[7] = {0, 0, 0, 0, 0, 1000, 1000};

kvx::SmartPointer<kvx::KeystoneWarp> ExampleWarp()
{
  auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
  warp->SetParameters(Example);
  warp->SetCenterX(320);
  warp->SetCenterY(240);
  return warp;
}

// A plane turned and moved in front of the camera.
kvx::SmartPointer<kvx::KeystoneWarp> TiltedWarp()
{
  auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
  double const p[7] = {0.1, -0.2, 0.05, -30, 20, 900, 1200};
  warp->SetParameters(p);
  warp->SetCameraCenterFromCameraSize(640, 480);
  return warp;
}
} // namespace

TEST(KeystoneWarp, NewWarpIsUndefined)
{
  auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
  EXPECT_STREQ(warp->GetClassName(), "KeystoneWarp");
  EXPECT_EQ(kvx::KeystoneWarp::Undefined, -1444.4444580078125);
  double p[7];
  warp->GetParameters(p);
  for (double v : p)
  {
    EXPECT_EQ(v, -1444.4444580078125);
  }
  EXPECT_EQ(warp->GetCenterX(), -1444.4444580078125);
  EXPECT_EQ(warp->IsInitialized(), 0);
  warp->SetParameters(Example);
  EXPECT_EQ(warp->IsInitialized(), 0) << "the centre is still undefined";
  warp->SetCameraCenterFromCameraSize(640, 480);
  EXPECT_EQ(warp->GetCenterX(), 319.5);
  EXPECT_EQ(warp->GetCenterY(), 239.5);
  EXPECT_EQ(warp->IsInitialized(), 1);
}

TEST(KeystoneWarp, WorkedExampleMapsAndInverts)
{
  auto warp = ExampleWarp();
  double u = 0;
  double v = 0;
  warp->Forward(0.0, 0.0, u, v);
  EXPECT_DOUBLE_EQ(u, 320);
  EXPECT_DOUBLE_EQ(v, 240);
  warp->Forward(1.0, 0.0, u, v);
  EXPECT_DOUBLE_EQ(u, 321);
  EXPECT_DOUBLE_EQ(v, 240);

  double x = -1;
  double y = -1;
  EXPECT_EQ(warp->Invert(321.0, 240.0, x, y), kvx::KVX_SUCCESS);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 0);
  x = y = -1;
  EXPECT_EQ(warp->InvertB(321.0, 240.0, x, y), kvx::KVX_SUCCESS);
  EXPECT_DOUBLE_EQ(x, 1);
  EXPECT_DOUBLE_EQ(y, 0);

  kvx::Vector2 out;
  warp->Forward(kvx::Vector2(1, 0), out);
  EXPECT_FLOAT_EQ(out.Getx(), 321);
  EXPECT_FLOAT_EQ(out.Gety(), 240);
  kvx::Vector2 back;
  EXPECT_EQ(warp->Invert(out, back), kvx::KVX_SUCCESS);
  EXPECT_FLOAT_EQ(back.Getx(), 1);
  EXPECT_NEAR(back.Gety(), 0, 1e-6);
}

TEST(KeystoneWarp, BothInversionsUndoForwardOnATiltedPlane)
{
  auto warp = TiltedWarp();
  std::mt19937 random(7);
  std::uniform_real_distribution<double> coordinate(-200, 200);
  for (int k = 0; k < 100; ++k)
  {
    double const x = coordinate(random);
    double const y = coordinate(random);
    double u = 0;
    double v = 0;
    warp->Forward(x, y, u, v);
    double xa = 0;
    double ya = 0;
    double xb = 0;
    double yb = 0;
    ASSERT_EQ(warp->Invert(u, v, xa, ya), kvx::KVX_SUCCESS);
    ASSERT_EQ(warp->InvertB(u, v, xb, yb), kvx::KVX_SUCCESS);
    EXPECT_NEAR(xa, x, 1e-8);
    EXPECT_NEAR(ya, y, 1e-8);
    EXPECT_NEAR(xb, x, 1e-8);
    EXPECT_NEAR(yb, y, 1e-8);
    // The 3-D form agrees on the plane z = 0.
    double u3 = 0;
    double v3 = 0;
    warp->ThreeDForward(x, y, 0.0, u3, v3);
    EXPECT_NEAR(u3, u, 1e-9);
    EXPECT_NEAR(v3, v, 1e-9);
  }
}

TEST(KeystoneWarp, RinvTIsTheTranslationInPlaneCoordinates)
{
  auto warp = TiltedWarp();
  // The camera centre in plane coordinates is -R^T t; the ray through the
  // image centre starts there.
  double rx = 0;
  double ry = 0;
  double rz = 0;
  warp->GetRinvT(rx, ry, rz);
  double X = 0;
  double Y = 0;
  double Z = 0;
  warp->GetRinvCamera(warp->GetCenterX(), warp->GetCenterY(), X, Y, Z);
  // R^T (0, 0, 1) has unit length for a rotation.
  EXPECT_NEAR(X * X + Y * Y + Z * Z, 1.0, 1e-12);
  double const t[3] = {-30, 20, 900};
  EXPECT_NEAR(rx * rx + ry * ry + rz * rz, t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1e-6);
}

TEST(KeystoneWarp, ThreeDForwardSkipsPointsBehindTheCamera)
{
  auto warp = ExampleWarp();
  double u = 7;
  double v = 8;
  warp->ThreeDForward(0.0, 0.0, -2000.0, u, v);
  EXPECT_EQ(u, 7);
  EXPECT_EQ(v, 8);
  warp->ThreeDForward(0.0, 0.0, -1000.0, u, v);
  EXPECT_EQ(u, 7) << "a point in the camera's plane has no image";
  warp->ThreeDForward(2.0, 0.0, 1000.0, u, v);
  EXPECT_DOUBLE_EQ(u, 321);
}

TEST(KeystoneWarp, InvertReportsARayParallelToThePlane)
{
  // Turned so that the optical axis lies in the plane (R22 = 0 exactly): the
  // ray through the image centre never meets it.
  auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
  double const p[7] = {0.5, 0.5, 0, 0, 0, 1000, 1000};
  warp->SetParameters(p);
  warp->SetCenterX(0);
  warp->SetCenterY(0);
  double x = 5;
  double y = 6;
  EXPECT_EQ(warp->Invert(0.0, 0.0, x, y), kvx::KVX_FAILURE);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(warp->InvertB(0.0, 0.0, x, y), kvx::KVX_FAILURE);
  EXPECT_EQ(x, 5);
}

TEST(KeystoneWarp, UpdatePartialRotationMatrixWritesTwoColumns)
{
  double m[3][3] = {{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
  double const q[3] = {0, 0, std::sqrt(0.5)}; // a quarter turn about z
  kvx::KeystoneWarp::UpdatePartialRotationMatrix(q, m);
  EXPECT_NEAR(m[0][0], 0, 1e-12);
  EXPECT_NEAR(m[0][1], -1, 1e-12);
  EXPECT_NEAR(m[1][0], 1, 1e-12);
  EXPECT_NEAR(m[1][1], 0, 1e-12);
  EXPECT_NEAR(m[2][0], 0, 1e-12);
  EXPECT_EQ(m[0][2], 9);
  EXPECT_EQ(m[1][2], 9);
  EXPECT_EQ(m[2][2], 9);
}

TEST(KeystoneWarp, FileRoundTripKeepsSevenFloatsAndNoCentre)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("keystone.txt");
  auto warp = TiltedWarp();
  ASSERT_EQ(warp->Write(name.c_str()), kvx::KVX_SUCCESS);
  EXPECT_EQ(kvx::testing::ReadFile(name), "7\n0.1\n-0.2\n0.050000001\n-30\n20\n900\n1200\n");

  auto back = kvx::MakeNew<kvx::KeystoneWarp>();
  ASSERT_EQ(back->Read(name.c_str()), kvx::KVX_SUCCESS);
  double p[7];
  back->GetParameters(p);
  double const expected[7] = {0.1, -0.2, 0.05, -30, 20, 900, 1200};
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_EQ(p[i], static_cast<double>(static_cast<float>(expected[i]))) << i;
  }
  EXPECT_EQ(back->GetCenterX(), kvx::KeystoneWarp::Undefined);
  EXPECT_EQ(back->IsInitialized(), 0);
}

TEST(KeystoneWarp, ReadOfAListOfSixValuesChangesNothing)
{
  kvx::testing::LogCapture log;
  auto warp = ExampleWarp();
  std::string const name = std::string(KVX_TEST_DATA_DIR) + "/KeystoneSixValues.txt";
  EXPECT_EQ(warp->Read(name.c_str()), kvx::KVX_FAILURE);
  double p[7];
  warp->GetParameters(p);
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_EQ(p[i], Example[i]);
  }
  EXPECT_NE(warp->Read("no such keystone file"), kvx::KVX_SUCCESS);
}

TEST(KeystoneWarp, ReadRefusesValuesThatAreNotNumbersAndKeepsTheWarp)
{
  kvx::testing::ScratchDir dir;
  for (char const *value : {"nan", "inf", "-inf", "1e39"})
  {
    kvx::testing::LogCapture log;
    std::string const name = dir.File("keystone.txt");
    kvx::testing::WriteFile(name, std::string("7\n0\n0\n0\n0\n0\n1000\n") + value + "\n");
    auto warp = ExampleWarp();
    EXPECT_EQ(warp->Read(name.c_str()), kvx::KVX_FAILURE) << value;
    double p[7];
    warp->GetParameters(p);
    EXPECT_EQ(p[6], Example[6]) << value;
    EXPECT_TRUE(log.Contains(name)) << value;
  }
}

TEST(KeystoneWarp, PrintSelfListsTheModelBeforeTheObjectLines)
{
  auto warp = ExampleWarp();
  std::ostringstream os;
  warp->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Quaternion: 0 0 0\n"
                      "Translation: 0 0 1000\n"
                      "Focal_Length: 1000\n"
                      "Center: 320 240\n"
                      "Rotation Matrix: \n"
                      "1 0 0\n"
                      "0 1 0\n"
                      "0 0 1\n"
                      "Cached for Inverting Trans: 0 0 1000\n"
                      "Reference Count: 1\n");
}
