#include "kvxRegionSelector.h"

#include "kvxLogBatch.h"
#include "kvxLogText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kvx
{
namespace
{
// trunc(v) as an unsigned threshold, the out-of-range ends pinned so that
// the conversion is defined.
unsigned Truncated(double v)
{
  if (!(v >= 0.0))
  {
    return 0u;
  }
  if (v >= 4294967295.0)
  {
    return UINT_MAX;
  }
  return unsigned(v);
}

bool Fits(ConnectedRegion const &r, unsigned brightLow, unsigned sizeLow, unsigned sizeHigh)
{
  return r.AverageIntensity >= brightLow && r.NumPixels >= sizeLow && r.NumPixels <= sizeHigh;
}

bool SameRegion(ConnectedRegion const &a, ConnectedRegion const &b)
{
  return a.Label == b.Label && a.NumPixels == b.NumPixels &&
         a.AverageIntensity == b.AverageIntensity && a.Center[0] == b.Center[0] &&
         a.Center[1] == b.Center[1];
}

// "index brightness size x,y"
void ReportRegion(std::string_view pre, int index, ConnectedRegion const &r, std::string_view post)
{
  LogText("Message:", __FILE__, __LINE__)
      << pre << index << " " << r.AverageIntensity << " " << r.NumPixels << " " << r.Center[0]
      << "," << r.Center[1] << post;
}
} // namespace

Stack<ConnectedRegion> *RegionSelector::Select(Stack<ConnectedRegion> *regions)
{
  LogBatch batch; // a line per region looked at
  auto *result = new Stack<ConnectedRegion>(std::max(m_ExpectedNumber, 1));
  if (!regions)
  {
    kvxErrorMacro(<< "No regions to select from");
    return result;
  }
  // Stable: regions of equal size keep the order they came in, so the
  // selection never depends on the sort.
  // (on precomputed keys, in the order of the record sort by NumPixels)
  SortRegionsByPixelCount(*regions);
  Stack<ConnectedRegion> const &sorted = *regions;
  int const n = sorted.GetNumElements();

  unsigned brightLow = Truncated(double(float(m_ExpectedBrightness) * m_BrightnessLowThresh));
  unsigned sizeLow = Truncated(double(float(m_ExpectedSize) * m_SizeLowThresh));
  unsigned sizeHigh = Truncated(double(float(m_ExpectedSize) * m_SizeHighThresh));
  unsigned const step = Truncated(double(sizeHigh - sizeLow) * 0.1);
  unsigned highEnd = sizeHigh - step;

  // The first walk, smallest first; the upper size limit follows a grid of
  // spots larger than expected, a tenth of the first range at a time.
  for (int i = 0; i < n; ++i)
  {
    ConnectedRegion const &r = sorted[i];
    if (Fits(r, brightLow, sizeLow, sizeHigh))
    {
      result->Push(r);
      ReportRegion("", i, r, " selected ");
      if (r.NumPixels > highEnd && result->GetNumElements() < m_ExpectedNumber)
      {
        sizeHigh += step;
        highEnd += step;
        kvxMessageMacro(<< "New High Threshold is" << sizeHigh);
        kvxMessageMacro(<< "New High End of Range is" << highEnd);
      }
    }
    else if (r.NumPixels >= sizeLow / 10)
    {
      ReportRegion("region bigger than sizethresh/10:", i, r, "");
    }
  }

  if (result->GetNumElements() < 5 && n > 0)
  {
    ConnectedRegion const &largest = sorted[n - 1];
    if (sizeLow > largest.NumPixels)
    {
      sizeLow = Truncated(std::floor(largest.NumPixels * 0.95));
    }
    if (largest.AverageIntensity < brightLow && largest.NumPixels < sizeHigh)
    {
      brightLow = Truncated(largest.AverageIntensity * 0.95);
    }
    if (!result->IsEmpty())
    {
      ConnectedRegion const smallest = (*result)[0];
      sizeLow = Truncated(std::floor(smallest.NumPixels * 0.8));
      if (m_TryReallyHardToGetAllSpots)
      {
        TryReallyHardToGetAllSpots(sorted, smallest, result->GetNumElements(), sizeLow);
      }
    }
    sizeLow = std::max(sizeLow, 1u);
    brightLow = std::max(brightLow, 1u);
  }

  // Loosening passes: the count is looked at only before the first; a pass
  // that moved brightLow is always followed by another. brightLow only
  // falls (to its floor of a tenth of the expected brightness), so the
  // passes end.
  if (result->GetNumElements() < m_ExpectedNumber && brightLow != 0)
  {
    unsigned before = 0;
    do
    {
      before = brightLow;
      Retry(sorted, *result, sizeLow, sizeHigh, brightLow);
    } while (brightLow != before);
  }
  return result;
}

void RegionSelector::Retry(Stack<ConnectedRegion> const &sorted, Stack<ConnectedRegion> &result,
                           unsigned sizeLow, unsigned const &sizeHigh, unsigned &brightLow)
{
  kvxMessageMacro(<< "Retry");
  kvxMessageMacro(<< "Brightness Thresh: " << brightLow);
  result.Clear();
  int added = 0;
  auto report = [&]()
  {
    if (added < 30)
    {
      ReportLastFewSpots(result, added);
    }
    else
    {
      kvxMessageMacro(<< "Added " << added << " Spots");
    }
    added = 0;
  };
  float const floorFactor = float(m_ExpectedBrightness) * 0.1f;
  for (int i = sorted.GetNumElements() - 1; i >= 0; --i)
  {
    ConnectedRegion const &r = sorted[i];
    if (!Fits(r, brightLow, sizeLow, sizeHigh))
    {
      if (added > 0)
      {
        report();
      }
      continue;
    }
    result.Push(r);
    ++added;
    if (r.NumPixels < sizeLow * 1.2 && result.GetNumElements() < m_ExpectedNumber)
    {
      sizeLow = std::max(Truncated(double(float(sizeLow) * 0.8f)), 3u);
      report();
      kvxMessageMacro(<< "New Low Threshold is" << sizeLow);
    }
    if (r.AverageIntensity < brightLow * 1.2 && result.GetNumElements() < m_ExpectedNumber)
    {
      brightLow = Truncated(double(float(brightLow) * 0.8f));
      if (float(brightLow) < floorFactor)
      {
        brightLow = Truncated(double(floorFactor));
      }
      report();
      kvxMessageMacro(<< "New Bright Low Threshold is" << brightLow);
    }
  }
}

void RegionSelector::TryReallyHardToGetAllSpots(Stack<ConnectedRegion> const &sorted,
                                                ConnectedRegion const &smallest,
                                                int const &numSelected, unsigned &sizeLow)
{
  int index = sorted.GetNumElements();
  for (int i = 0; i < sorted.GetNumElements(); ++i)
  {
    if (SameRegion(sorted[i], smallest))
    {
      index = i;
      break;
    }
  }
  int const k = index + numSelected - m_ExpectedNumber;
  if (k < 0 || k >= sorted.GetNumElements())
  {
    return;
  }
  if (k == 0)
  {
    if (sorted[0].NumPixels > smallest.NumPixels * 0.25)
    {
      sizeLow = sorted[0].NumPixels;
    }
    return;
  }
  unsigned const b = sorted[k].NumPixels;
  unsigned const c = sorted[k - 1].NumPixels;
  if (double(b) > 2.0 * double(c) || b > smallest.NumPixels * 0.5)
  {
    sizeLow = b;
  }
}

void RegionSelector::ReportLastFewSpots(Stack<ConnectedRegion> const &result, int const &n)
{
  int const count = result.GetNumElements();
  for (int j = std::min(n, count); j >= 1; --j)
  {
    ReportRegion("", count - j, result[count - j], " selected ");
  }
}

void RegionSelector::DepictRegions(Data2D<unsigned char, 3> *image,
                                   Stack<ConnectedRegion> const *regions, int const &maxSize)
{
  if (!image || !regions || !image->GetDataPointer())
  {
    return;
  }
  for (int i = 0; i < regions->GetNumElements(); ++i)
  {
    ConnectedRegion const &r = (*regions)[i];
    if (r.NumPixels <= 20)
    {
      continue;
    }
    int const x = int(r.Center[0]);
    int const y = int(r.Center[1]);
    if (r.Center[0] < 0.0f || r.Center[1] < 0.0f || x >= image->GetWidth() ||
        y >= image->GetHeight())
    {
      continue;
    }
    float const ratio = maxSize > 0 ? float(r.NumPixels) / float(maxSize) : 1.0f;
    unsigned char *p = image->GetPixel(x, y);
    p[0] = 255;
    p[2] = 0;
    p[1] = (unsigned char)(int(double(std::min(ratio, 1.0f)) * 255.0));
  }
}

void RegionSelector::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "ExpectedNumber " << m_ExpectedNumber << "\n";
  os << indent << "ExpectedSize " << m_ExpectedSize << "\n";
  os << indent << "ExpectedBrightness " << m_ExpectedBrightness << "\n";
}
} // namespace kvx
