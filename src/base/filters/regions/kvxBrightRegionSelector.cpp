#include "kvxBrightRegionSelector.h"

#include "kvxCountedHistogram.h"
#include "kvxDilateImage.h"
#include "kvxErrorHelper.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxFilledRegionPainter.h"
#include "kvxGetRoughWidthHeight.h"
#include "kvxHistogramPeakDetector.h"
#include "kvxImageMaskHelpers.h"
#include "kvxSmartPointer.h"
#include "kvxSobelImage.h"

#include <array>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

namespace kvx
{
namespace
{
using Mask = Data2D<unsigned char, 1>;
using Picture = Data2D<unsigned char, 3>;

// width / height in single precision; a zero height is infinitely skewed.
float Skew(int a, int b)
{
  return b == 0 ? (a == 0 ? 0.0f : INFINITY) : float(a) / float(b);
}

// The region grown from the seed through the zero pixels of the edge image
// inside the mask: a zero pixel spreads to its four neighbours, an edge
// pixel joins but does not spread. 1 on the region, 0 elsewhere.
void GrowFromSeed(Mask const &mask, Mask const &edges, int seedX, int seedY, Mask &region)
{
  int const width = mask.GetWidth();
  int const height = mask.GetHeight();
  unsigned char const *m = mask.GetDataPointer();
  unsigned char const *e = edges.GetDataPointer();
  unsigned char *r = region.GetDataPointer();
  mask::Fill(region, 0);
  int64_t const seed = int64_t(seedY) * width + seedX;
  r[seed] = 1;
  std::vector<int64_t> stack;
  if (e[seed] == 0)
  {
    stack.push_back(seed);
  }
  while (!stack.empty())
  {
    int64_t const p = stack.back();
    stack.pop_back();
    int const y = int(p / width);
    int const x = int(p - int64_t(y) * width);
    int64_t const next[4] = {x > 0 ? p - 1 : -1, x + 1 < width ? p + 1 : -1, y > 0 ? p - width : -1,
                             y + 1 < height ? p + width : -1};
    for (int64_t q : next)
    {
      if (q >= 0 && r[q] == 0 && m[q] != 0)
      {
        r[q] = 1;
        if (e[q] == 0)
        {
          stack.push_back(q);
        }
      }
    }
  }
}
} // namespace

BrightRegionSelector *BrightRegionSelector::New()
{
  return new (std::nothrow) BrightRegionSelector;
}

BrightRegionSelector::BrightRegionSelector() : m_BrightFilter(Filter::New()) {}

BrightRegionSelector::~BrightRegionSelector()
{
  ReleaseCountedObject(m_BrightFilter);
}

int BrightRegionSelector::Update()
{
  if (!m_BrightFilter)
  {
    kvxErrorMacro(<< "No bright-region filter");
    return KVX_INVALID_PARAMETERS;
  }
  m_BrightFilter->SetInitialHighThreshold(m_InitialHighThreshold);
  m_BrightFilter->SetHighThresholdStepMultiplier(m_HighThresholdStepMultiplier);
  m_BrightFilter->SetMinimumBrightRegionSize(m_MinimumBrightRegionSize);
  // The chosen region is painted here, measured from its runs on the way;
  // without the leakage stop its gaps are closed on the way too. Mask and
  // size are those of painting, measuring and closing the gaps one after
  // the other.
  bool const painted = m_BrightFilter->GetPaintOutput();
  m_BrightFilter->SetPaintOutput(false);
  int const found = m_BrightFilter->Update();
  m_BrightFilter->SetPaintOutput(painted);
  if (found)
  {
    kvxErrorMacro(<< "Failed to find bright region, err: " << found);
    return found;
  }
  Mask *mask = m_BrightFilter->GetOutput();
  int const maxGap = m_BrightFilter->GetMaxSizeImperfectionTofix();
  bool const chosen = m_BrightFilter->HasChosenRegion();
  // The leakage stop goes between the measure and the gap closing.
  bool const closed = chosen && !m_StopLightLeakage;
  bool touches = false;
  if (chosen)
  {
    std::vector<int> rows;
    std::vector<int> columns;
    Filter const *filter = m_BrightFilter;
    FilledRegionPainter::Paint(
        [filter](int y, std::vector<int> &runs) { filter->ChosenRowRuns(y, runs); },
        mask->GetDataPointer(), mask->GetWidth(), mask->GetHeight(), Filter::RegionValue, 0,
        closed ? maxGap : 0, rows, m_SeperateWidthHeightCalculation ? &columns : nullptr, &touches);
    GetRoughWidthHeight::GetWidthHeightFromRuns(std::move(rows), std::move(columns), m_BrightX,
                                                m_BrightY, m_SeperateWidthHeightCalculation);
  }
  else
  {
    GetRoughWidthHeight::GetWidthHeight(mask, m_BrightX, m_BrightY,
                                        m_SeperateWidthHeightCalculation);
  }
  kvxMessageMacro(<< "Bright: Width Height" << m_BrightX << " " << m_BrightY);
  if (int const err = CheckSize(m_BrightX, m_BrightY))
  {
    if (closed)
    {
      // A rejected mask is left unclosed, as the filter paints it.
      m_BrightFilter->PaintOutput();
    }
    return err;
  }

  if (!closed)
  {
    if (m_StopLightLeakage)
    {
      // Its failures leave the mask as it was and are not reported.
      StopLeakage();
    }
    auto fill = MakeNew<FillInHolesInPlace<Mask>>();
    fill->SetImage(mask);
    fill->SetMaxImperfectionSize(maxGap);
    fill->Update();
  }

  if (m_CheckForRegionTouchesEdgeOfImage)
  {
    return closed ? BorderError(touches) : CheckBrightRegionTouchesEdgeOfRegion();
  }
  return 0;
}

int BrightRegionSelector::CheckSize(int width, int height) const
{
  char text[ErrorHelper::CustomErrorMessageSize];
  if (width < m_MinRegionSizeX || height < m_MinRegionSizeY)
  {
    std::snprintf(text, sizeof(text),
                  "The region found seems to use a very small using roughly %d by %d pixels in "
                  "the camera. Please check to see if  the camera is seeing a bright object "
                  "other than the projector.",
                  width, height);
    return ErrorHelper::ErrorWithCustomMessage(KVX_COULD_NOT_FIND_BRIGHT_REGION, text);
  }
  if (m_MaxSkew < Skew(width, height) || m_MaxSkew < Skew(height, width))
  {
    std::snprintf(text, sizeof(text),
                  "The region found seems to be very skewed, using roughly %d by %d pixels in "
                  "the camera. Please check to see if  the camera is seeing a bright object "
                  "other than the projector.",
                  width, height);
    return ErrorHelper::ErrorWithCustomMessage(KVX_BRIGHT_REGION_RATIO_TOO_BIG, text);
  }
  return 0;
}

int BrightRegionSelector::CheckBrightRegionTouchesEdgeOfRegion()
{
  return BorderError(GetRoughWidthHeight::CheckBrightRegion(m_BrightFilter->GetOutput()) != 0);
}

int BrightRegionSelector::BorderError(bool touches) const
{
  if (!touches)
  {
    return 0;
  }
  kvxErrorMacro(<< "Bright Region touches side of camera");
  char text[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(text, sizeof(text), "Please move the camera. Projector %d is not entirely in view.",
                m_ProjectorNumForErrorMessages + 1);
  return ErrorHelper::ErrorWithCustomMessage(KVX_BRIGHT_REGION_EXTENDS_PAST_CAMERA, text);
}

int BrightRegionSelector::StopLeakage()
{
  Mask *mask = m_BrightFilter->GetOutput();
  Picture *picture = m_BrightFilter->GetInput();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!mask::GetNonZeroBoundingBox(*mask, x0, y0, x1, y1))
  {
    return KVX_REGION_NOT_FOUND_IN_IMAGE;
  }

  // E: the colour edges within 10 pixels of the region.
  auto sobel = MakeNew<SobelImage<Picture, Mask>>();
  sobel->SetInput(picture);
  if (int const err = sobel->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  sobel->SetBox(x0 - 10, y0 - 10, x1 + 10, y1 + 10);
  sobel->Update();
  Mask *edges = sobel->GetOutput();
  auto near = MakeNew<DilateImage<Mask, Mask>>();
  near->SetInput(mask);
  if (int const err = near->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  near->SetMode(1);
  near->SetDilateNumber(10);
  near->Update();
  mask::SetWhereZero(*near->GetOutput(), *edges, (unsigned char)0);

  // Weak edges go: below the end of the histogram's low peak.
  std::array<uint32_t, 256> counts{};
  unsigned char const *e = edges->GetDataPointer();
  int64_t const n = mask::PixelCount(*edges);
  for (int64_t i = 0; i < n; ++i)
  {
    ++counts[e[i]];
  }
  int const maxEdge = mask::GetMaxValue(*edges);
  auto histogram = MakeNew<detail::CountedHistogram>();
  histogram->Fill(counts.data(), counts.size(), maxEdge + 1, 1);
  int error = 0;
  int const low =
      HistogramPeakDetector::FindMostConservativeLowPeakThreshold(histogram.Get(), error, 0.5f);
  kvxMessageMacro(<< "Low Thresh" << low);
  if (error)
  {
    return error;
  }
  mask::ReplaceBelow(*edges, low, (unsigned char)0);

  // Small pieces of edge (10 pixels or fewer) go too.
  using Pieces = ImageConnectivity<Mask, PixelCompare<unsigned char, 1>>;
  auto pieces = MakeNew<Pieces>();
  pieces->SetInput(edges);
  if (int const err = pieces->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  MonochromeImage<unsigned short> *labels = pieces->GetOutput();
  mask::Zero(*labels);
  mask::SetWhereZero(*edges, *labels, Pieces::ExcludedLabel);
  pieces->SetThreshold(INT_MAX);
  pieces->SetInitialize(false);
  pieces->Update();
  if (Stack<ConnectedRegion> const *regions = pieces->GetRegions())
  {
    for (int i = 0; i < regions->GetNumElements(); ++i)
    {
      ConnectedRegion const &r = (*regions)[i];
      if (r.NumPixels <= 10)
      {
        kvxMessageMacro(<< "Erasing region size" << r.NumPixels);
        pieces->EraseRegion(r, 2, 1000u);
      }
    }
  }
  mask::ReplaceValue(*labels, Pieces::ExcludedLabel, (unsigned short)0);
  mask::SetWhereZero(*labels, *edges, (unsigned char)0);

  // Grow from the region's centre through the edge-free pixels.
  int seedX = 0;
  int seedY = 0;
  if (int const err = mask->FindRegionCenter(seedX, seedY, 3))
  {
    return err;
  }
  auto grown = MakeNew<Mask>();
  grown->SetWidth(mask->GetWidth());
  grown->SetHeight(mask->GetHeight());
  if (int const err = grown->Allocate())
  {
    return err;
  }
  GrowFromSeed(*mask, *edges, seedX, seedY, *grown);
  auto ring = MakeNew<DilateImage<Mask, Mask>>();
  ring->SetInput(grown.Get());
  if (int const err = ring->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  ring->SetMode(1);
  ring->SetDilateNumber(2);
  ring->Update();

  // The mask keeps the grown region and the edge pixels next to it.
  unsigned char *m = mask->GetDataPointer();
  unsigned char const *g = ring->GetOutput()->GetDataPointer();
  for (int64_t i = 0; i < n; ++i)
  {
    if (g[i] == 0 || (g[i] > 1 && e[i] == 0))
    {
      m[i] = 0;
    }
  }
  return 0;
}

void BrightRegionSelector::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "HighThreshold: Initial:" << m_InitialHighThreshold << "\n";
  os << indent << "HighThresholdStepMultiplier:" << m_HighThresholdStepMultiplier << "\n";
}
} // namespace kvx
