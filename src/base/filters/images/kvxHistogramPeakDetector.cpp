#include "kvxHistogramPeakDetector.h"

#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>

namespace kvx
{
namespace
{
// A steep step keeps less than this share of the bin before it.
constexpr float SteepRatio = 0.8f;

int Bin(Histogram<int> const *h, int i)
{
  return h->GetBinNum(i);
}

// Smooths in place (1-2-1, integers) and reports the result, one line a bin.
void SmoothAndReport(Histogram<int> *h)
{
  h->Smooth();
  std::ostringstream text;
  text << " smooth \n ";
  float const width = float(h->GetBinSize());
  for (int i = 0; i < h->GetNumBins(); ++i)
  {
    text << "Bin " << (float(i) + 0.5f) * width << " : " << Bin(h, i) << "\n";
  }
  kvxMessageMacro(<< text.str());
}

bool Usable(Histogram<int> const *h)
{
  return h && h->GetHistogramArray() && h->GetHistogramArray()->GetDataPointer() &&
         h->GetNumBins() > 0 && int(h->GetHistogramArray()->GetNumElements()) >= h->GetNumBins();
}
} // namespace

int HistogramPeakDetector::FindDoublePeakThreshold(Histogram<int> *histogram, int &error,
                                                   int const &lowerBins, int const &useValley,
                                                   int &halfBrightWidth)
{
  error = 0;
  halfBrightWidth = 0;
  if (!Usable(histogram))
  {
    kvxErrorMacro(<< "No histogram to search");
    error = KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND;
    return 0;
  }
  SmoothAndReport(histogram);
  int const n = histogram->GetNumBins();
  int const width = histogram->GetBinSize();

  // The valley: g is the last bin of the first unbroken run of steep steps
  // down; the first step after it that does not go down ends the low peak.
  int g = -1;
  int valley = -1;
  for (int j = 1; j < n; ++j)
  {
    int const cur = Bin(histogram, j);
    int const prev = Bin(histogram, j - 1);
    if (cur < prev)
    {
      if (float(cur) / float(prev) < SteepRatio)
      {
        if (g < 0 || g == j - 1)
        {
          g = j;
        }
      }
    }
    else if (g >= 0)
    {
      valley = j - 1;
      break;
    }
  }
  if (valley < 0)
  {
    kvxWarningMacro(<< "Did not find top to background peak");
    if (useValley)
    {
      int const start = g < 0 ? 0 : g;
      halfBrightWidth = (n - start - 1) * width / 2;
      return start * width;
    }
    error = KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND;
    return 0;
  }

  int bottom = 0;
  if (!FindHighIntensityPeak(histogram, bottom, SteepRatio))
  {
    kvxWarningMacro(<< "Did not find bottom to bright peak");
    bottom = valley;
  }
  if (bottom < valley - 5)
  {
    // The two peaks overlap.
    return 0;
  }
  kvxMessageMacro(<< "low, high_low thresh " << valley << " " << bottom);

  // Spread of the high peak: the standard deviation of the bin index,
  // weighted by the counts, from its bottom up.
  double s0 = 0.0;
  double s1 = 0.0;
  double s2 = 0.0;
  for (int i = bottom; i < n; ++i)
  {
    int64_t const c = Bin(histogram, i);
    s0 += double(c);
    s1 += double(c * i);
    s2 += double(c * i * i);
  }
  double spread = 0.0;
  if (s0 > 1.0)
  {
    double const variance = (s2 - double(float(s1 * s1)) / s0) / (s0 - 1.0);
    // Rounding can leave a tiny negative variance for a one-bin peak.
    spread = variance > 0.0 ? double(width) * std::sqrt(variance) : 0.0;
  }
  int const cap = (n - bottom) * width / 2;
  halfBrightWidth = int(std::min(spread, double(INT_MAX)));
  kvxMessageMacro(<< "HalfBrightWidth: " << halfBrightWidth << " "
                  << float(halfBrightWidth) / float(width));
  if (halfBrightWidth > cap)
  {
    halfBrightWidth = cap;
  }
  kvxMessageMacro(<< "HalfBrightWidth: " << halfBrightWidth);

  if (useValley)
  {
    return valley * width;
  }
  if (lowerBins < 2)
  {
    return (bottom - lowerBins) * width;
  }
  return int((bottom + valley - 2 * lowerBins) * 0.5 * width);
}

int HistogramPeakDetector::FindHighIntensityPeak(Histogram<int> const *histogram, int &bottom,
                                                 float const &ratio)
{
  int const n = histogram->GetNumBins();
  float r = ratio;
  for (;;)
  {
    bottom = n - 1;
    bool steep = false;
    for (int k = n - 2; k >= 0; --k)
    {
      int const cur = Bin(histogram, k);
      int const low = Bin(histogram, bottom);
      if (cur < low)
      {
        if (float(cur) / float(low) < r && low > 3)
        {
          steep = true;
        }
        bottom = k;
      }
      else if (steep)
      {
        return 1;
      }
      else
      {
        bottom = k;
      }
    }
    if (steep)
    {
      bottom = 0;
      return 0;
    }
    if (!(r < 0.98f))
    {
      return 0;
    }
    r = std::sqrt(r);
  }
}

int HistogramPeakDetector::FindMostConservativeLowPeakThreshold(Histogram<int> *histogram,
                                                                int &error, float const &flatness)
{
  error = 0;
  if (!Usable(histogram))
  {
    kvxErrorMacro(<< "No histogram to search");
    error = KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND;
    return 0;
  }
  SmoothAndReport(histogram);
  int const n = histogram->GetNumBins();
  float const q = 1.0f - flatness;
  int e = 0;
  bool steep = false;
  for (int j = 1; j < n; ++j)
  {
    int const cur = Bin(histogram, j);
    int const ref = Bin(histogram, e);
    if (cur >= ref)
    {
      if (steep)
      {
        return e * histogram->GetBinSize();
      }
      e = j;
    }
    else
    {
      float const r = float(cur) / float(ref);
      if (steep && r > q)
      {
        return e * histogram->GetBinSize();
      }
      if (r < SteepRatio)
      {
        steep = true;
      }
      e = j;
    }
  }
  kvxWarningMacro(<< "Did not find top to background peak");
  error = KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND;
  return 0;
}
} // namespace kvx
