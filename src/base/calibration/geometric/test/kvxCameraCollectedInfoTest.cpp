#include "kvxCameraCollectedInfo.h"

#include "kvxImageContainer.h"
#include "kvxMultiplyColorImageByFloatImage.h"
#include "kvxNormalizeImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using kvx::CameraCollectedInfo;
using Colour = kvx::Data2D<unsigned char, 3>;
using Gray = kvx::Data2D<unsigned char, 1>;
using Factors = kvx::Data2D<float, 1>;
using Mask = kvx::RunLengthEncodedImage<unsigned char>;

// The colour balance normalises 16-bit pictures with the same filter.
template class kvx::NormalizeImage<Colour, Factors>;
template class kvx::NormalizeImage<kvx::Data2D<unsigned short, 3>, Factors>;
template void kvx::MultiplyColorImageByFloatImage(kvx::Data2D<unsigned short, 3> *, Factors const *,
                                                  int const &, int const &);

namespace
{
template <class T> kvx::SmartPointer<T> Picture(int w, int h)
{
  auto p = kvx::MakeNew<T>();
  p->SetWidth(w);
  p->SetHeight(h);
  EXPECT_EQ(p->Allocate(), 0);
  p->Zero();
  return p;
}

// A rectangle [x0, x1) x [y0, y1) of 255 in a w x h mask, run-length encoded.
kvx::SmartPointer<Mask> BrightRectangle(int w, int h, int x0, int y0, int x1, int y1)
{
  auto gray = Picture<Gray>(w, h);
  unsigned char const on = 255;
  gray->FillRectangle(&on, x0, y0, x1, y1);
  auto mask = kvx::SmartPointer<Mask>::Take(new Mask);
  EXPECT_EQ(mask->Compress(*gray), 0);
  return mask;
}

// The smoothing of one row or column, written out directly.
std::vector<int> Smoothed(std::vector<int> const &v)
{
  std::vector<int> out(v.size());
  size_t const n = v.size();
  for (size_t i = 0; i < n; ++i)
  {
    float s;
    if (n == 1)
    {
      out[i] = v[i];
      continue;
    }
    if (i == 0)
    {
      s = float(2 * v[0] + v[1]) * 0.33333334f;
    }
    else if (i == n - 1)
    {
      s = float(v[i - 1] + 2 * v[i]) * 0.33333334f;
    }
    else
    {
      s = float(v[i - 1] + 2 * v[i] + v[i + 1]) * 0.25f;
    }
    out[i] = int(std::floor(s + 0.5f));
  }
  return out;
}
} // namespace

TEST(CameraCollectedInfo, StartsUnsetAndKnowsCollectedSpots)
{
  kvx::DataArray<CameraCollectedInfo> *infos = kvx::DataArray<CameraCollectedInfo>::New();
  infos->SetNumElements(2);
  ASSERT_EQ(infos->Allocate(), 0);
  CameraCollectedInfo &info = (*infos)[1];
  EXPECT_EQ(info.GetBrightAverageIntensity(), -1);
  EXPECT_EQ(info.GetExpectedSpotSizeX(), -1);
  EXPECT_EQ(info.GetBrightImageY(), -1);
  EXPECT_EQ(info.GetNormalizeX0(), -1);
  EXPECT_FALSE(info.IsCollected());
  EXPECT_FALSE(info.AreKnownCentralSpotsCollected());

  info.AllocateKnownCentralSpotsIfNecessary(3, 2);
  ASSERT_NE(info.GetKnownCentralSpots(), nullptr);
  EXPECT_FALSE(info.AreKnownCentralSpotsCollected()); // (-5, -5)
  info.GetKnownCentralSpots()[0] = kvx::Vector2(-5, 0);
  EXPECT_TRUE(info.AreKnownCentralSpotsCollected());
  kvx::Vector2 *spots = info.GetKnownCentralSpots();
  info.AllocateKnownCentralSpotsIfNecessary(3, 2);
  EXPECT_EQ(info.GetKnownCentralSpots(), spots);

  info.IfNecessaryAllocateExtendedCentralSpots(6);
  ASSERT_NE(info.GetExtendedCentralSpots(), nullptr);
  EXPECT_TRUE((*info.GetExtendedCentralSpots())[5] == kvx::Vector2());
  info.CleanUpFromCentralExtension();
  EXPECT_EQ(info.GetKnownCentralSpots(), nullptr);
  EXPECT_EQ(info.GetExtendedCentralSpots(), nullptr);

  info.IfNecessaryAllocateMeasurementAndConfidences(4);
  ASSERT_NE(info.GetGridMeasurements(), nullptr);
  kvx::DataArray<float> *confidences = info.GetMeasurementConfidences();
  ASSERT_NE(confidences, nullptr);
  info.IfNecessaryAllocateMeasurementAndConfidences(9);
  EXPECT_EQ(info.GetMeasurementConfidences(), confidences);
  EXPECT_EQ(info.GetGridMeasurements()->GetNumElements(), 4u);

  auto bright = BrightRectangle(4, 4, 1, 1, 3, 3);
  info.SetCompressedBrightImage(bright);
  EXPECT_TRUE(info.IsCollected());
  EXPECT_TRUE(info.IsBrightImageSet());
  // The array's destructor releases what each record holds.
  infos->Release();
  EXPECT_EQ(bright->GetReferenceCount(), 1);
}

TEST(MultiplyColorImageByFloatImage, RoundsAndClamps)
{
  struct Case
  {
    unsigned char value;
    float factor;
    unsigned char expected;
  };
  Case const cases[] = {{200, 1.5f, 255}, {101, 0.5f, 51}, {100, 0.5f, 50},
                        {255, 1.0f, 255}, {7, 0.0f, 0},    {9, -2.0f, 0}};
  for (Case const &c : cases)
  {
    auto picture = Picture<Colour>(1, 1);
    std::fill_n(picture->GetDataPointer(), 3, c.value);
    auto factors = Picture<Factors>(1, 1);
    factors->Fill(c.factor);
    kvx::MultiplyColorImageByFloatImage(picture.Get(), factors.Get());
    EXPECT_EQ(int(picture->GetDataPointer()[1]), int(c.expected))
        << int(c.value) << " x " << c.factor;
  }
}

TEST(NormalizeImage, TargetModes)
{
  struct Case
  {
    int mode;
    double target;
  };
  // Intensities 30 inside the mask and 300 outside it (masked to black).
  Case const cases[] = {{0, 30.0}, {1, 30.0}, {2, 127.0}, {5, 0.0}};
  for (Case const &c : cases)
  {
    auto picture = Picture<Colour>(4, 1);
    std::fill_n(picture->GetDataPointer(), 12, 10);
    std::fill_n(picture->GetDataPointer() + 9, 3, 100);
    auto mask = BrightRectangle(4, 1, 0, 0, 3, 1);
    using Filter = kvx::NormalizeImage<Colour, Factors>;
    auto filter = kvx::SmartPointer<Filter>::Take(Filter::New());
    filter->SetInput(picture);
    ASSERT_EQ(filter->SetOutputImageSizeToInputImageSize(), 0);
    filter->GetOutput()->Fill(-1.0f);
    filter->SetClearOutput(0);
    filter->SetTargetMode(c.mode);
    ASSERT_EQ(filter->SetMaskFromRunLengthEncodedImage(mask), 0);
    EXPECT_EQ(filter->GetTarget(), c.target) << c.mode;
    float const *out = filter->GetOutput()->GetDataPointer();
    EXPECT_FLOAT_EQ(out[0], float(c.target / 30.0));
    // Black pixels keep what the output held.
    EXPECT_EQ(out[3], -1.0f);
  }
}

TEST(NormalizeImage, RefusesAMaskOfAnotherSize)
{
  using Filter = kvx::NormalizeImage<Colour, Factors>;
  auto filter = kvx::SmartPointer<Filter>::Take(Filter::New());
  filter->SetInput(Picture<Colour>(4, 3));
  ASSERT_EQ(filter->SetOutputImageSizeToInputImageSize(), 0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(filter->SetMaskFromRunLengthEncodedImage(BrightRectangle(3, 3, 0, 0, 2, 2)),
            kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(filter->SetMaskFromRunLengthEncodedImage(nullptr), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}

TEST(CameraCollectedInfo, FormNormalizationImageSmoothsMasksAndLogs)
{
  int const w = 9;
  int const h = 7;
  // A solid-colour picture with varying values, lit everywhere, and a
  // bright region [2, 7) x [1, 5) with one black pixel inside.
  auto picture = Picture<Colour>(w, h);
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *p = picture->GetPixel(x, y);
      p[0] = static_cast<unsigned char>(40 + 13 * x + 7 * y);
      p[1] = static_cast<unsigned char>(90 + 3 * ((x * y) % 5));
      p[2] = static_cast<unsigned char>(200 - 11 * y + x);
    }
  }
  // A black block inside the region: its centre stays black when smoothed.
  for (int y = 1; y <= 3; ++y)
  {
    std::fill_n(picture->GetPixel(3, y), 9, 0);
  }
  auto expected = kvx::MakeNew<Colour>();
  ASSERT_EQ(expected->DeepCopy(*picture), 0);
  int const x0 = 2, y0 = 1, x1 = 7, y1 = 5;
  for (int c = 0; c < 3; ++c)
  {
    for (int y = y0; y < y1; ++y)
    {
      std::vector<int> row;
      for (int x = x0; x < x1; ++x)
      {
        row.push_back(expected->GetPixel(x, y)[c]);
      }
      row = Smoothed(row);
      for (int x = x0; x < x1; ++x)
      {
        expected->GetPixel(x, y)[c] = static_cast<unsigned char>(row[x - x0]);
      }
    }
    for (int x = x0; x < x1; ++x)
    {
      std::vector<int> column;
      for (int y = y0; y < y1; ++y)
      {
        column.push_back(expected->GetPixel(x, y)[c]);
      }
      column = Smoothed(column);
      for (int y = y0; y < y1; ++y)
      {
        expected->GetPixel(x, y)[c] = static_cast<unsigned char>(column[y - y0]);
      }
    }
  }
  auto gray = Picture<Gray>(w, h);
  unsigned char const on = 1;
  gray->FillRectangle(&on, x0, y0, x1, y1);
  *gray->GetPixel(6, 4) = 0; // the mask's own hole: black afterwards
  auto bright = kvx::SmartPointer<Mask>::Take(new Mask);
  ASSERT_EQ(bright->Compress(*gray), 0);
  int largest = 0;
  for (int y = 0; y < h; ++y)
  {
    for (int x = 0; x < w; ++x)
    {
      unsigned char *p = expected->GetPixel(x, y);
      if (*gray->GetPixel(x, y) == 0)
      {
        std::fill_n(p, 3, 0);
      }
      largest = std::max(largest, p[0] + p[1] + p[2]);
    }
  }

  auto container = kvx::MakeNew<kvx::ImageContainer>();
  container->SetImageData(picture.Get());
  CameraCollectedInfo info;
  info.SetBrightAverageIntensity(77);
  info.SetCompressedBrightImage(bright);
  kvx::testing::LogCapture log;
  info.FormNormalizationImage(container);

  EXPECT_TRUE(std::equal(expected->GetDataPointer(), expected->GetDataPointer() + w * h * 3,
                         picture->GetDataPointer()));
  EXPECT_EQ(info.GetNormalizeX0(), x0);
  EXPECT_EQ(info.GetNormalizeY0(), y0);
  EXPECT_EQ(info.GetNormalizeX1(), x1);
  EXPECT_EQ(info.GetNormalizeY1(), y1);
  Factors const *factors = info.GetNormalizeImage();
  ASSERT_NE(factors, nullptr);
  ASSERT_EQ(factors->GetWidth(), x1 - x0);
  ASSERT_EQ(factors->GetHeight(), y1 - y0);
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      unsigned char const *p = expected->GetPixel(x, y);
      int const intensity = p[0] + p[1] + p[2];
      float const f = *factors->GetPixel(x - x0, y - y0);
      EXPECT_EQ(f, intensity ? float(double(largest) / intensity) : 0.0f) << x << " " << y;
    }
  }
  EXPECT_EQ(*factors->GetPixel(4 - x0, 2 - y0), 0.0f);
  EXPECT_EQ(*factors->GetPixel(6 - x0, 4 - y0), 0.0f);
  EXPECT_EQ(info.GetBrightAverageIntensity(), 77);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxCameraCollectedInfo, 60: Did not update "
                                "BrightAverageIntensity, seems to be OK. Would have been " +
                                std::to_string(largest)),
            1);

  // A picture of the same camera: normalised in the box, black outside it,
  // black where the factor is 0.
  auto shot = Picture<Colour>(w, h);
  std::fill_n(shot->GetDataPointer(), w * h * 3, 100);
  info.InPlaceNormalizeImage(shot);
  EXPECT_EQ(shot->GetPixel(0, 0)[0], 0);
  EXPECT_EQ(shot->GetPixel(7, 2)[1], 0);
  EXPECT_EQ(shot->GetPixel(6, 4)[2], 0);
  EXPECT_EQ(shot->GetPixel(4, 2)[0], 0);
  float const f = *factors->GetPixel(0, 0);
  EXPECT_EQ(shot->GetPixel(x0, y0)[0],
            100.0f * f > 255.0f ? 255 : int(std::floor(100.0f * f + 0.5f)));
}

TEST(CameraCollectedInfo, PrintSelf)
{
  CameraCollectedInfo info;
  std::ostringstream os;
  info.PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "BrightImage:  NULL\nNormalizeImage:  NULL\nExtendedCentralSpots:  NULL\n"
                      "m_KnownCentralSpots:  NULL\nBrightAverageIntensity-1");
}

TEST(NormalizeImage, AOnePixelWideBoxIsSmoothedOnlyAlongItsLength)
{
  // The mask is the column x = 1 of a 3 x 3 picture: no smoothing along
  // the rows, the (2, 1) / 3 and (1, 2) / 3 ends and (1, 2, 1) / 4 down it.
  auto picture = Picture<Colour>(3, 3);
  int const column[3] = {30, 90, 60};
  for (int y = 0; y < 3; ++y)
  {
    std::fill_n(picture->GetPixel(0, y), 9, 200);
    std::fill_n(picture->GetPixel(1, y), 3, column[y]);
  }
  using Filter = kvx::NormalizeImage<Colour, Factors>;
  auto filter = kvx::SmartPointer<Filter>::Take(Filter::New());
  EXPECT_EQ(filter->GetClearOutput(), -1);
  EXPECT_EQ(filter->GetTargetMode(), -1);
  EXPECT_EQ(filter->GetTarget(), -1.0);
  filter->SetInput(picture);
  ASSERT_EQ(filter->SetOutputImageSizeToInputImageSize(), 0);
  filter->SetTargetMode(2);
  ASSERT_EQ(filter->SetMaskFromRunLengthEncodedImage(BrightRectangle(3, 3, 1, 0, 2, 3)), 0);
  std::vector<int> const smoothed = Smoothed({30, 90, 60});
  for (int y = 0; y < 3; ++y)
  {
    EXPECT_EQ(picture->GetPixel(1, y)[2], smoothed[y]) << y;
    EXPECT_EQ(picture->GetPixel(0, y)[0], 0) << y; // outside the mask
    EXPECT_EQ(*filter->GetOutput()->GetPixel(1, y), float(127.0 / (3 * smoothed[y])));
  }
  EXPECT_EQ(smoothed, (std::vector<int>{50, 68, 70}));
}
