#include "kvxDilateImage.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
using Mono = kvx::Data2D<unsigned char, 1>;
using Labels = kvx::MonochromeImage<unsigned short>;

template <class TImage> kvx::SmartPointer<TImage> MakeImage(int w, int h)
{
  auto image = kvx::MakeNew<TImage>();
  image->SetWidth(w);
  image->SetHeight(h);
  EXPECT_EQ(image->Allocate(), 0);
  image->Zero();
  return image;
}

// The ring passes written out: pass i gives every 0 neighbour of an i the
// value i + 1, in byte arithmetic.
std::vector<int> ReferenceRings(std::vector<int> const &set, int w, int h, int mode, int number)
{
  std::vector<unsigned char> out(set.size());
  for (size_t i = 0; i < set.size(); ++i)
  {
    out[i] = ((set[i] != 0) == (mode > 0)) ? 1 : 0;
  }
  for (int i = 1; i <= number; ++i)
  {
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        if (out[size_t(y * w + x)] != i)
        {
          continue;
        }
        for (int dy = -1; dy <= 1; ++dy)
        {
          for (int dx = -1; dx <= 1; ++dx)
          {
            int const nx = x + dx, ny = y + dy;
            if (nx >= 0 && ny >= 0 && nx < w && ny < h && out[size_t(ny * w + nx)] == 0)
            {
              out[size_t(ny * w + nx)] = (unsigned char)(i + 1);
            }
          }
        }
      }
    }
  }
  std::vector<int> result(out.begin(), out.end());
  if (mode < 0)
  {
    for (int &v : result)
    {
      v = v == 0 ? 1 : 0;
    }
  }
  return result;
}

template <class TInput> std::vector<int> Dilate(TInput *input, int mode, int number)
{
  auto d = kvx::MakeNew<kvx::DilateImage<TInput, Mono>>();
  d->SetInput(input);
  EXPECT_EQ(d->SetOutputImageSizeToInputImageSize(), 0);
  d->SetMode(mode);
  d->SetDilateNumber(number);
  d->Update();
  Mono const *out = d->GetOutput();
  return std::vector<int>(out->GetDataPointer(), out->GetDataPointer() + out->GetNumElements());
}
} // namespace

TEST(DilateImage, EqualsTheRingPassesForEveryModeAndRadius)
{
  std::mt19937 random(3);
  int const w = 41, h = 29;
  auto image = MakeImage<Mono>(w, h);
  std::vector<int> set(size_t(w) * h);
  for (int i = 0; i < w * h; ++i)
  {
    set[size_t(i)] = random() % 60 == 0 ? int(random() % 200 + 1) : 0;
    image->GetDataPointer()[i] = (unsigned char)set[size_t(i)];
  }
  for (int mode : {1, 0, -1})
  {
    for (int number : {-1, 0, 1, 2, 5, 40})
    {
      EXPECT_EQ(Dilate(image.Get(), mode, number), ReferenceRings(set, w, h, mode, number))
          << "mode " << mode << " number " << number;
    }
  }
}

// Rows are worked 16 (or 32) pixels at a time: widths around and between
// those blocks, sparse and dense start sets, byte and label inputs.
TEST(DilateImage, EqualsTheRingPassesAcrossRowBlocks)
{
  std::mt19937 random(11);
  struct Size
  {
    int w, h, every;
  };
  for (Size const size :
       {Size{1, 9, 5}, Size{2, 3, 3}, Size{15, 4, 20}, Size{16, 5, 30}, Size{17, 6, 2},
        Size{32, 3, 40}, Size{33, 7, 25}, Size{50, 2, 90}, Size{67, 5, 200}, Size{97, 6, 7},
        Size{64, 1, 3}, Size{65, 2, 9}, Size{130, 11, 60}})
  {
    int const w = size.w, h = size.h;
    auto bytes = MakeImage<Mono>(w, h);
    auto labels = MakeImage<Labels>(w, h);
    std::vector<int> set(size_t(w) * h);
    for (int i = 0; i < w * h; ++i)
    {
      set[size_t(i)] = random() % unsigned(size.every) == 0 ? int(random() % 255 + 1) : 0;
      bytes->GetDataPointer()[i] = (unsigned char)set[size_t(i)];
      labels->GetDataPointer()[i] = (unsigned short)(set[size_t(i)] * 257);
    }
    for (int mode : {1, 0, -1})
    {
      for (int number : {0, 1, 2, 3, 4, 5, 20})
      {
        std::vector<int> const want = ReferenceRings(set, w, h, mode, number);
        EXPECT_EQ(Dilate(bytes.Get(), mode, number), want)
            << w << " x " << h << " mode " << mode << " number " << number;
        EXPECT_EQ(Dilate(labels.Get(), mode, number), want)
            << w << " x " << h << " labels, mode " << mode << " number " << number;
      }
    }
  }
}

TEST(DilateImage, RingsStopWhereTheByteValueWouldWrap)
{
  // One set pixel at the left end of a 300-pixel row: ring 255 would be
  // numbered 256, which wraps to 0.
  int const w = 300;
  auto image = MakeImage<Mono>(w, 1);
  image->GetDataPointer()[0] = 1;
  std::vector<int> set(size_t(w), 0);
  set[0] = 1;
  std::vector<int> const got = Dilate(image.Get(), 1, 280);
  EXPECT_EQ(got, ReferenceRings(set, w, 1, 1, 280));
  EXPECT_EQ(got[254], 255);
  EXPECT_EQ(got[255], 0);
}

TEST(DilateImage, LabelImagesGrowTheirNonZeroLabels)
{
  auto labels = MakeImage<Labels>(5, 1);
  labels->GetDataPointer()[2] = 700;
  EXPECT_EQ(Dilate(labels.Get(), 1, 2), (std::vector<int>{3, 2, 1, 2, 3}));
  EXPECT_EQ(Dilate(labels.Get(), -1, 1), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_EQ(Dilate(labels.Get(), 0, 0), (std::vector<int>{1, 1, 0, 1, 1}));
}

TEST(DilateImage, ErosionShrinksTheSetPixels)
{
  auto image = MakeImage<Mono>(7, 1);
  for (int x = 1; x < 7; ++x)
  {
    image->GetDataPointer()[x] = 9;
  }
  EXPECT_EQ(Dilate(image.Get(), -1, 2), (std::vector<int>{0, 0, 0, 1, 1, 1, 1}));
}
