#include "kvxBackCameraTransform.h"

#include "kvxRadialLensWarp.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

using kvx::BackCameraTransform;
using kvx::MakeNew;
using kvx::SmartPointer;

namespace
{
TEST(BackCameraTransform, ScalesAboutTheLensCentreAndFillsOutside)
{
  auto t = SmartPointer<BackCameraTransform>::Take(BackCameraTransform::New());
  kvx::Data2D<unsigned char, 3> *in = t->GetInput();
  in->SetWidth(8);
  in->SetHeight(4);
  ASSERT_EQ(in->Allocate(), 0);
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 8; ++x)
    {
      unsigned char *p = in->GetPixel(x, y);
      p[0] = static_cast<unsigned char>(10 * x);
      p[1] = static_cast<unsigned char>(10 * y);
      p[2] = 7;
    }
  }
  ASSERT_EQ(t->SetOutputImageSize(8, 4), 0);
  EXPECT_EQ(t->Update(), kvx::KVX_INVALID_PARAMETERS);

  auto lens = MakeNew<kvx::RadialLensWarp>();
  lens->SetCenterX(0);
  lens->SetCenterY(0);
  lens->Setk1(0);
  lens->Setk2(0);
  t->SetRadialWarp(lens.Get());
  t->SetScaleFactor(2.0f);
  ASSERT_EQ(t->Update(), 0);
  kvx::Data2D<unsigned char, 3> *out = t->GetOutput();
  // Output (1, 1) takes input (2, 2); (3, 1) the midpoint of nothing: (6, 2).
  EXPECT_EQ(out->GetPixel(1, 1)[0], 20);
  EXPECT_EQ(out->GetPixel(1, 1)[1], 20);
  EXPECT_EQ(out->GetPixel(3, 1)[0], 60);
  // (4, 0) looks at (8, 0), past the last column.
  EXPECT_EQ(out->GetPixel(4, 0)[2], 0);

  t->SetScaleFactor(1.5f);
  ASSERT_EQ(t->Update(), 0);
  // Output (1, 0) takes input (1.5, 0): halfway between 10 and 20.
  EXPECT_EQ(out->GetPixel(1, 0)[0], 15);
}
} // namespace
