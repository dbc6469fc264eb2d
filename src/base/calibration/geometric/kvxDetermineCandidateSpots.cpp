#include "kvxDetermineCandidateSpots.h"

#include "kvxDetermineBrightRegion.h"
#include "kvxDilateImage.h"
#include "kvxErrorHelper.h"
#include "kvxIgnoreEdgeSpots.h"
#include "kvxImageConnectivity.h"
#include "kvxLargePages.h"
#include "kvxLog.h"
#include "kvxParallelFor.h"
#include "kvxPixelCompare.h"
#include "kvxPixelIntensityCompare.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <vector>

namespace kvx
{
namespace
{
// The lines of this filter are known by the header's path and their line.
void LogLine(bool error, int line, std::string const &text)
{
  std::ostringstream s;
  s << (error ? "ERROR:" : "Message:") << "src\\base\\filters\\kvxDetermineCandidateSpots, " << line
    << ": " << text << "\n";
  if (error)
  {
    OutputWindowError(s.str().c_str());
  }
  else
  {
    OutputWindowReportMessage(s.str().c_str());
  }
}

using Analysis = DetermineBrightRegion<Data2D<unsigned char, 3>>;

// Walks the runs of the bright region: fn(from, to, inside) per run, cut to
// the picture's n pixels.
template <class Fn>
void ForEachRun(RunLengthEncodedImage<unsigned char> const *bright, int64_t n, Fn fn)
{
  uint32_t const *lengths = bright->GetRunLengths();
  unsigned char const *values = bright->GetRunValues();
  int64_t at = 0;
  for (uint32_t r = 0; r < bright->GetNumRuns() && at < n; ++r)
  {
    int64_t const end = std::min<int64_t>(at + lengths[r], n);
    fn(at, end, values[r] != 0);
    at = end;
  }
  if (at < n)
  {
    fn(at, n, false);
  }
}

// ForEachRun in pieces of the picture on several threads: fn(from, to,
// inside) for every part of a run within a piece. fn may only write the
// pixels [from, to).
template <class Fn>
void ForEachRunInPieces(RunLengthEncodedImage<unsigned char> const *bright, int64_t n, Fn fn)
{
  struct Piece
  {
    int64_t From, To;
    bool Inside;
  };
  std::vector<Piece> runs;
  ForEachRun(bright, n,
             [&](int64_t from, int64_t to, bool inside) {
               runs.push_back(Piece{from, to, inside});
             });
  int64_t const pieces = std::clamp<int64_t>(n >> 18, 1, 16);
  ParallelFor(size_t(pieces),
              [&](size_t k)
              {
                int64_t const lo = n * int64_t(k) / pieces;
                int64_t const hi = n * int64_t(k + 1) / pieces;
                auto r = std::upper_bound(runs.begin(), runs.end(), lo,
                                          [](int64_t at, Piece const &p) { return at < p.To; });
                for (; r != runs.end() && r->From < hi; ++r)
                {
                  int64_t const from = std::max(lo, r->From);
                  int64_t const to = std::min(hi, r->To);
                  if (to > from)
                  {
                    fn(from, to, r->Inside);
                  }
                }
              });
}

inline int Intensity(unsigned char const *p)
{
  return int(p[0]) + int(p[1]) + int(p[2]);
}
} // namespace

template <class TInput> DetermineCandidateSpots<TInput>::~DetermineCandidateSpots()
{
  ReleaseCountedObject(m_BrightImage);
  delete m_Regions;
}

template <class TInput> int DetermineCandidateSpots<TInput>::Prepare(bool needBright)
{
  delete m_Regions;
  m_Regions = nullptr;
  TInput *picture = this->m_Input;
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  uint64_t const n = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
  if (n > 0 && (!picture->GetDataPointer() || n * 3 > picture->GetNumElements()))
  {
    kvxErrorMacro(<< "Picture of " << width << " x " << height << " holds no pixels");
    return KVX_INVALID_PARAMETERS;
  }
  if (needBright && (!m_BrightImage || m_BrightImage->GetWidth() != width ||
                     m_BrightImage->GetHeight() != height))
  {
    kvxErrorMacro(<< "The bright image does not match the picture of " << width << " x " << height);
    return KVX_INVALID_PARAMETERS;
  }
  return 0;
}

template <class TInput> int DetermineCandidateSpots<TInput>::Update()
{
  if (m_OverrideThresholdMultiplier > 0.0f && m_OverrideThresholdMultiplier < 1.0f)
  {
    return OverrideUpdate();
  }
  if (int const err = Prepare(true))
  {
    return err;
  }
  TInput *picture = this->m_Input;
  typename Analysis::HistogramThresholds h;
  int err = Analysis::FindHistogramThresholds(picture, m_BrightImage, 0, 0, m_ColorChannelUsed, h);
  if (err)
  {
    LogLine(true, 77, "Unable to find histogram shapes from DetermineBrightRegion");
    if (ErrorHelper::GetErrorWithoutCustomMessageFlag(err) !=
        KVX_COULD_NOT_DISTIGUISH_BRIGHT_FROM_BACKGROUND)
    {
      return err;
    }
    LogLine(false, 81, "Trying again on histogram -- just low thresh");
    err = Analysis::FindHistogramThresholds(picture, m_BrightImage, 0, 1, m_ColorChannelUsed, h);
    if (err)
    {
      return err;
    }
  }
  int64_t const n = int64_t(picture->GetWidth()) * picture->GetHeight();
  unsigned char const *pixels = picture->GetDataPointer();
  // Product in double, cut to an int with its ends pinned.
  double const product = double(m_ThresholdMultiplier) * double(h.LowIntensityThreshold);
  int const low = !(product == product) ? 0 : int(std::clamp(product, -1e9, 1e9));
  bool const byIntensity = float(h.MaxIntensity) * 1.5f / 20.0f <= float(h.IntensityHalfWidth);
  int const *ct = h.ColorThresholds;
  // One pass: outside the bright region, too dark, or (colour path) below
  // every channel's threshold is excluded; the rest starts unlabelled.
  auto fill = [&](unsigned short *l)
  {
    ForEachRunInPieces(m_BrightImage, n,
                       [&](int64_t from, int64_t to, bool inside)
                       {
                         if (!inside)
                         {
                           std::fill(l + from, l + to, ExcludedLabel);
                           return;
                         }
                         unsigned char const *p = pixels + 3 * from;
                         if (byIntensity)
                         {
                           for (int64_t i = from; i < to; ++i, p += 3)
                           {
                             l[i] = Intensity(p) < low ? ExcludedLabel : 0;
                           }
                           return;
                         }
                         for (int64_t i = from; i < to; ++i, p += 3)
                         {
                           bool const out =
                               Intensity(p) < low || (p[0] < ct[0] && p[1] < ct[1] && p[2] < ct[2]);
                           l[i] = out ? ExcludedLabel : 0;
                         }
                       });
  };
  if (byIntensity)
  {
    return Connect<PixelIntensityCompare<unsigned char, 3>>(h.IntensityHalfWidth, fill);
  }
  int64_t const square = int64_t(h.IntensityHalfWidth) * h.IntensityHalfWidth;
  return Connect<PixelCompare<unsigned char, 3>>(int(std::min<int64_t>(square, INT_MAX)), fill);
}

template <class TInput> int DetermineCandidateSpots<TInput>::OverrideUpdate()
{
  if (int const err = Prepare(true))
  {
    return err;
  }
  TInput *picture = this->m_Input;
  int const width = picture->GetWidth();
  int const height = picture->GetHeight();
  int64_t const n = int64_t(width) * height;
  unsigned char const *pixels = picture->GetDataPointer();
  auto outside = [&](unsigned short *l)
  {
    ForEachRun(m_BrightImage, n,
               [&](int64_t from, int64_t to, bool inside)
               { std::fill(l + from, l + to, inside ? 0 : ExcludedLabel); });
  };

  // The brightest pixel is looked for away from the region's border, where
  // light spilled from the border would not count.
  auto mask = MakeNew<Data2D<unsigned char, 1>>();
  if (int const err = m_BrightImage->Uncompress(*mask))
  {
    return err;
  }
  using Erode = DilateImage<Data2D<unsigned char, 1>, Data2D<unsigned char, 1>>;
  auto erode = MakeNew<Erode>();
  erode->SetInput(mask.Get());
  if (int const err = erode->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  erode->SetDilateNumber(3);
  erode->SetMode(-1);
  erode->Update();
  unsigned char const *inner = erode->GetOutput()->GetDataPointer();
  float const f = m_OverrideThresholdMultiplier;
  if (m_ColorChannelUsed == -1)
  {
    int largest = 0;
    for (int64_t i = 0; i < n; ++i)
    {
      if (inner[i])
      {
        largest = std::max(largest, Intensity(pixels + 3 * i));
      }
    }
    int const t = int(f * float(largest));
    // Any two lit neighbours join.
    return Connect<PixelIntensityCompare<unsigned char, 3>>(largest,
                                                            [&](unsigned short *l)
                                                            {
                                                              outside(l);
                                                              for (int64_t i = 0; i < n; ++i)
                                                              {
                                                                if (l[i] == 0 &&
                                                                    Intensity(pixels + 3 * i) < t)
                                                                {
                                                                  l[i] = ExcludedLabel;
                                                                }
                                                              }
                                                            });
  }
  int largest = 0;
  for (int64_t i = 0; i < n; ++i)
  {
    if (inner[i])
    {
      unsigned char const *p = pixels + 3 * i;
      largest = std::max({largest, int(p[0]), int(p[1]), int(p[2])});
    }
  }
  unsigned char const t =
      (unsigned char)std::clamp(std::floor(f * float(largest) + 0.5f), 0.0f, 255.0f);
  return Connect<PixelIntensityCompare<unsigned char, 3>>(
      765,
      [&](unsigned short *l)
      {
        outside(l);
        for (int64_t i = 0; i < n; ++i)
        {
          unsigned char const *p = pixels + 3 * i;
          if (l[i] == 0 && p[0] < t && p[1] < t && p[2] < t)
          {
            l[i] = ExcludedLabel;
          }
        }
      });
}

template <class TInput>
int DetermineCandidateSpots<TInput>::UpdateForBackCamera(int const &lowIntensityThreshold)
{
  if (int const err = Prepare(false))
  {
    return err;
  }
  TInput *picture = this->m_Input;
  typename Analysis::HistogramThresholds h;
  if (int const err = Analysis::FindHistogramThresholds(picture, nullptr, 0, 0, -1, h))
  {
    LogLine(true, 463, "Unable to find histogram shapes from DetermineBrightRegion");
    return err;
  }
  int64_t const n = int64_t(picture->GetWidth()) * picture->GetHeight();
  unsigned char const *pixels = picture->GetDataPointer();
  int64_t const square = int64_t(h.IntensityHalfWidth) * h.IntensityHalfWidth;
  return Connect<PixelCompare<unsigned char, 3>>(int(std::min<int64_t>(square, INT_MAX)),
                                                 [&](unsigned short *l)
                                                 {
                                                   unsigned char const *p = pixels;
                                                   for (int64_t i = 0; i < n; ++i, p += 3)
                                                   {
                                                     l[i] = Intensity(p) < lowIntensityThreshold
                                                                ? ExcludedLabel
                                                                : 0;
                                                   }
                                                 });
}

template <class TInput>
template <class TCompare, class TFill>
int DetermineCandidateSpots<TInput>::Connect(int threshold, TFill fill)
{
  TInput *picture = this->m_Input;
  // The labelling's label image becomes this filter's output, so the
  // exclusions are written straight into it and nothing is copied.
  auto c = MakeNew<ImageConnectivity<TInput, TCompare>>();
  if (!c)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  c->SetInput(picture);
  if (int const err = c->SetOutputImageSizeToInputImageSize())
  {
    return err;
  }
  SetCountedObject(this->m_Output, c->GetOutput());
  MonochromeImage<unsigned short> *labels = this->m_Output;
  // A fresh label image of a camera picture: large pages spare most faults.
  detail::AdviseLargePages(labels->GetDataPointer(),
                           size_t(labels->GetNumElements()) * sizeof(unsigned short));
  fill(labels->GetDataPointer());
  c->SetThreshold(threshold);
  c->SetInitialize(false);
  int const err = c->Update();
  Stack<ConnectedRegion> *found = c->GetRegions();
  if (!found)
  {
    m_Regions = new Stack<ConnectedRegion>(1);
    return err;
  }
  if (m_IgnoreEdgeSpots)
  {
    auto edges = MakeNew<IgnoreEdgeSpots>();
    SmartPointer<Data2D<unsigned char, 1>> mask;
    if (m_BrightImage && m_BrightImage->GetWidth() == labels->GetWidth() &&
        m_BrightImage->GetHeight() == labels->GetHeight())
    {
      mask = MakeNew<Data2D<unsigned char, 1>>();
      if (int const e = m_BrightImage->Uncompress(*mask))
      {
        return e;
      }
      edges->SetBrightImage(mask.Get());
    }
    edges->SetLabelImage(labels);
    edges->SetInputRegions(found);
    if (int const e = edges->Update())
    {
      return e;
    }
    Stack<ConnectedRegion> const *kept = edges->GetOutputRegions();
    m_Regions = new Stack<ConnectedRegion>(std::max(kept->GetNumElements(), 1));
    for (int i = 0; i < kept->GetNumElements(); ++i)
    {
      m_Regions->Push((*kept)[i]);
    }
    return err;
  }
  m_Regions = new Stack<ConnectedRegion>(std::max(found->GetNumElements(), 1));
  for (int i = 0; i < found->GetNumElements(); ++i)
  {
    m_Regions->Push((*found)[i]);
  }
  return err;
}

template <class TInput>
void DetermineCandidateSpots<TInput>::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "BrightImage " << (m_BrightImage ? " Not Null" : " NULL") << "\n";
  if (m_BrightImage)
  {
    m_BrightImage->PrintSelf(os, indent.GetNextIndent());
  }
  os << indent << "ThresholdMultiplier:" << m_ThresholdMultiplier << "\n";
  os << indent << "IgnoreEdgeSpots:" << m_IgnoreEdgeSpots << "\n";
}

template class DetermineCandidateSpots<Data2D<unsigned char, 3>>;
} // namespace kvx
