#include "kvxDetermineCandidateSpots.h"

#include "kvxDetermineBrightRegion.h"
#include "kvxDilateImage.h"
#include "kvxErrorHelper.h"
#include "kvxIgnoreEdgeSpots.h"
#include "kvxImageConnectivity.h"
#include "kvxLargePages.h"
#include "kvxLog.h"
#include "kvxPixelCompare.h"
#include "kvxPixelIntensityCompare.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <sstream>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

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

// The runs of the bright region over the picture's n pixels, for fills
// of any part of the picture.
class BrightRuns
{
public:
  BrightRuns(RunLengthEncodedImage<unsigned char> const *bright, int64_t n)
  {
    ForEachRun(bright, n,
               [&](int64_t from, int64_t to, bool inside) {
                 m_Runs.push_back(Piece{from, to, inside});
               });
  }

  // fn(from, to, inside) for every part of a run within [lo, hi).
  template <class Fn> void Within(int64_t lo, int64_t hi, Fn fn) const
  {
    auto r = std::upper_bound(m_Runs.begin(), m_Runs.end(), lo,
                              [](int64_t at, Piece const &p) { return at < p.To; });
    for (; r != m_Runs.end() && r->From < hi; ++r)
    {
      int64_t const from = std::max(lo, r->From);
      int64_t const to = std::min(hi, r->To);
      if (to > from)
      {
        fn(from, to, r->Inside);
      }
    }
  }

private:
  struct Piece
  {
    int64_t From, To;
    bool Inside;
  };
  std::vector<Piece> m_Runs;
};

using Labels = MonochromeImage<unsigned short>;

// The label image of the last filter to go, kept for the next picture of
// its size: a fresh one costs the mapping and clearing of tens of
// megabytes a picture. One at most; every label is written before it is
// read, so what it held does not matter.
class SpareLabels
{
public:
  static SpareLabels &Get()
  {
    static SpareLabels spare;
    return spare;
  }

  // Camera pictures, not the small images of tests and tools.
  static constexpr int64_t MinPixels = int64_t(1) << 20;

  // The kept image if it is width x height, else none.
  SmartPointer<Labels> Take(int width, int height)
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    if (m_Kept && m_Kept->GetWidth() == width && m_Kept->GetHeight() == height &&
        m_Kept->GetDataPointer() && m_Kept->GetNumElements() == uint64_t(width) * uint64_t(height))
    {
      return std::move(m_Kept);
    }
    return SmartPointer<Labels>();
  }

  // Keeps `labels` (a new reference) in place of the one kept before.
  void Keep(Labels *labels)
  {
    SmartPointer<Labels> earlier;
    {
      std::lock_guard<std::mutex> hold(m_Lock);
      earlier = std::move(m_Kept);
      m_Kept = SmartPointer<Labels>(labels);
    }
  }

private:
  std::mutex m_Lock;
  SmartPointer<Labels> m_Kept;
};

inline int Intensity(unsigned char const *p)
{
  return int(p[0]) + int(p[1]) + int(p[2]);
}

constexpr unsigned short Excluded = 65535;

// The thresholds of the main update's exclusion: a pixel is excluded when
// its intensity is below Low or, with ByColor, each channel is below its
// colour threshold.
struct DarkTest
{
  int Low;
  bool ByColor;
  int Colors[3];

  bool Drops(unsigned char const *p) const
  {
    return Intensity(p) < Low ||
           (ByColor && p[0] < Colors[0] && p[1] < Colors[1] && p[2] < Colors[2]);
  }
};

void ExcludeDarkPlain(DarkTest const &t, unsigned char const *p, unsigned short *l, int64_t count)
{
  for (int64_t i = 0; i < count; ++i, p += 3)
  {
    l[i] = t.Drops(p) ? Excluded : 0;
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Byte shuffles that gather one channel of 16 pixels (48 bytes in three
// vectors) from one of the three vectors; 0x80 puts a zero.
struct ChannelShuffles
{
  unsigned char Mask[3][3][16]; // [channel][vector][lane]

  constexpr ChannelShuffles() : Mask()
  {
    for (int c = 0; c < 3; ++c)
    {
      for (int v = 0; v < 3; ++v)
      {
        for (int k = 0; k < 16; ++k)
        {
          int const at = 3 * k + c;
          Mask[c][v][k] = at / 16 == v ? (unsigned char)(at % 16) : (unsigned char)0x80;
        }
      }
    }
  }
};
constexpr ChannelShuffles Shuffles;

// 16 pixels a step: the channels gathered by byte shuffles, the tests done
// on 16-bit lanes, whose all-ones compare result is the excluded label.
__attribute__((target("ssse3"))) void ExcludeDarkShuffled(DarkTest const &t, unsigned char const *p,
                                                          unsigned short *l, int64_t count)
{
  // Sums run 0..765 and channels 0..255: pinned thresholds compare the same.
  __m128i const low = _mm_set1_epi16(short(std::clamp(t.Low, 0, 766)));
  __m128i color[3];
  __m128i mask[3][3];
  for (int c = 0; c < 3; ++c)
  {
    color[c] = _mm_set1_epi16(short(std::clamp(t.Colors[c], 0, 256)));
    for (int v = 0; v < 3; ++v)
    {
      mask[c][v] = _mm_loadu_si128(reinterpret_cast<__m128i const *>(Shuffles.Mask[c][v]));
    }
  }
  __m128i const zero = _mm_setzero_si128();
  __m128i const excluded = _mm_cmpeq_epi8(zero, zero);
  // No byte above `dim`: every pixel is dimmer than Low, the plain case of
  // a spot picture's background.
  bool const anyDim = t.Low > 0;
  __m128i const dim = _mm_set1_epi8(char(std::min((t.Low - 1) / 3, 255)));
  int64_t i = 0;
  for (; i + 16 <= count; i += 16, p += 48)
  {
    __m128i const in[3] = {_mm_loadu_si128(reinterpret_cast<__m128i const *>(p)),
                           _mm_loadu_si128(reinterpret_cast<__m128i const *>(p + 16)),
                           _mm_loadu_si128(reinterpret_cast<__m128i const *>(p + 32))};
    if (anyDim)
    {
      __m128i const brightest = _mm_max_epu8(in[0], _mm_max_epu8(in[1], in[2]));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(brightest, dim), zero)) == 0xFFFF)
      {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i), excluded);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i + 8), excluded);
        continue;
      }
    }
    __m128i lo[3], hi[3];
    for (int c = 0; c < 3; ++c)
    {
      __m128i const bytes = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(in[0], mask[c][0]), _mm_shuffle_epi8(in[1], mask[c][1])),
          _mm_shuffle_epi8(in[2], mask[c][2]));
      lo[c] = _mm_unpacklo_epi8(bytes, zero);
      hi[c] = _mm_unpackhi_epi8(bytes, zero);
    }
    __m128i outLo = _mm_cmplt_epi16(_mm_add_epi16(_mm_add_epi16(lo[0], lo[1]), lo[2]), low);
    __m128i outHi = _mm_cmplt_epi16(_mm_add_epi16(_mm_add_epi16(hi[0], hi[1]), hi[2]), low);
    if (t.ByColor)
    {
      outLo = _mm_or_si128(outLo, _mm_and_si128(_mm_and_si128(_mm_cmplt_epi16(lo[0], color[0]),
                                                              _mm_cmplt_epi16(lo[1], color[1])),
                                                _mm_cmplt_epi16(lo[2], color[2])));
      outHi = _mm_or_si128(outHi, _mm_and_si128(_mm_and_si128(_mm_cmplt_epi16(hi[0], color[0]),
                                                              _mm_cmplt_epi16(hi[1], color[1])),
                                                _mm_cmplt_epi16(hi[2], color[2])));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i), outLo);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(l + i + 8), outHi);
  }
  ExcludeDarkPlain(t, p, l + i, count - i);
}
#endif

// Labels of `count` pixels: Excluded where the test excludes, else 0.
void ExcludeDark(DarkTest const &t, unsigned char const *p, unsigned short *l, int64_t count)
{
#if defined(__x86_64__) || defined(__i386__)
  static bool const shuffles = __builtin_cpu_supports("ssse3");
  if (shuffles)
  {
    ExcludeDarkShuffled(t, p, l, count);
    return;
  }
#endif
  ExcludeDarkPlain(t, p, l, count);
}
} // namespace

template <class TInput> DetermineCandidateSpots<TInput>::~DetermineCandidateSpots()
{
  ReleaseCountedObject(m_BrightImage);
  delete m_Regions;
  // A label image nobody else holds serves the next picture.
  Labels *labels = this->m_Output;
  if (labels && labels->GetReferenceCount() == 1 && labels->GetDataPointer() &&
      int64_t(labels->GetNumElements()) >= SpareLabels::MinPixels)
  {
    SpareLabels::Get().Keep(labels);
  }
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
  DarkTest const dark{
      low, !byIntensity, {h.ColorThresholds[0], h.ColorThresholds[1], h.ColorThresholds[2]}};
  // Outside the bright region, too dark, or (colour path) below every
  // channel's threshold is excluded; the rest starts unlabelled.
  BrightRuns const runs(m_BrightImage, n);
  auto fill = [&](unsigned short *out, int64_t lo, int64_t hi)
  {
    runs.Within(lo, hi,
                [&](int64_t from, int64_t to, bool inside)
                {
                  unsigned short *l = out + (from - lo);
                  if (!inside)
                  {
                    std::fill(l, l + (to - from), Excluded);
                    return;
                  }
                  ExcludeDark(dark, pixels + 3 * from, l, to - from);
                });
  };
  if (byIntensity)
  {
    // The labelling tests the intensity itself, in the pass that reads the
    // pixels anyway: the fill marks only the bright region. Sums run up to
    // 765, so a pinned floor excludes the same pixels.
    auto region = [&](unsigned short *out, int64_t lo, int64_t hi)
    {
      runs.Within(lo, hi,
                  [&](int64_t from, int64_t to, bool inside)
                  {
                    // Both labels are a byte repeated.
                    std::memset(out + (from - lo), inside ? 0 : 0xFF,
                                size_t(to - from) * sizeof(unsigned short));
                  });
    };
    return Connect<PixelIntensityCompare<unsigned char, 3>>(h.IntensityHalfWidth, region,
                                                            std::clamp(low, 0, 766));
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
  BrightRuns const runs(m_BrightImage, n);
  // Outside the bright region, or inside and excluded(p), is excluded.
  auto fillBy = [&](auto excluded)
  {
    return [&runs, pixels, excluded](unsigned short *out, int64_t lo, int64_t hi)
    {
      runs.Within(lo, hi,
                  [&](int64_t from, int64_t to, bool inside)
                  {
                    unsigned short *l = out + (from - lo);
                    if (!inside)
                    {
                      std::fill(l, l + (to - from), Excluded);
                      return;
                    }
                    unsigned char const *p = pixels + 3 * from;
                    for (int64_t i = 0; i < to - from; ++i, p += 3)
                    {
                      l[i] = excluded(p) ? Excluded : 0;
                    }
                  });
    };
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
    return Connect<PixelIntensityCompare<unsigned char, 3>>(
        largest, fillBy([t](unsigned char const *p) { return Intensity(p) < t; }));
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
      765, fillBy([t](unsigned char const *p) { return p[0] < t && p[1] < t && p[2] < t; }));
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
  unsigned char const *pixels = picture->GetDataPointer();
  int64_t const square = int64_t(h.IntensityHalfWidth) * h.IntensityHalfWidth;
  int const low = lowIntensityThreshold;
  return Connect<PixelCompare<unsigned char, 3>>(
      int(std::min<int64_t>(square, INT_MAX)),
      [pixels, low](unsigned short *l, int64_t from, int64_t to)
      {
        unsigned char const *p = pixels + 3 * from;
        for (int64_t i = 0; i < to - from; ++i, p += 3)
        {
          l[i] = Intensity(p) < low ? Excluded : 0;
        }
      });
}

template <class TInput>
template <class TCompare, class TFill>
int DetermineCandidateSpots<TInput>::Connect(int threshold, TFill fill, int floor)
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
  if (auto spare = SpareLabels::Get().Take(picture->GetWidth(), picture->GetHeight()))
  {
    c->SetOutput(spare.Get());
  }
  else
  {
    if (int const err = c->SetOutputImageSizeToInputImageSize())
    {
      return err;
    }
    // A fresh label image of a camera picture: large pages spare most faults.
    detail::AdviseLargePages(c->GetOutput()->GetDataPointer(),
                             size_t(c->GetOutput()->GetNumElements()) * sizeof(unsigned short));
  }
  SetCountedObject(this->m_Output, c->GetOutput());
  MonochromeImage<unsigned short> *labels = this->m_Output;
  // The labelling asks for the exclusions row by row as it scans, and
  // writes each label once.
  c->SetRowFill(fill);
  // Dropping the border spots reads the label image.
  c->SetWriteLabels(m_WriteLabelImage || m_IgnoreEdgeSpots);
  c->SetThreshold(threshold);
  c->SetIntensityFloor(floor);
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
