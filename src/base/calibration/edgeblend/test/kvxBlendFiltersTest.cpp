#include "kvxApplyAlphaMask.h"
#include "kvxCompareLocalAverages.h"
#include "kvxFindEdgeBlendMask.h"
#include "kvxMonochromeImage.h"
#include "kvxSmartPointer.h"
#include "kvxSvdFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using Mask = kvx::Data2D<unsigned char, 1>;
using Weights = kvx::MonochromeImage<float>;
using Rgb16 = kvx::Data2D<unsigned short, 3>;
using Rgb8 = kvx::Data2D<unsigned char, 3>;

template <class T> kvx::SmartPointer<T> Picture(int w, int h)
{
  auto p = kvx::MakeNew<T>();
  p->SetWidth(w);
  p->SetHeight(h);
  p->Allocate();
  p->Zero();
  return p;
}

// One row of `width` pixels with the given pixels set, ramped into weights
// that start at -1 everywhere.
std::vector<float> Ramp(int width, std::vector<int> const &set, int gap, int direction)
{
  auto mask = Picture<Mask>(width, 1);
  for (int x : set)
  {
    *mask->GetPixel(x, 0) = 1;
  }
  auto weights = Picture<Weights>(width, 1);
  std::fill_n(weights->GetDataPointer(), width, -1.0f);
  auto f = kvx::MakeNew<kvx::FindEdgeBlendMask<Mask, Weights>>();
  f->SetInput(mask.Get());
  f->SetOutput(weights.Get());
  f->SetMaxGap(gap);
  f->SetDirection(direction);
  EXPECT_EQ(f->Update(), 0);
  return std::vector<float>(weights->GetDataPointer(), weights->GetDataPointer() + width);
}
} // namespace

TEST(FindEdgeBlendMask, AGapShorterThanMaxGapJoinsTheRun)
{
  // 10, 11, 12, three unset, 16, 17: one run from 10 to end 18, n = 7.
  std::vector<float> const w = Ramp(30, {10, 11, 12, 16, 17}, 10, 1);
  EXPECT_FLOAT_EQ(w[10], 0.0f);
  EXPECT_NEAR(w[13], 3.0f / 7.0f, 1e-5);
  EXPECT_FLOAT_EQ(w[17], 1.0f);
  EXPECT_FLOAT_EQ(w[9], -1.0f);
  EXPECT_FLOAT_EQ(w[18], -1.0f);
  // Without the gap allowance the run ends at 13 (n = 2).
  std::vector<float> const short_ = Ramp(30, {10, 11, 12, 16, 17}, 0, 1);
  EXPECT_FLOAT_EQ(short_[10], 0.0f);
  EXPECT_FLOAT_EQ(short_[11], 0.5f);
  EXPECT_FLOAT_EQ(short_[12], 1.0f);
  EXPECT_FLOAT_EQ(short_[16], -1.0f);
}

TEST(FindEdgeBlendMask, RunsThatWriteNothing)
{
  struct Case
  {
    std::vector<int> set;
    int direction;
  };
  // A run touching the right border, a one-pixel run, a row without a run.
  for (Case const &c : {Case{{26, 27, 28, 29}, 0}, Case{{5}, 0}, Case{{}, 1}})
  {
    std::vector<float> const w = Ramp(30, c.set, 10, c.direction);
    for (float v : w)
    {
      EXPECT_FLOAT_EQ(v, -1.0f);
    }
  }
}

TEST(FindEdgeBlendMask, TwoPixelRunFallsFromOneToZero)
{
  std::vector<float> const w = Ramp(10, {3, 4}, 10, 0);
  EXPECT_FLOAT_EQ(w[3], 1.0f);
  EXPECT_FLOAT_EQ(w[4], 0.0f);
  // Only the first run of a row is ramped; another direction writes 0.
  std::vector<float> const other = Ramp(20, {3, 4, 5, 15, 16}, 2, 7);
  EXPECT_FLOAT_EQ(other[3], 0.0f);
  EXPECT_FLOAT_EQ(other[5], 0.0f);
  EXPECT_FLOAT_EQ(other[15], -1.0f);
}

TEST(ApplyAlphaMask, KeepsTheIntegerPartOfEverySampleTimesItsWeight)
{
  auto weights = Picture<Weights>(2, 1);
  weights->GetDataPointer()[0] = 0.5f;
  weights->GetDataPointer()[1] = 0.999f;
  auto picture = Picture<Rgb16>(2, 1);
  std::fill_n(picture->GetDataPointer(), 6, (unsigned short)65535);
  auto f = kvx::MakeNew<kvx::ApplyAlphaMask<Weights, Rgb16>>();
  f->SetInput(weights.Get());
  f->SetOutput(picture.Get());
  ASSERT_EQ(f->Update(), 0);
  EXPECT_EQ(picture->GetPixel(0, 0)[0], 32767);
  EXPECT_EQ(picture->GetPixel(1, 0)[2], 65469);
  auto small = Picture<Rgb16>(1, 1);
  f->SetOutput(small.Get());
  EXPECT_EQ(f->Update(), 149);
}

TEST(CompareLocalAverages, MaskedPixelsStillCountInTheWindow)
{
  // A 24 x 24 picture: the window of 25 about (12, 12) is clipped to all of
  // it, and the mask hides the right half.
  auto a = Picture<Rgb8>(24, 24);
  auto b = Picture<Rgb8>(24, 24);
  std::fill_n(a->GetDataPointer(), 24 * 24 * 3, (unsigned char)200);
  std::fill_n(b->GetDataPointer(), 24 * 24 * 3, (unsigned char)100);
  auto c = kvx::MakeNew<kvx::CompareLocalAverages<Rgb8>>();
  c->SetOutput(a.Get());
  c->SetInput(b.Get());
  c->SetWindowSize(25);
  c->SetPosition(12, 12);
  ASSERT_EQ(c->Update(), 0);
  EXPECT_FLOAT_EQ(c->GetDifference(), 100.0f);
  auto mask = Picture<kvx::MonochromeImage<unsigned char>>(24, 24);
  for (int y = 0; y < 24; ++y)
  {
    for (int x = 0; x < 12; ++x)
    {
      *mask->GetPixel(x, y) = 1;
    }
  }
  c->SetMask(mask.Get());
  ASSERT_EQ(c->Update(), 0);
  EXPECT_FLOAT_EQ(c->GetDifference(), 50.0f);
}

TEST(CompareLocalAverages, WindowIsClippedToThePictureAndTheRectangle)
{
  auto a = Picture<Rgb8>(40, 40);
  auto b = Picture<Rgb8>(40, 40);
  // A marks rows and columns up to 12 with 90, beyond with 0.
  for (int y = 0; y < 40; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      std::fill_n(a->GetPixel(x, y), 3, (unsigned char)(x <= 12 && y <= 12 ? 90 : 0));
    }
  }
  auto c = kvx::MakeNew<kvx::CompareLocalAverages<Rgb8>>();
  c->SetOutput(a.Get());
  c->SetInput(b.Get());
  c->SetWindowSize(25);
  c->SetPosition(0, 0);
  ASSERT_EQ(c->Update(), 0);
  EXPECT_FLOAT_EQ(c->GetDifference(), 90.0f);
  c->SetRectangle(kvx::Rectangle(2.9f, 0.0f, 5.5f, 12.0f));
  ASSERT_EQ(c->Update(), 0);
  EXPECT_FLOAT_EQ(c->GetDifference(), 90.0f);
  // A window wholly outside the rectangle compares nothing.
  c->SetPosition(39, 39);
  ASSERT_EQ(c->Update(), 0);
  EXPECT_FLOAT_EQ(c->GetDifference(), 0.0f);
  auto other = Picture<Rgb8>(3, 3);
  c->SetInput(other.Get());
  EXPECT_EQ(c->Update(), 149);
}

TEST(SvdFit, FitsAPolynomialAndToleratesTooFewSamples)
{
  auto basis = [](double x, double *f)
  {
    f[0] = 1.0;
    f[1] = x;
    f[2] = x * x;
  };
  std::vector<double> x = {0, 1, 2, 3, 4};
  std::vector<double> y;
  for (double v : x)
  {
    y.push_back(1.0 - 2.0 * v + 0.5 * v * v);
  }
  std::vector<double> const sigma(x.size(), 1.0);
  std::vector<double> a;
  double chi = -1.0;
  ASSERT_EQ(kvx::SvdFit(x, y, sigma, 3, basis, a, chi), 0);
  EXPECT_NEAR(a[0], 1.0, 1e-9);
  EXPECT_NEAR(a[1], -2.0, 1e-9);
  EXPECT_NEAR(a[2], 0.5, 1e-9);
  EXPECT_NEAR(chi, 0.0, 1e-12);
  // Two samples for three coefficients: the undetermined direction gets no
  // weight and the samples are still met.
  std::vector<double> const two = {1, 2};
  std::vector<double> const values = {3, 5};
  ASSERT_EQ(kvx::SvdFit(two, values, {1, 1}, 3, basis, a, chi), 0);
  for (size_t k = 0; k < two.size(); ++k)
  {
    double f[3];
    basis(two[k], f);
    EXPECT_NEAR(a[0] * f[0] + a[1] * f[1] + a[2] * f[2], values[k], 1e-9);
  }
  EXPECT_EQ(kvx::SvdFit(two, values, {1}, 3, basis, a, chi), 1);
}
