#include "kvxCameraToScreenTransform.h"

#include "kvxRadialLensWarp.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

using kvx::CameraToScreenTransform;
using Gray = kvx::Data2D<unsigned char, 1>;
using Mask = kvx::RunLengthEncodedImage<unsigned char>;

TEST(CameraToScreenTransform, TransformTypesArePlainIntegers)
{
  EXPECT_EQ(CameraToScreenTransform::TransUnknown, 0);
  EXPECT_EQ(CameraToScreenTransform::TransSetCameraSpaceCorners, 1);
  EXPECT_EQ(CameraToScreenTransform::TransKeystoneRPTVCorners, 5);
  EXPECT_EQ(CameraToScreenTransform::TransUseRatio, 7);
  EXPECT_EQ(CameraToScreenTransform::TransSetCameraSpaceControlPoints, 9);
  EXPECT_EQ(CameraToScreenTransform::TransUseProjectorToMatch, 10);
  EXPECT_EQ(static_cast<CameraToScreenTransform::TransformType>(8),
            CameraToScreenTransform::TransSetInputSpaceControlPoints);
}

TEST(CameraToScreenTransform, CornersOfALitQuadrilateral)
{
  // A lit quadrilateral with corners (10, 5), (30, 8), (6, 25), (33, 28).
  auto gray = kvx::MakeNew<Gray>();
  gray->SetWidth(40);
  gray->SetHeight(32);
  ASSERT_EQ(gray->Allocate(), 0);
  gray->Zero();
  kvx::Vector2 const c[4] = {kvx::Vector2(10, 5), kvx::Vector2(30, 8), kvx::Vector2(6, 25),
                             kvx::Vector2(33, 28)};
  kvx::OrderedQuadrilateral const quad(c);
  kvx::Rectangle outer;
  kvx::Rectangle inner;
  kvx::Vector2 normals[4];
  quad.GetValuesForTestingInsidedness(outer, inner, normals);
  for (int y = 0; y < 32; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      if (quad.IsInside(outer, inner, normals, kvx::Vector2(float(x), float(y)), 0.01f))
      {
        *gray->GetPixel(x, y) = 255;
      }
    }
  }
  auto bright = kvx::SmartPointer<Mask>::Take(new Mask);
  ASSERT_EQ(bright->Compress(*gray), 0);

  kvx::OrderedQuadrilateral corners;
  CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(bright, corners, nullptr);
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_NEAR(corners.GetPoint(i).Getx(), c[i].Getx(), 1.01f) << i;
    EXPECT_NEAR(corners.GetPoint(i).Gety(), c[i].Gety(), 1.01f) << i;
  }

  // With a lens warp each corner is the warp's undistortion of the fitted one.
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const parameters[6] = {40, 32, 0.1, -0.05, 0.2, 0.05};
  lens->SetParameters(parameters);
  kvx::OrderedQuadrilateral undistorted;
  CameraToScreenTransform::GetCameraSpaceCornersFromCornersOfImage(bright, undistorted, lens);
  for (int i = 0; i < 4; ++i)
  {
    kvx::Vector2 expected;
    lens->Invert(corners.GetPoint(i), expected);
    EXPECT_TRUE(undistorted.GetPoint(i) == expected) << i;
    EXPECT_FALSE(undistorted.GetPoint(i) == corners.GetPoint(i)) << i;
  }
}
