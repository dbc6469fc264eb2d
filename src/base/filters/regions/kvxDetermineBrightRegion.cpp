#include "kvxDetermineBrightRegion.h"

#include "kvxClassInitializer.h"
#include "kvxCountedHistogram.h"
#include "kvxErrorHelper.h"
#include "kvxHistogramPeakDetector.h"
#include "kvxLargePages.h"
#include "kvxParallelFor.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
constexpr int NumBins = 20;
constexpr unsigned short Excluded = 65535;

// work(from, to) over consecutive pieces of [0, n) on several threads; the
// pieces start at multiples of 16 pixels and write nothing in common.
template <class Work> void OverPieces(int64_t n, Work const &work)
{
  int64_t const pieces = std::clamp<int64_t>(n >> 18, 1, 16);
  ParallelFor(size_t(pieces),
              [&](size_t k)
              {
                int64_t const from = std::min(n, (n * int64_t(k) / pieces) & ~int64_t(15));
                int64_t const to =
                    k + 1 == size_t(pieces) ? n : (n * int64_t(k + 1) / pieces) & ~int64_t(15);
                if (to > from)
                {
                  work(from, to);
                }
              });
}

// trunc(value) as an unsigned 32-bit threshold, with the out-of-range ends
// pinned so that the conversion is always defined.
uint32_t ToUnsigned(float value)
{
  if (!(value >= 0.0f))
  {
    return 0;
  }
  if (value >= 4294967296.0f)
  {
    return UINT32_MAX;
  }
  return uint32_t(value);
}
} // namespace

template <class TInput> DetermineBrightRegion<TInput>::~DetermineBrightRegion()
{
  ReleaseCountedObject(m_CompressedOutput);
  ReleaseCountedObject(m_Labelling);
}

template <class TInput> int DetermineBrightRegion<TInput>::Update()
{
  TInput *picture = this->m_Input;
  Data2D<unsigned char, 1> *mask = this->m_Output;
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  int64_t const n = int64_t(width) * int64_t(height);
  m_NotFound = 0;
  m_ChosenLabel = -1;
  if (mask->GetWidth() != width || mask->GetHeight() != height ||
      (n > 0 && (!picture->GetDataPointer() || !mask->GetDataPointer() ||
                 uint64_t(n) * 3 > picture->GetNumElements())))
  {
    kvxErrorMacro(<< "Mask of " << mask->GetWidth() << " x " << mask->GetHeight()
                  << " does not match the picture of " << width << " x " << height);
    return KVX_INVALID_PARAMETERS;
  }
  unsigned char const *pixels = picture->GetDataPointer();

  // The label image of the colour labelling.
  if (!m_Labelling)
  {
    m_Labelling = Labelling::New();
    if (!m_Labelling)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
  }
  m_Labelling->SetInput(picture);
  MonochromeImage<unsigned short> *labels = m_Labelling->GetOutput();
  if (labels->GetWidth() != width || labels->GetHeight() != height || !labels->GetDataPointer())
  {
    if (int const err = m_Labelling->SetOutputImageSizeToInputImageSize())
    {
      return err;
    }
  }
  unsigned short *__restrict l = labels->GetDataPointer();
  // Fresh label and mask images are mapped in large pages.
  detail::AdviseLargePages(l, size_t(n) * sizeof(unsigned short));
  detail::AdviseLargePages(mask->GetDataPointer(), size_t(n));

  // Pass 1: the maxima and the four binned histograms.
  m_Counts.Count(pixels, {{0, n}});
  int maxima[3];
  for (int c = 0; c < 3; ++c)
  {
    maxima[c] = m_Counts.ChannelMaximum(c);
  }
  int const maxIntensity = m_Counts.SumMaximum();
  kvxMessageMacro(<< "Max Colors: " << maxima[0] << " " << maxima[1] << " " << maxima[2]);
  kvxMessageMacro(<< "MaxIntensity " << maxIntensity);

  // Darkness: white needs every channel to reach the limit, one colour one.
  float fraction = 0.6f;
  ClassInitializer::Get("MinimumFractionalBrightness", fraction, 0.6f, 0.0f, 1.0f);
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  int const limit = int(fraction * 255.0f);
  int reaching = 0;
  for (int c = 0; c < 3; ++c)
  {
    reaching += maxima[c] >= limit ? 1 : 0;
  }
  if (m_ColorChannelShown == -1 ? reaching < 3 : reaching < 1)
  {
    kvxErrorMacro(<< "Color Channels too dark: " << maxima[0] << " " << maxima[1] << " "
                  << maxima[2]);
    char text[ErrorHelper::CustomErrorMessageSize];
    char const *standard = GetErrorCodeText(KVX_COLOR_CHANNELS_TOO_DARK);
    std::snprintf(text, sizeof(text),
                  "Found Maximum Colors of (%d,%d,%d) with a highest possible value of %d. %s",
                  maxima[0], maxima[1], maxima[2], 255, standard ? standard : "");
    return ErrorHelper::ErrorWithCustomMessage(KVX_COLOR_CHANNELS_TOO_DARK, text);
  }

  // The brightness threshold between the dark and the lit peak.
  auto brightness = MakeNew<detail::CountedHistogram>();
  brightness->FillBins(m_Counts.SumBins(), NumBins, m_Counts.SumBinSize());
  int error = 0;
  int halfWidth = 0;
  int const lowThresh = HistogramPeakDetector::FindDoublePeakThreshold(
      brightness.Get(), error, 2, m_VeryConservativeLowThresh, halfWidth);
  if (error)
  {
    return error;
  }
  for (int c = 0; c < 3; ++c)
  {
    auto channel = MakeNew<detail::CountedHistogram>();
    channel->FillBins(m_Counts.ChannelBins(c), NumBins, m_Counts.ChannelBinSize(c));
    int channelError = 0;
    int channelHalf = 0;
    HistogramPeakDetector::FindDoublePeakThreshold(channel.Get(), channelError, 2,
                                                   m_VeryConservativeLowThresh, channelHalf);
    if (channelError && m_ColorChannelShown == -1)
    {
      return channelError;
    }
  }
  // The channels only have to show a background peak; no pixel is excluded
  // by its colour.
  int const colorThresh[3] = {0, 0, 0};
  kvxMessageMacro(<< " LowIntensityThresh " << lowThresh);
  kvxMessageMacro(<< " IntensityBrightnessHalfWidth " << halfWidth);
  kvxMessageMacro(<< " ColorThresh " << colorThresh[0] << " " << colorThresh[1] << " "
                  << colorThresh[2]);
  if (halfWidth == 0)
  {
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_COULD_NOT_FIND_BRIGHT_REGION,
        "The image taken does not seem to have a region whose colors differ enough from the "
        "background to be distinguishable. Please examine the camera gain and or the ambient "
        "lighting conditions.");
  }

  // The dark pixels are excluded: by colour in a pass of their own, else
  // by the labelling itself, which then writes the label image only once.
  bool const byColor =
      m_DoLowThresholdByColor && (colorThresh[0] > 0 || colorThresh[1] > 0 || colorThresh[2] > 0);
  if (byColor)
  {
    OverPieces(n,
               [&](int64_t from, int64_t to)
               {
                 unsigned char const *__restrict p = pixels + 3 * from;
                 for (int64_t i = from; i < to; ++i, p += 3)
                 {
                   bool const dark = int(p[0]) + int(p[1]) + int(p[2]) < lowThresh;
                   bool const darker =
                       p[0] < colorThresh[0] && p[1] < colorThresh[1] && p[2] < colorThresh[2];
                   l[i] = (dark || darker) ? Excluded : 0;
                 }
               });
  }
  m_Labelling->SetInitialize(!byColor);
  m_Labelling->SetIntensityFloor(byColor ? 0 : lowThresh);
  // Only keeping every region reads the labels pixel by pixel.
  m_Labelling->SetWriteLabels(m_RegionSetting == -1);
  float const limitRoot = m_ConnectivityFactor * float(halfWidth);
  float const colourLimit = limitRoot * limitRoot;
  m_Labelling->SetThreshold(colourLimit >= float(INT_MAX) ? INT_MAX : int(colourLimit));
  // A labelling failure is not reported: the regions found so far are used
  // in the order found.
  int const labelled = m_Labelling->Update();
  Stack<ConnectedRegion> *regions = m_Labelling->GetRegions();
  if (labelled == 0 && regions)
  {
    // Smallest first; a stable sort keeps regions of equal size in label
    // order, so the choice below never depends on the sort.
    regions->Sort([](ConnectedRegion const *a, ConnectedRegion const *b)
                  { return a->NumPixels > b->NumPixels ? 1 : -1; });
  }

  int const count = regions ? regions->GetNumElements() : 0;
  if (m_RegionSetting == -1)
  {
    return KeepEveryRegion(regions, count, l, n, mask->GetDataPointer());
  }

  // The choice: the largest region brighter than T, T lowered per attempt.
  // T is computed in 64 bits and used as an unsigned 32-bit value; the
  // conversion is modular (defined), so a negative fraction gives a huge T
  // that no region reaches.
  float const product = m_InitialHighThreshold * float(maxIntensity);
  int64_t const wide = !(product == product) ? 0
                       : product >= 9.2e18f  ? INT64_MAX
                       : product <= -9.2e18f ? INT64_MIN
                                             : int64_t(product);
  uint32_t threshold = uint32_t(wide);
  int chosen = -1;
  for (int attempt = 0; attempt < 10 && chosen < 0; ++attempt)
  {
    for (int i = count - 1; i >= 0; --i)
    {
      ConnectedRegion const &r = (*regions)[i];
      if (r.AverageIntensity > threshold && int64_t(r.NumPixels) >= m_MinimumBrightRegionSize)
      {
        chosen = i;
        break;
      }
    }
    threshold = std::max<uint32_t>(ToUnsigned(float(threshold) * m_HighThresholdStepMultiplier), 5);
    kvxMessageMacro(<< "High Threshold after multiply " << threshold);
  }
  if (chosen < 0)
  {
    kvxErrorMacro(<< "Did not find the bright region!");
    m_NotFound = 1;
    return KVX_COULD_NOT_FIND_BRIGHT_REGION;
  }

  // The chosen region becomes the mask.
  ConnectedRegion const &region = (*regions)[chosen];
  m_ChosenLabel = region.Label;
  if (m_PaintOutput)
  {
    PaintOutput();
  }
  m_AverageIntensity = region.AverageIntensity;
  return 0;
}

template <class TInput> void DetermineBrightRegion<TInput>::PaintOutput()
{
  if (m_ChosenLabel >= 0 && m_Labelling && this->m_Output)
  {
    m_Labelling->FillRegion((unsigned short)m_ChosenLabel, this->m_Output->GetDataPointer(),
                            (unsigned char)RegionValue, (unsigned char)0);
  }
}

template <class TInput>
void DetermineBrightRegion<TInput>::ChosenRowRuns(int y, std::vector<int> &runs) const
{
  if (m_ChosenLabel >= 0 && m_Labelling)
  {
    m_Labelling->RegionRowRuns((unsigned short)m_ChosenLabel, y, runs);
  }
}

template <class TInput>
int DetermineBrightRegion<TInput>::KeepEveryRegion(Stack<ConnectedRegion> *regions,
                                                   int const &count, unsigned short const *labels,
                                                   int64_t const &n, unsigned char *out)
{
  uint64_t largest = 0;
  for (int i = 0; i < count; ++i)
  {
    largest = std::max<uint64_t>(largest, (*regions)[i].NumPixels);
  }
  double const relative = m_RelativeSize > 0.0f ? double(m_RelativeSize) * double(largest) : 0.0;
  std::vector<unsigned char> keep(size_t(USHRT_MAX) + 1, 0);
  uint64_t kept = 0;
  double weighted = 0.0;
  for (int i = 0; i < count; ++i)
  {
    ConnectedRegion const &r = (*regions)[i];
    if (int64_t(r.NumPixels) >= m_MinimumBrightRegionSize && double(r.NumPixels) >= relative &&
        r.Label != Excluded)
    {
      keep[r.Label] = RegionValue;
      kept += uint64_t(r.NumPixels);
      weighted += double(r.AverageIntensity) * double(r.NumPixels);
    }
  }
  if (kept == 0)
  {
    kvxErrorAtLineMacro(371, << "Did not find any bright regions!");
    m_NotFound = 1;
    return KVX_COULD_NOT_FIND_BRIGHT_REGION;
  }
  OverPieces(n,
             [&](int64_t from, int64_t to)
             {
               for (int64_t i = from; i < to; ++i)
               {
                 out[i] = keep[labels[i]];
               }
             });
  m_AverageIntensity = unsigned(weighted / double(kept));
  return 0;
}

template <class TInput>
void DetermineBrightRegion<TInput>::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "AverageIntensity: " << m_AverageIntensity << "\n";
  os << indent << "DoLowThresholdByColor: " << m_DoLowThresholdByColor << "\n";
  os << indent << "VeryConservativeLowThresh: " << m_VeryConservativeLowThresh << "\n";
  os << indent << "MaxSizeImperfectionTofix:" << m_MaxSizeImperfectionTofix << "\n";
}

template <class TInput>
int DetermineBrightRegion<TInput>::FindHistogramThresholds(
    TInput const *picture, RunLengthEncodedImage<unsigned char> const *mask, int const &useValley,
    int const &onlyLowThreshold, int const &colorChannel, HistogramThresholds &out)
{
  out = HistogramThresholds();
  if (!picture)
  {
    kvxErrorMacro(<< "No picture for the histogram");
    return KVX_INVALID_PARAMETERS;
  }
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  uint64_t const n = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  if (n > 0 && (!picture->GetDataPointer() || n * 3 > picture->GetNumElements()))
  {
    kvxErrorMacro(<< "Picture of " << width << " x " << height << " holds no pixels");
    return KVX_INVALID_PARAMETERS;
  }
  if (mask &&
      (mask->GetWidth() != width || mask->GetHeight() != height || mask->GetNumElements() != n))
  {
    kvxErrorMacro(<< "Mask of " << mask->GetWidth() << " x " << mask->GetHeight()
                  << " does not match the picture of " << width << " x " << height);
    return KVX_INVALID_PARAMETERS;
  }

  // One pass over the pixels inside the mask: the maxima and the four
  // binned histograms.
  detail::BinnedColorCounts counter;
  unsigned char const *pixels = picture->GetDataPointer();
  std::vector<std::pair<int64_t, int64_t>> inside;
  if (!mask)
  {
    inside.push_back({0, int64_t(n)});
  }
  else
  {
    uint32_t const *lengths = mask->GetRunLengths();
    unsigned char const *values = mask->GetRunValues();
    uint64_t at = 0;
    for (uint32_t r = 0; r < mask->GetNumRuns() && at < n; ++r)
    {
      uint64_t const end = std::min<uint64_t>(at + lengths[r], n);
      if (values[r])
      {
        inside.push_back({int64_t(at), int64_t(end)});
      }
      at = end;
    }
  }
  counter.Count(pixels, inside);
  for (int c = 0; c < 3; ++c)
  {
    out.MaxColors[c] = counter.ChannelMaximum(c);
  }
  out.MaxIntensity = counter.SumMaximum();
  kvxMessageMacro(<< "Max Colors: " << out.MaxColors[0] << " " << out.MaxColors[1] << " "
                  << out.MaxColors[2]);
  kvxMessageMacro(<< "MaxIntensity " << out.MaxIntensity);

  float fraction = 0.6f;
  ClassInitializer::Get("MinimumFractionalBrightness", fraction, 0.6f, 0.0f, 1.0f);
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  int const limit = int(fraction * 255.0f);
  int reaching = 0;
  for (int c = 0; c < 3; ++c)
  {
    reaching += out.MaxColors[c] >= limit ? 1 : 0;
  }
  if (colorChannel == -1 ? reaching < 3 : reaching < 1)
  {
    kvxErrorMacro(<< "Color Channels too dark: " << out.MaxColors[0] << " " << out.MaxColors[1]
                  << " " << out.MaxColors[2]);
    char text[ErrorHelper::CustomErrorMessageSize];
    char const *standard = GetErrorCodeText(KVX_COLOR_CHANNELS_TOO_DARK);
    std::snprintf(text, sizeof(text),
                  "Found Maximum Colors of (%d,%d,%d) with a highest possible value of %d. %s",
                  out.MaxColors[0], out.MaxColors[1], out.MaxColors[2], 255,
                  standard ? standard : "");
    return ErrorHelper::ErrorWithCustomMessage(KVX_COLOR_CHANNELS_TOO_DARK, text);
  }

  auto brightness = MakeNew<detail::CountedHistogram>();
  brightness->FillBins(counter.SumBins(), NumBins, counter.SumBinSize());
  int error = 0;
  out.LowIntensityThreshold = HistogramPeakDetector::FindDoublePeakThreshold(
      brightness.Get(), error, 2, useValley, out.IntensityHalfWidth);
  if (error)
  {
    return error;
  }
  if (!onlyLowThreshold)
  {
    for (int c = 0; c < 3; ++c)
    {
      auto channel = MakeNew<detail::CountedHistogram>();
      channel->FillBins(counter.ChannelBins(c), NumBins, counter.ChannelBinSize(c));
      int channelError = 0;
      int channelHalf = 0;
      HistogramPeakDetector::FindDoublePeakThreshold(channel.Get(), channelError, 2, useValley,
                                                     channelHalf);
      if (channelError && colorChannel == -1)
      {
        return channelError;
      }
    }
  }
  kvxMessageMacro(<< " LowIntensityThresh " << out.LowIntensityThreshold);
  kvxMessageMacro(<< " IntensityBrightnessHalfWidth " << out.IntensityHalfWidth);
  kvxMessageMacro(<< " ColorThresh " << out.ColorThresholds[0] << " " << out.ColorThresholds[1]
                  << " " << out.ColorThresholds[2]);
  return 0;
}

template class DetermineBrightRegion<Data2D<unsigned char, 3>>;
} // namespace kvx
