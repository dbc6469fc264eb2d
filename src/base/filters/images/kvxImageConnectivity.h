// kvx::ImageConnectivity<TInput,TCompare> labels the 4-connected regions of
// an image into a 16-bit label image (its output) and lists them as
// kvx::ConnectedRegion records. A neighbour joins a region when
// TCompare::Compare(neighbour, pixel) is strictly below Threshold. Labels run
// 1..65534 in the order in which a raster scan meets each region's first
// pixel; 0 is "not labelled" and 65535 "excluded" (pre-mark pixels with 65535
// and set Initialize false, or set an intensity floor, to keep them out of
// every region).
//
//   auto *c = kvx::ImageConnectivity<kvx::Data2D<unsigned char,1>,
//                                    kvx::PixelCompare<unsigned char,1>>::New();
//   c->SetInput(mask); c->SetOutputImageSizeToInputImageSize();
//   c->SetThreshold(1); c->Update(); c->GetRegions();
#ifndef kvxImageConnectivity_h
#define kvxImageConnectivity_h

#include "kvxConnectedRegion.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxParallelFor.h"
#include "kvxPixelCompare.h"
#include "kvxStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kvx
{
// The intensity comparison of spot pictures (defined by the calibration),
// whose runs are taken in blocks too.
template <class T, int N> class PixelIntensityCompare;

template <class TInput, class TCompare>
class ImageConnectivity : public ImageToImageFilter<TInput, MonochromeImage<unsigned short>>
{
public:
  using Superclass = ImageToImageFilter<TInput, MonochromeImage<unsigned short>>;
  using SampleType = typename ImageTraits<TInput>::SampleType;
  static constexpr int Components = ImageTraits<TInput>::Components;
  static constexpr unsigned short ExcludedLabel = 65535;

  char const *GetClassName() const override { return "ImageConnectivity"; }
  static ImageConnectivity *New() { return new (std::nothrow) ImageConnectivity; }

  void SetThreshold(int t) { m_Threshold = t; }
  int GetThreshold() const { return m_Threshold; }
  void SetInitialize(bool b) { m_Initialize = b; }
  bool GetInitialize() const { return m_Initialize; }
  // Rows per band of the raster passes, which go over bands on several
  // threads; 0 (the default) chooses them by the image's size. Labels and
  // regions are the same for every value.
  void SetBandRows(int rows) { m_BandRows = std::max(rows, 0); }
  int GetBandRows() const { return m_BandRows; }
  // Pixels whose intensity is below the floor are excluded as if pre-marked
  // 65535 (their label becomes 65535); 0, the default, excludes none. With
  // Initialize or a row fill, and a symmetric comparison, the raster passes
  // test it themselves, so the label image is written once.
  void SetIntensityFloor(int floor) { m_IntensityFloor = floor; }
  int GetIntensityFloor() const { return m_IntensityFloor; }
  // False lets the raster passes leave the label image unwritten where
  // they keep the runs themselves; read the regions through FillRegion
  // then. True, the default, writes every label.
  void SetWriteLabels(bool write) { m_WriteLabels = write; }
  bool GetWriteLabels() const { return m_WriteLabels; }

  // out[i] = inside where pixel i carries `label` after the last Update,
  // else outside; out has one element per pixel. Painted from the runs
  // where they are kept, else from the label image; rows in bands on
  // several threads.
  template <class T> void FillRegion(unsigned short label, T *out, T inside, T outside) const
  {
    MonochromeImage<unsigned short> const *labels = this->m_Output;
    int const width = labels->GetWidth();
    int const height = labels->GetHeight();
    unsigned short const *l = labels->GetDataPointer();
    if (width <= 0 || height <= 0 || !out)
    {
      return;
    }
    auto fromLabels = [&](int first, int end)
    {
      for (int64_t i = int64_t(first) * width; i < int64_t(end) * width; ++i)
      {
        out[i] = l[i] == label ? inside : outside;
      }
    };
    if (m_ScannedBands == 0)
    {
      int const pieces = int(std::clamp<int64_t>((int64_t(width) * height) >> 18, 1, 16));
      ParallelFor(size_t(pieces),
                  [&](size_t k)
                  {
                    fromLabels(int(int64_t(height) * int64_t(k) / pieces),
                               int(int64_t(height) * int64_t(k + 1) / pieces));
                  });
      return;
    }
    ParallelFor(m_ScannedBands,
                [&](size_t b)
                {
                  Band const &band = m_Bands[b];
                  if (!band.Keep)
                  {
                    fromLabels(band.First, band.End);
                    return;
                  }
                  uint32_t const *labelOf = m_Parent.data() + band.Offset;
                  for (int y = band.First; y < band.End; ++y)
                  {
                    T *row = out + int64_t(y) * width;
                    std::fill(row, row + width, outside);
                    for (uint32_t id = band.RowStarts[size_t(y - band.First)];
                         id < band.RowStarts[size_t(y - band.First) + 1]; ++id)
                    {
                      if (labelOf[id] == label)
                      {
                        Run const &r = band.Runs[id];
                        std::fill(row + r.Start, row + r.End, inside);
                      }
                    }
                  }
                });
  }
  // The pixels of row y that carry `label` after the last Update, appended
  // to `runs` as ascending [start, end) pairs, pairs that touch joined into
  // one; from the runs where they are kept, else from the label image. Safe
  // on several threads at once.
  void RegionRowRuns(unsigned short label, int y, std::vector<int> &runs) const
  {
    MonochromeImage<unsigned short> const *labels = this->m_Output;
    int const width = labels->GetWidth();
    if (y < 0 || y >= labels->GetHeight() || width <= 0)
    {
      return;
    }
    auto add = [&runs](int start, int end)
    {
      if (!runs.empty() && runs.back() == start)
      {
        runs.back() = end;
      }
      else
      {
        runs.push_back(start);
        runs.push_back(end);
      }
    };
    Band const *band = nullptr;
    if (m_ScannedBands > 0)
    {
      int const rows = std::max(m_Bands[0].End - m_Bands[0].First, 1);
      band = &m_Bands[std::min(size_t(y / rows), m_ScannedBands - 1)];
    }
    if (band && band->Keep && y >= band->First && y < band->End)
    {
      uint32_t const *labelOf = m_Parent.data() + band->Offset;
      size_t const row = size_t(y - band->First);
      for (uint32_t id = band->RowStarts[row]; id < band->RowStarts[row + 1]; ++id)
      {
        if (labelOf[id] == label)
        {
          add(band->Runs[id].Start, band->Runs[id].End);
        }
      }
      return;
    }
    unsigned short const *l = labels->GetDataPointer() + int64_t(y) * width;
    for (int x = 0; x < width;)
    {
      if (l[x] != label)
      {
        ++x;
        continue;
      }
      int const start = x;
      while (x < width && l[x] == label)
      {
        ++x;
      }
      add(start, x);
    }
  }
  // Owned by the filter; replaced by every Update.
  Stack<ConnectedRegion> *GetRegions() const { return m_Regions; }
  // Labels into `labels` (counted, sized to the input) in place of the
  // filter's own label image: a caller may bring a block it kept.
  void SetOutput(MonochromeImage<unsigned short> *labels)
  {
    if (labels)
    {
      SetCountedObject(this->m_Output, labels);
    }
  }
  // With Initialize false: fill(labels, from, to) writes the starting
  // labels (0 free, 65535 excluded) of the pixels [from, to) before Update
  // reads them, band by band on the thread that then labels the band, so
  // that the labels are still in the cache; it may only write those
  // pixels. Labels and regions are those of filling the whole image first.
  void SetLabelFill(std::function<void(unsigned short *, int64_t, int64_t)> fill)
  {
    m_LabelFill = std::move(fill);
  }
  // With Initialize false, in place of a label fill: fill(out, from, to)
  // writes the starting labels (0 free, 65535 excluded) of the pixels
  // [from, to) to out[0, to - from). The raster passes ask for one row at
  // a time into a row of their own, so the label image is written once,
  // with the labels; the other ways fill the whole label image first.
  // Labels and regions are those of filling the whole image first.
  void SetRowFill(std::function<void(unsigned short *, int64_t, int64_t)> fill)
  {
    m_RowFill = std::move(fill);
  }

  // 0, KVX_TOO_MANY_REGIONS when more than 65534 regions would be needed
  // (the regions found so far are kept), or KVX_INVALID_PARAMETERS when the
  // output is not sized to the input.
  int Update()
  {
    TInput *input = this->m_Input;
    MonochromeImage<unsigned short> *labels = this->m_Output;
    int const width = input->GetWidth();
    int const height = input->GetHeight();
    if (labels->GetWidth() != width || labels->GetHeight() != height ||
        (width > 0 && height > 0 && (!input->GetDataPointer() || !labels->GetDataPointer())))
    {
      kvxErrorMacro(<< "Label image of " << labels->GetWidth() << " x " << labels->GetHeight()
                    << " does not match the input of " << width << " x " << height);
      return KVX_INVALID_PARAMETERS;
    }
    int64_t const n = int64_t(width) * int64_t(height);
    // The raster passes write every label themselves (or keep the runs).
    bool const scan = TCompare::Symmetric && m_Threshold > 0;
    m_ScanFloor = scan && (m_Initialize || m_RowFill) ? std::max(m_IntensityFloor, 0) : 0;
    m_JoinLimit = JoinLimit(m_Threshold);
    m_ScannedBands = 0;
    if (m_Initialize && n > 0 && !scan)
    {
      std::memset(labels->GetDataPointer(), 0, size_t(n) * sizeof(unsigned short));
    }
    delete m_Regions;
    m_Regions = nullptr;
    // The raster passes know how many regions there are before making the
    // list, and make it that long; the other ways start with room for
    // n / 10.
    if (!scan || n == 0)
    {
      m_Regions = new Stack<ConnectedRegion>(int(std::clamp<int64_t>(n / 10, 1, 65535)));
    }
    if (n == 0)
    {
      return 0;
    }
    m_ByRows = scan && m_RowFill && !m_Initialize;
    bool const fill = !m_RowFill && m_LabelFill && !m_Initialize;
    if (!m_Initialize && !scan && (m_RowFill || m_LabelFill))
    {
      FillLabelsInPieces(n);
    }
    // After the starting labels, which it marks.
    if (m_IntensityFloor > 0 && m_ScanFloor == 0)
    {
      ExcludeBelowFloor(n);
    }
    if (m_Threshold <= 0)
    {
      return LabelSinglePixels(width, height);
    }
    if constexpr (TCompare::Symmetric)
    {
      return LabelByScan(width, height, fill);
    }
    else
    {
      return LabelByGrowth(width, height);
    }
  }

  // Removes a region from the label image by marking its pixels 65535:
  // globally for regions of maxLocalSize pixels or more, else by a
  // breadth-first erasure from a pixel of the region near its centre.
  void EraseRegion(ConnectedRegion const &region, int const &searchRadius,
                   unsigned const &maxLocalSize)
  {
    MonochromeImage<unsigned short> *labels = this->m_Output;
    unsigned short *l = labels->GetDataPointer();
    int const width = labels->GetWidth();
    int const height = labels->GetHeight();
    int64_t const n = int64_t(width) * int64_t(height);
    if (!l || n == 0)
    {
      return;
    }
    unsigned short const label = region.Label;
    auto eraseGlobally = [&]() { std::replace(l, l + n, label, ExcludedLabel); };
    if (region.NumPixels >= maxLocalSize)
    {
      eraseGlobally();
      return;
    }
    int const cx = int(std::floor(region.Center[0] + 0.5f));
    int const cy = int(std::floor(region.Center[1] + 0.5f));
    int64_t start = -1;
    auto carries = [&](int x, int y)
    { return x >= 0 && y >= 0 && x < width && y < height && l[int64_t(y) * width + x] == label; };
    if (carries(cx, cy))
    {
      start = int64_t(cy) * width + cx;
    }
    // Square rings around the centre, each row by row from its top row.
    for (int r = 1; start < 0 && r <= searchRadius; ++r)
    {
      for (int y = cy - r; start < 0 && y <= cy + r; ++y)
      {
        bool const fullRow = (y == cy - r || y == cy + r);
        for (int x = cx - r; x <= cx + r; x += (fullRow ? 1 : 2 * r))
        {
          if (carries(x, y))
          {
            start = int64_t(y) * width + x;
            break;
          }
        }
      }
    }
    if (start < 0)
    {
      kvxWarningMacro(<< "Failed to find region -- doing global search");
      eraseGlobally();
      return;
    }
    l[start] = ExcludedLabel;
    if (region.NumPixels <= 1)
    {
      return;
    }
    std::vector<int64_t> queue(region.NumPixels);
    size_t head = 0;
    size_t tail = 0;
    queue[tail++] = start;
    uint32_t marked = 1;
    while (head < tail && marked < region.NumPixels)
    {
      int64_t const p = queue[head++];
      int const y = int(p / width);
      int const x = int(p - int64_t(y) * width);
      int64_t const next[4] = {x > 0 ? p - 1 : -1, x + 1 < width ? p + 1 : -1,
                               y > 0 ? p - width : -1, y + 1 < height ? p + width : -1};
      for (int k = 0; k < 4 && marked < region.NumPixels; ++k)
      {
        if (next[k] >= 0 && l[next[k]] == label)
        {
          l[next[k]] = ExcludedLabel;
          queue[tail++] = next[k];
          ++marked;
        }
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Threshold:" << m_Threshold << "\n";
    os << indent << "Initialize:" << m_Initialize << "\n";
    os << indent << "Regions: " << (m_Regions ? " Not Null" : " NULL") << "\n";
    if (m_Regions)
    {
      os << indent << "Number of Regions: " << m_Regions->GetNumElements() << "\n";
    }
  }

protected:
  ImageConnectivity() = default;
  ~ImageConnectivity() override { delete m_Regions; }

private:
  // Running sums of one region, wide enough for whole camera pictures.
  struct Sums
  {
    uint64_t Count = 0;
    uint64_t Intensity = 0;
    uint64_t X = 0;
    uint64_t Y = 0;
    void Add(uint64_t intensity, int x, int y)
    {
      ++Count;
      Intensity += intensity;
      X += uint64_t(x) * intensity;
      Y += uint64_t(y) * intensity;
    }
  };

  static uint64_t IntensityOf(SampleType const *pixel)
  {
    uint64_t sum = 0;
    for (int c = 0; c < Components; ++c)
    {
      sum += uint64_t(pixel[c]);
    }
    return sum;
  }

  void AppendRegion(unsigned short label, Sums const &s)
  {
    ConnectedRegion r;
    r.Label = label;
    r.NumPixels = uint32_t(s.Count);
    r.AverageIntensity = s.Count ? uint32_t(s.Intensity / s.Count) : 0;
    if (s.Intensity > 0)
    {
      r.Center[0] = float(double(s.X) / double(s.Intensity));
      r.Center[1] = float(double(s.Y) / double(s.Intensity));
    }
    m_Regions->Push(r);
  }

  // Free pixels below the intensity floor become excluded.
  void ExcludeBelowFloor(int64_t n)
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    unsigned short *l = this->m_Output->GetDataPointer();
    uint64_t const floor = uint64_t(m_IntensityFloor);
    for (int64_t p = 0; p < n; ++p)
    {
      if (l[p] == 0 && IntensityOf(in + p * Components) < floor)
      {
        l[p] = ExcludedLabel;
      }
    }
  }

  // Threshold 0 or less: no neighbour ever joins, every free pixel is a
  // region of its own.
  int LabelSinglePixels(int width, int height)
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    unsigned short *l = this->m_Output->GetDataPointer();
    unsigned label = 0;
    for (int y = 0; y < height; ++y)
    {
      for (int x = 0; x < width; ++x)
      {
        int64_t const p = int64_t(y) * width + x;
        if (l[p] != 0)
        {
          continue;
        }
        if (++label == ExcludedLabel)
        {
          return KVX_TOO_MANY_REGIONS;
        }
        l[p] = (unsigned short)label;
        Sums s;
        s.Add(IntensityOf(in + p * Components), x, y);
        AppendRegion((unsigned short)label, s);
      }
    }
    return 0;
  }

  // Symmetric comparisons: regions are the classes of "joins" over the free
  // pixels, so two raster passes with union-find give the labels and sums of
  // the depth-first scan. The first pass cuts each row into runs (free
  // pixels each joined to its left neighbour), sums each run's pixels and
  // unites runs joined across rows; the second numbers each class when the
  // scan meets its first run, which holds the seed the depth-first scan
  // would grow it from, and writes labels and sums. The memory kept is one
  // entry per run, never one per pixel: the runs themselves are kept while
  // there are few (at most one per 32 pixels), else found again.
  //
  // Both passes go over bands of rows on several threads. A band's runs are
  // numbered after those of the bands above, so the runs have the numbers a
  // single raster pass gives them; the bands' first rows are then united
  // with the rows above them. Each class's root is its first run whatever
  // the order of the unions, and the sums are integers, so labels and
  // regions never depend on the bands or the threads.
  int LabelByScan(int width, int height, bool fill)
  {
    int const rows = BandRows(width, height);
    size_t const bands = size_t((height + rows - 1) / rows);
    m_ScannedBands = bands;
    if (m_Bands.size() < bands)
    {
      m_Bands.resize(bands);
    }
    int64_t const stride = int64_t(width) * Components;
    ParallelFor(bands,
                [&](size_t b)
                {
                  Band &band = m_Bands[b];
                  band.First = int(b) * rows;
                  band.End = std::min(height, band.First + rows);
                  if (fill)
                  {
                    m_LabelFill(this->m_Output->GetDataPointer(), int64_t(band.First) * width,
                                int64_t(band.End) * width);
                  }
                  ScanBand(band, width);
                });

    // The runs of all bands in raster order; parents keep pointing back.
    std::vector<uint32_t> &parent = m_Parent;
    size_t total = 0;
    for (size_t b = 0; b < bands; ++b)
    {
      m_Bands[b].Offset = uint32_t(total);
      total += m_Bands[b].Parent.size();
    }
    if (bands == 1)
    {
      parent.swap(m_Bands[0].Parent);
    }
    else
    {
      parent.resize(total);
      auto renumber = [&](size_t b)
      {
        Band const &band = m_Bands[b];
        uint32_t const offset = band.Offset;
        uint32_t *to = parent.data() + offset;
        for (size_t i = 0; i < band.Parent.size(); ++i)
        {
          to[i] = band.Parent[i] + offset;
        }
      };
      InBands(bands, total < SmallWork, renumber);
    }
    auto root = [&parent](uint32_t a)
    {
      while (parent[a] != a)
      {
        parent[a] = parent[parent[a]];
        a = parent[a];
      }
      return a;
    };
    SampleType const *in = this->m_Input->GetDataPointer();
    int const threshold = m_Threshold;
    for (size_t b = 1; b < bands; ++b)
    {
      // The band's first row against the last row of the band above.
      Band const &up = m_Bands[b - 1];
      Band const &band = m_Bands[b];
      std::vector<int> const &above = up.LastRow;
      std::vector<int> const &here = band.FirstRow;
      uint32_t const firstAbove = up.Offset + RunsOf(up) - uint32_t(above.size() / 2);
      SampleType const *pixels = in + int64_t(band.First) * stride;
      size_t j = 0;
      for (size_t r = 0; r < here.size(); r += 2)
      {
        int const x = here[r];
        int const end = here[r + 1];
        uint32_t const id = band.Offset + uint32_t(r / 2);
        while (j < above.size() && above[j + 1] <= x)
        {
          j += 2;
        }
        for (size_t k = j; k < above.size() && above[k] < end; k += 2)
        {
          if (Joined(pixels, stride, std::max(x, above[k]), std::min(end, above[k + 1]), threshold))
          {
            uint32_t const a = root(id);
            uint32_t const c = root(firstAbove + uint32_t(k / 2));
            if (a != c)
            {
              parent[std::max(a, c)] = std::min(a, c);
            }
          }
        }
      }
    }

    // Parents point backwards: one forward pass turns each run's entry into
    // its class's label, numbered at the class's first run.
    uint32_t next = 1;
    bool tooMany = false;
    for (size_t i = 0; i < parent.size(); ++i)
    {
      uint32_t const p = parent[i];
      if (p == uint32_t(i))
      {
        tooMany = tooMany || next == ExcludedLabel;
        parent[i] = next < ExcludedLabel ? next++ : Dropped;
      }
      else
      {
        parent[i] = parent[p];
      }
    }

    // Labels written band by band; the sums of kept runs are added up
    // afterwards, those of runs found again in each band's own table.
    std::vector<Sums> sums(next);
    // Without the label image, bands whose runs are kept need no pass; kept
    // runs are only filled in, a band not kept is read again whole.
    bool const writeAll = m_WriteLabels;
    bool const anyFoundAgain = std::any_of(m_Bands.begin(), m_Bands.begin() + std::ptrdiff_t(bands),
                                           [](Band const &band) { return !band.Keep; });
    if (writeAll || anyFoundAgain)
    {
      // Where the passes test the exclusions, whole rows are written.
      bool const gaps = m_ScanFloor > 0 || m_ByRows;
      uint64_t work = writeAll && gaps ? uint64_t(width) * uint64_t(height) : 0;
      for (size_t b = 0; b < bands && work < SmallPixels; ++b)
      {
        Band const &band = m_Bands[b];
        if (!band.Keep)
        {
          work = SmallPixels;
          break;
        }
        for (Run const &r : band.Runs)
        {
          work += uint64_t(r.End - r.Start);
        }
      }
      InBands(bands, work < SmallPixels,
              [&](size_t b)
              {
                Band &band = m_Bands[b];
                if (!band.Keep)
                {
                  band.FoundSums.assign(next, Sums());
                }
                if (writeAll || !band.Keep)
                {
                  LabelBand(band, width, parent.data() + band.Offset,
                            band.Keep ? nullptr : band.FoundSums.data());
                }
              });
    }
    for (size_t b = 0; b < bands; ++b)
    {
      Band &band = m_Bands[b];
      if (band.Keep)
      {
        uint32_t const *labelOf = parent.data() + band.Offset;
        for (int y = band.First; y < band.End; ++y)
        {
          for (uint32_t id = band.RowStarts[size_t(y - band.First)];
               id < band.RowStarts[size_t(y - band.First) + 1]; ++id)
          {
            uint32_t const f = labelOf[id];
            if (f != Dropped)
            {
              Run const &r = band.Runs[id];
              Sums &s = sums[f];
              s.Count += uint64_t(r.End - r.Start);
              s.Intensity += r.Intensity;
              s.X += r.WeightedX;
              s.Y += uint64_t(y) * r.Intensity;
            }
          }
        }
      }
      else
      {
        for (size_t f = 1; f < next; ++f)
        {
          Sums const &t = band.FoundSums[f];
          Sums &s = sums[f];
          s.Count += t.Count;
          s.Intensity += t.Intensity;
          s.X += t.X;
          s.Y += t.Y;
        }
        band.FoundSums.clear();
        band.FoundSums.shrink_to_fit();
      }
    }
    m_Regions = new Stack<ConnectedRegion>(int(std::max<size_t>(sums.size() - 1, 1)));
    for (size_t f = 1; f < sums.size(); ++f)
    {
      AppendRegion((unsigned short)f, sums[f]);
    }
    return tooMany ? KVX_TOO_MANY_REGIONS : 0;
  }

  static constexpr uint32_t Dropped = 0xFFFFFFFFu;

  // Below this many runs, or run pixels to label, a step is done on this
  // thread: starting threads would cost more than it saves, the more so on
  // a busy machine.
  static constexpr uint64_t SmallWork = uint64_t(1) << 16;
  static constexpr uint64_t SmallPixels = uint64_t(1) << 19;

  // work(b) for every band, on several threads unless `here`.
  template <class Work> static void InBands(size_t bands, bool here, Work const &work)
  {
    if (!here)
    {
      ParallelFor(bands, work);
      return;
    }
    for (size_t b = 0; b < bands; ++b)
    {
      work(b);
    }
  }

  // One run of free pixels of a row, summed.
  struct Run
  {
    int Start;
    int End;
    uint64_t Intensity;
    uint64_t WeightedX;
  };

  // One band of rows of the raster passes, with its working memory.
  struct Band
  {
    int First = 0; // rows [First, End)
    int End = 0;
    uint32_t Offset = 0; // number of the band's first run
    bool Keep = true;
    std::vector<uint32_t> Parent; // per run, within the band
    std::vector<Run> Runs;        // when kept
    std::vector<uint32_t> RowStarts;
    std::vector<int> FirstRow; // start and end of the first row's runs
    std::vector<int> LastRow;  // and of the last row's
    std::vector<int> Here;
    std::vector<Sums> FoundSums;     // of the runs found again, by label
    std::vector<unsigned short> Row; // starting labels of one row
  };

  static uint32_t RunsOf(Band const &band) { return band.RowStarts.back(); }

  // The label fill over the whole image, in pieces on several threads.
  void FillLabelsInPieces(int64_t n)
  {
    unsigned short *l = this->m_Output->GetDataPointer();
    int64_t const pieces = std::clamp<int64_t>(n >> 18, 1, 16);
    ParallelFor(size_t(pieces),
                [&](size_t k)
                {
                  int64_t const from = n * int64_t(k) / pieces;
                  int64_t const to = n * int64_t(k + 1) / pieces;
                  if (m_RowFill)
                  {
                    m_RowFill(l + from, from, to);
                  }
                  else
                  {
                    m_LabelFill(l, from, to);
                  }
                });
  }

  // The row of starting labels the raster passes read for row y: the
  // label image's own, or with a row fill the band's row, filled.
  unsigned short const *StartingLabels(Band &band, int y, int width) const
  {
    int64_t const row = int64_t(y) * width;
    if (!m_ByRows)
    {
      return this->m_Output->GetDataPointer() + row;
    }
    band.Row.resize(size_t(width));
    m_RowFill(band.Row.data(), row, row + width);
    return band.Row.data();
  }

  // Rows per band: bands of at least 2^17 pixels, at most 64 bands and six
  // a thread, one band on one thread. The work lies where a picture is lit,
  // often in a part of its rows: small bands spread that part over every
  // thread.
  int BandRows(int width, int height) const
  {
    if (m_BandRows > 0)
    {
      return m_BandRows;
    }
    int64_t const n = int64_t(width) * height;
    unsigned const workers = ParallelWorkers();
    int64_t const bands =
        std::min<int64_t>(std::clamp<int64_t>(n >> 17, 1, 64), workers > 1 ? 6 * workers : 1);
    return int((height + bands - 1) / bands);
  }

  // Whether one pixel of [from, to) of a row joins the pixel above it.
  static bool Joined(SampleType const *row, int64_t stride, int from, int to, int threshold)
  {
    SampleType const *p = row + int64_t(from) * Components;
    for (int t = from; t < to; ++t, p += Components)
    {
      if (TCompare::Compare(p - stride, p) < threshold)
      {
        return true;
      }
    }
    return false;
  }

  // The run starting at or after x in one row: [x, end), its intensity
  // and its x-weighted intensity; false when the row has no free pixel
  // left. `taken` carries the end of the span of free labels the last run
  // lay in from run to run of a row (0 at the row's start), so that each
  // span is looked for once.
  bool NextRun(SampleType const *pixels, unsigned short const *free, int width, int &x, int &end,
               uint64_t &intensity, uint64_t &weightedX, int &taken) const
  {
    bool const all = m_Initialize; // every pixel is free
    int const threshold = m_Threshold;
    uint64_t const floor = uint64_t(m_ScanFloor);
    int at = x;
    // The run cannot pass the next pixel that is not free.
    int stop = width;
    if (all)
    {
      at = floor > 0 ? FirstBright(pixels, x, width, floor) : x;
    }
    else
    {
      while (true)
      {
        if (at >= taken)
        {
          at = FirstFree(free, at, width);
          taken = at < width ? FirstTaken(free, at + 1, width) : width;
        }
        stop = taken;
        if (floor == 0 || at >= width)
        {
          break;
        }
        at = FirstBright(pixels, at, stop, floor);
        if (at < stop)
        {
          break;
        }
      }
    }
    x = at;
    if (at >= width)
    {
      return false;
    }
    // Everything the loop changes lives in locals, written back once:
    // stores through the references would be repeated for every pixel.
    // The pixel before is kept in a local copy too.
    SampleType const *p = pixels + int64_t(at) * Components;
    SampleType before[Components];
    std::copy(p, p + Components, before);
    uint64_t sum = IntensityOf(before);
    uint64_t weighted = uint64_t(at) * sum;
    int e = at + 1;
    int oneByOne = e; // pixels before it are not tried sixteen at a time
    while (e < stop)
    {
      if constexpr (Blocks())
      {
        // Blocks of 32, then of sixteen pixels at once where they plainly
        // join; the block of sixteen also reads the pixel after it, which
        // lies inside the row.
        if (e >= oneByOne && e + 32 <= stop && Wide())
        {
          int const past =
              JoinedBlocksWide(pixels, e, stop, m_JoinLimit, m_ScanFloor, sum, weighted);
          if (past > e)
          {
            e = past;
            p = pixels + int64_t(e - 1) * Components;
            std::copy(p, p + Components, before);
            continue;
          }
        }
        if (e >= oneByOne && e + 17 <= stop)
        {
          uint64_t blockSum = 0;
          uint64_t blockWeighted = 0;
          if (JoinedBlock(pixels + int64_t(e) * Components, m_JoinLimit, m_ScanFloor, blockSum,
                          blockWeighted))
          {
            sum += blockSum;
            weighted += uint64_t(e) * blockSum + blockWeighted;
            e += 16;
            p = pixels + int64_t(e - 1) * Components;
            std::copy(p, p + Components, before);
            continue;
          }
          oneByOne = e + 16;
        }
      }
      p += Components;
      SampleType here[Components];
      std::copy(p, p + Components, here);
      if (TCompare::Compare(before, here) >= threshold)
      {
        break;
      }
      uint64_t const i = IntensityOf(here);
      if (i < floor)
      {
        break;
      }
      sum += i;
      weighted += uint64_t(e) * i;
      ++e;
      std::copy(here, here + Components, before);
    }
    end = e;
    intensity = sum;
    weightedX = weighted;
    return true;
  }

  // The first pixel at or after x whose intensity reaches the floor, or
  // width; reads no pixel at or after width.
  static int FirstBright(SampleType const *pixels, int x, int width, uint64_t floor)
  {
    if constexpr (Blocks())
    {
      if (Wide())
      {
        x = DarkBlocksWide(pixels, x, width, int(floor));
      }
      // Sixteen at a time while the pixel after them lies in the row.
      for (; x + 17 <= width; x += 16)
      {
        uint64_t const bright = ~DarkBits(pixels + int64_t(x) * Components, int(floor)) & PixelBits;
        if (bright)
        {
          return x + __builtin_ctzll(bright) / 3;
        }
      }
    }
    SampleType const *p = pixels + int64_t(x) * Components;
    for (; x < width && IntensityOf(p) < floor; ++x, p += Components)
    {
    }
    return x;
  }

  // Whether runs of colour bytes go sixteen pixels at a time.
  static constexpr bool Blocks()
  {
#if defined(__SSE2__) && defined(__x86_64__)
    return std::is_same_v<SampleType, unsigned char> && Components == 3 &&
           (std::is_same_v<TCompare, PixelCompare<unsigned char, 3>> ||
            std::is_same_v<TCompare, PixelIntensityCompare<unsigned char, 3>>);
#else
    return false;
#endif
  }

  // The largest channel difference d for which the comparison of two
  // pixels differing d in every channel (3 d^2 apart in colour, 3 d in
  // intensity) is below the threshold: pixels no channel of which differs
  // more from the pixel before always join it.
  static int JoinLimit(int threshold)
  {
    int d = -1;
    while (d < 255 && Apart(d + 1) < threshold)
    {
      ++d;
    }
    return d;
  }
  static int Apart(int d)
  {
    if constexpr (std::is_same_v<TCompare, PixelIntensityCompare<unsigned char, 3>>)
    {
      return 3 * d;
    }
    return 3 * d * d;
  }

  // Bit 3k of the bit masks of sixteen colour pixels stands for pixel k.
  static constexpr uint64_t PixelBits = 0x249249249249ull;

#if defined(__SSE2__) && defined(__x86_64__)
  // Bit 3k set when pixel k of the sixteen colour pixels from q on is
  // below the floor (1..32767); reads the pixel after them too.
  __attribute__((always_inline)) static uint64_t DarkBits(unsigned char const *q, int floor)
  {
    __m128i const zero = _mm_setzero_si128();
    // Plain cases first: every byte at least floor / 3 (rounded up), so no
    // pixel is dark, or every byte below it, so all are.
    __m128i const b0 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q));
    __m128i const b1 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 16));
    __m128i const b2 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 32));
    int const third = (floor + 2) / 3;
    if (third <= 255)
    {
      __m128i const least = _mm_min_epu8(b0, _mm_min_epu8(b1, b2));
      __m128i const lacking = _mm_subs_epu8(_mm_set1_epi8(char(third)), least);
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(lacking, zero)) == 0xFFFF)
      {
        return 0;
      }
    }
    if (third >= 1)
    {
      __m128i const most = _mm_max_epu8(b0, _mm_max_epu8(b1, b2));
      __m128i const over = _mm_subs_epu8(most, _mm_set1_epi8(char(std::min(third - 1, 255))));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)) == 0xFFFF)
      {
        return PixelBits;
      }
    }
    __m128i const f = _mm_set1_epi16(short(std::min(floor, 32767)));
    uint64_t below = 0;
    for (int k = 0; k < 3; ++k)
    {
      // Lane j holds b[j] + b[j+1] + b[j+2]: at j = 3k the intensity of
      // pixel k.
      __m128i const n0 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 16 * k));
      __m128i const n1 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 1 + 16 * k));
      __m128i const n2 = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 2 + 16 * k));
      __m128i const lo =
          _mm_add_epi16(_mm_unpacklo_epi8(n0, zero),
                        _mm_add_epi16(_mm_unpacklo_epi8(n1, zero), _mm_unpacklo_epi8(n2, zero)));
      __m128i const hi =
          _mm_add_epi16(_mm_unpackhi_epi8(n0, zero),
                        _mm_add_epi16(_mm_unpackhi_epi8(n1, zero), _mm_unpackhi_epi8(n2, zero)));
      __m128i const dark = _mm_packs_epi16(_mm_cmplt_epi16(lo, f), _mm_cmplt_epi16(hi, f));
      below |= uint64_t(unsigned(_mm_movemask_epi8(dark))) << (16 * k);
    }
    return below;
  }

  // Sixteen colour pixels from q on: true when each joins the one before
  // it by differing at most `limit` in every channel and each reaches the
  // floor; then their summed intensity and the sum of k x intensity of the
  // k-th. False says nothing about single pixels.
  __attribute__((always_inline)) static bool
  JoinedBlock(unsigned char const *q, int limit, int floor, uint64_t &sum, uint64_t &weighted)
  {
    if (limit < 0)
    {
      return false;
    }
    __m128i const zero = _mm_setzero_si128();
    __m128i const most = _mm_set1_epi8(char(limit));
    __m128i a[3];
    __m128i over = zero;
    for (int k = 0; k < 3; ++k)
    {
      a[k] = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q + 16 * k));
      __m128i const b = _mm_loadu_si128(reinterpret_cast<__m128i const *>(q - 3 + 16 * k));
      __m128i const d = _mm_or_si128(_mm_subs_epu8(a[k], b), _mm_subs_epu8(b, a[k]));
      over = _mm_or_si128(over, _mm_subs_epu8(d, most));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(over, zero)) != 0xFFFF)
    {
      return false;
    }
    __m128i w[6];
    for (int k = 0; k < 3; ++k)
    {
      w[2 * k] = _mm_unpacklo_epi8(a[k], zero);
      w[2 * k + 1] = _mm_unpackhi_epi8(a[k], zero);
    }
    if (floor > 0 && (DarkBits(q, floor) & PixelBits))
    {
      return false;
    }
    __m128i total = zero;
    for (int k = 0; k < 3; ++k)
    {
      total = _mm_add_epi64(total, _mm_sad_epu8(a[k], zero));
    }
    sum = uint64_t(_mm_cvtsi128_si64(total)) +
          uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    // Byte j belongs to pixel j / 3.
    alignas(16) static constexpr short PixelOfByte[48] = {
        0, 0, 0, 1, 1, 1, 2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  7,
        8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15};
    __m128i acc = zero;
    for (int v = 0; v < 6; ++v)
    {
      acc = _mm_add_epi32(
          acc, _mm_madd_epi16(
                   w[v], _mm_load_si128(reinterpret_cast<__m128i const *>(PixelOfByte + 8 * v))));
    }
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(1, 0, 3, 2)));
    acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, _MM_SHUFFLE(2, 3, 0, 1)));
    weighted = uint64_t(uint32_t(_mm_cvtsi128_si32(acc)));
    return true;
  }
#else
  static uint64_t DarkBits(unsigned char const *, int)
  {
    return 0;
  }
  static bool JoinedBlock(unsigned char const *, int, int, uint64_t &, uint64_t &)
  {
    return false;
  }
#endif

#if defined(__x86_64__)
  // Blocks of 32 colour pixels of one row from pixel e on, taken while
  // each pixel joins the one before it by differing at most `limit` in
  // every channel and (with a floor) no byte lies below a third of the
  // floor, and while the block ends at or before stop; their summed
  // intensity and x-weighted intensity added to sum and weighted. Returns
  // the pixel after the last block taken (e when none). The sums stay in
  // vector lanes until the end: block b, from pixel e + 32 b with sum S_b,
  // adds (e + 32 b) S_b and its weights within to weighted, and
  // sum_b b S_b = (m - 1) T - sum_b P_b with P_b = S_0 + .. + S_(b-1) and
  // T the total of the m blocks.
  __attribute__((target("avx2"))) static int JoinedBlocksWide(unsigned char const *pixels, int e,
                                                              int stop, int limit, int floor,
                                                              uint64_t &sum, uint64_t &weighted)
  {
    int const third = (floor + 2) / 3;
    if (limit < 0 || third > 255)
    {
      return e;
    }
    // Byte j of a block belongs to pixel j / 3.
    alignas(32) static constexpr signed char PixelOfByte[96] = {
        0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,
        6,  7,  7,  7,  8,  8,  8,  9,  9,  9,  10, 10, 10, 11, 11, 11, 12, 12, 12, 13,
        13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 16, 17, 17, 17, 18, 18, 18, 19, 19, 19,
        20, 20, 20, 21, 21, 21, 22, 22, 22, 23, 23, 23, 24, 24, 24, 25, 25, 25, 26, 26,
        26, 27, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31};
    __m256i const zero = _mm256_setzero_si256();
    __m256i const ones = _mm256_set1_epi16(1);
    __m256i const most = _mm256_set1_epi8(char(limit));
    __m256i const least = _mm256_set1_epi8(char(std::max(third, 0)));
    __m256i const weight0 = _mm256_load_si256(reinterpret_cast<__m256i const *>(PixelOfByte));
    __m256i const weight1 = _mm256_load_si256(reinterpret_cast<__m256i const *>(PixelOfByte + 32));
    __m256i const weight2 = _mm256_load_si256(reinterpret_cast<__m256i const *>(PixelOfByte + 64));
    while (e + 32 <= stop)
    {
      // Lanes of 64 bits: P_b, sum_b P_b; of 32 bits: the weights within
      // the blocks, flushed before they could overflow.
      __m256i total = zero;
      __m256i partial = zero;
      __m256i within = zero;
      int const first = e;
      int blocks = 0;
      for (; blocks < 4096 && e + 32 <= stop; ++blocks, e += 32)
      {
        // lddqu: one unaligned load, where the compiler would split loadu
        // in two.
        unsigned char const *q = pixels + int64_t(e) * 3;
        __m256i const a0 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q));
        __m256i const a1 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 32));
        __m256i const a2 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 64));
        __m256i const b0 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q - 3));
        __m256i const b1 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 29));
        __m256i const b2 = _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 61));
        __m256i const d0 = _mm256_or_si256(_mm256_subs_epu8(a0, b0), _mm256_subs_epu8(b0, a0));
        __m256i const d1 = _mm256_or_si256(_mm256_subs_epu8(a1, b1), _mm256_subs_epu8(b1, a1));
        __m256i const d2 = _mm256_or_si256(_mm256_subs_epu8(a2, b2), _mm256_subs_epu8(b2, a2));
        __m256i const d = _mm256_max_epu8(d0, _mm256_max_epu8(d1, d2));
        __m256i over = _mm256_subs_epu8(d, most);
        if (floor > 0)
        {
          __m256i const darkest = _mm256_min_epu8(a0, _mm256_min_epu8(a1, a2));
          over = _mm256_or_si256(over, _mm256_subs_epu8(least, darkest));
        }
        if (!_mm256_testz_si256(over, over))
        {
          break;
        }
        __m256i const s = _mm256_add_epi64(
            _mm256_sad_epu8(a0, zero),
            _mm256_add_epi64(_mm256_sad_epu8(a1, zero), _mm256_sad_epu8(a2, zero)));
        partial = _mm256_add_epi64(partial, total);
        total = _mm256_add_epi64(total, s);
        __m256i const pairs = _mm256_add_epi32(
            _mm256_madd_epi16(_mm256_maddubs_epi16(a0, weight0), ones),
            _mm256_add_epi32(_mm256_madd_epi16(_mm256_maddubs_epi16(a1, weight1), ones),
                             _mm256_madd_epi16(_mm256_maddubs_epi16(a2, weight2), ones)));
        within = _mm256_add_epi32(within, pairs);
      }
      if (blocks == 0)
      {
        break;
      }
      alignas(32) uint64_t t[4], pp[4];
      alignas(32) uint32_t w[8];
      _mm256_store_si256(reinterpret_cast<__m256i *>(t), total);
      _mm256_store_si256(reinterpret_cast<__m256i *>(pp), partial);
      _mm256_store_si256(reinterpret_cast<__m256i *>(w), within);
      uint64_t const T = t[0] + t[1] + t[2] + t[3];
      uint64_t const P = pp[0] + pp[1] + pp[2] + pp[3];
      uint64_t W = 0;
      for (uint32_t x : w)
      {
        W += x;
      }
      sum += T;
      weighted += uint64_t(first) * T + 32 * (uint64_t(blocks - 1) * T - P) + W;
      if (e + 32 > stop || blocks < 4096)
      {
        break;
      }
    }
    return e;
  }

  // Past the blocks of 32 colour pixels from x on that lie in the row and
  // have no byte of a third of the floor: all of them below the floor
  // (1..32767).
  __attribute__((target("avx2"))) static int DarkBlocksWide(unsigned char const *pixels, int x,
                                                            int width, int floor)
  {
    int const third = (floor + 2) / 3;
    __m256i const most = _mm256_set1_epi8(char(std::min(third - 1, 255)));
    for (; x + 32 <= width; x += 32)
    {
      unsigned char const *q = pixels + int64_t(x) * 3;
      __m256i const brightest = _mm256_max_epu8(
          _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q)),
          _mm256_max_epu8(_mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 32)),
                          _mm256_lddqu_si256(reinterpret_cast<__m256i const *>(q + 64))));
      __m256i const over = _mm256_subs_epu8(brightest, most);
      if (!_mm256_testz_si256(over, over))
      {
        break;
      }
    }
    return x;
  }

  static bool Wide()
  {
    static bool const avx2 = __builtin_cpu_supports("avx2");
    return avx2;
  }
#else
  static int DarkBlocksWide(unsigned char const *, int x, int, int)
  {
    return x;
  }
  static int JoinedBlocksWide(unsigned char const *, int e, int, int, int, uint64_t &, uint64_t &)
  {
    return e;
  }
  static bool Wide()
  {
    return false;
  }
#endif

  // Pass 1 over one band: its runs, united within the band.
  void ScanBand(Band &band, int width) const
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    int const threshold = m_Threshold;
    int64_t const stride = int64_t(width) * Components;
    std::vector<uint32_t> &parent = band.Parent;
    parent.clear();
    auto root = [&parent](uint32_t a)
    {
      while (parent[a] != a)
      {
        parent[a] = parent[parent[a]];
        a = parent[a];
      }
      return a;
    };
    std::vector<Run> &runs = band.Runs;
    runs.clear();
    size_t const keptRuns = size_t(int64_t(width) * (band.End - band.First) / 32);
    band.Keep = true;
    std::vector<uint32_t> &rowStarts = band.RowStarts; // first run of each row
    rowStarts.assign(size_t(band.End - band.First) + 1, 0);
    // The runs of the row above and of this row, as start and end.
    std::vector<int> &above = band.LastRow;
    std::vector<int> &current = band.Here;
    above.clear();
    uint32_t firstAbove = 0;
    for (int y = band.First; y < band.End; ++y)
    {
      int64_t const row = int64_t(y) * width;
      SampleType const *pixels = in + row * Components;
      unsigned short const *free = StartingLabels(band, y, width);
      current.clear();
      uint32_t const firstHere = uint32_t(parent.size());
      rowStarts[size_t(y - band.First)] = firstHere;
      size_t j = 0; // the first run above that may touch this one
      uint64_t intensity = 0;
      uint64_t weightedX = 0;
      int taken = 0;
      for (int x = 0, end = 0; NextRun(pixels, free, width, x, end, intensity, weightedX, taken);
           x = end)
      {
        uint32_t const id = uint32_t(parent.size());
        parent.push_back(id);
        current.push_back(x);
        current.push_back(end);
        if (band.Keep && runs.size() < keptRuns)
        {
          runs.push_back(Run{x, end, intensity, weightedX});
        }
        else if (band.Keep)
        {
          band.Keep = false;
          runs.clear();
          runs.shrink_to_fit();
        }
        while (j < above.size() && above[j + 1] <= x)
        {
          j += 2;
        }
        // One joined pixel pair unites two runs; the rest of their overlap
        // need not be looked at.
        for (size_t k = j; k < above.size() && above[k] < end; k += 2)
        {
          if (Joined(pixels, stride, std::max(x, above[k]), std::min(end, above[k + 1]), threshold))
          {
            uint32_t const a = root(id);
            uint32_t const b = root(firstAbove + uint32_t(k / 2));
            if (a != b)
            {
              // The older class stays the root, so parents never point
              // forward.
              parent[std::max(a, b)] = std::min(a, b);
            }
          }
        }
      }
      if (y == band.First)
      {
        band.FirstRow = current;
      }
      std::swap(above, current);
      firstAbove = firstHere;
    }
    rowStarts[size_t(band.End - band.First)] = uint32_t(parent.size());
  }

  // Pass 2 over one band: the labels of its runs (labelOf, by the band's
  // run number) written out, and with `sums` the runs found again summed.
  // Below a floor tested here, the pixels between runs are excluded.
  void LabelBand(Band &band, int width, uint32_t const *labelOf, Sums *sums) const
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    unsigned short *l = this->m_Output->GetDataPointer();
    // Every pixel between runs is excluded when the passes test the
    // exclusions themselves.
    bool const gaps = m_ScanFloor > 0 || m_ByRows;
    if (band.Keep && gaps)
    {
      // Whole rows: each put together in the band's row, then streamed
      // past the caches, which a label image of a camera picture would
      // only flush, without reading the lines first.
      band.Row.resize(size_t(width));
      unsigned short *row = band.Row.data();
      for (int y = band.First; y < band.End; ++y)
      {
        int done = 0;
        for (uint32_t id = band.RowStarts[size_t(y - band.First)];
             id < band.RowStarts[size_t(y - band.First) + 1]; ++id)
        {
          Run const &r = band.Runs[id];
          uint32_t const f = labelOf[id];
          FillLabels(row + done, r.Start - done, ExcludedLabel);
          FillLabels(row + r.Start, r.End - r.Start,
                     f == Dropped ? (unsigned short)0 : (unsigned short)f);
          done = r.End;
        }
        FillLabels(row + done, width - done, ExcludedLabel);
        StreamLabels(l + int64_t(y) * width, row, width);
      }
#if defined(__SSE2__)
      _mm_sfence();
#endif
      return;
    }
    if (band.Keep)
    {
      for (int y = band.First; y < band.End; ++y)
      {
        unsigned short *labels = l + int64_t(y) * width;
        int done = 0;
        for (uint32_t id = band.RowStarts[size_t(y - band.First)];
             id < band.RowStarts[size_t(y - band.First) + 1]; ++id)
        {
          Run const &r = band.Runs[id];
          uint32_t const f = labelOf[id];
          if (gaps)
          {
            FillLabels(labels + done, r.Start - done, ExcludedLabel);
          }
          FillLabels(labels + r.Start, r.End - r.Start,
                     f == Dropped ? (unsigned short)0 : (unsigned short)f);
          done = r.End;
        }
        if (gaps)
        {
          FillLabels(labels + done, width - done, ExcludedLabel);
        }
      }
      return;
    }
    uint32_t id = 0;
    for (int y = band.First; y < band.End; ++y)
    {
      int64_t const row = int64_t(y) * width;
      SampleType const *pixels = in + row * Components;
      unsigned short *labels = l + row;
      uint64_t intensity = 0;
      uint64_t weightedX = 0;
      int done = 0;
      unsigned short const *free = m_ByRows ? StartingLabels(band, y, width) : labels;
      int taken = 0;
      for (int x = 0, end = 0; NextRun(pixels, free, width, x, end, intensity, weightedX, taken);
           x = end)
      {
        if (gaps)
        {
          FillLabels(labels + done, x - done, ExcludedLabel);
        }
        done = end;
        uint32_t const f = labelOf[id++];
        if (f == Dropped)
        {
          FillLabels(labels + x, end - x, 0);
          continue;
        }
        FillLabels(labels + x, end - x, (unsigned short)f);
        Sums &s = sums[f];
        s.Count += uint64_t(end - x);
        s.Intensity += intensity;
        s.X += weightedX;
        s.Y += uint64_t(y) * intensity;
      }
      if (gaps)
      {
        FillLabels(labels + done, width - done, ExcludedLabel);
      }
    }
  }

  // The first free (0) label at or after x, or width.
  static int FirstFree(unsigned short const *free, int x, int width)
  {
#if defined(__SSE2__)
    __m128i const zero = _mm_setzero_si128();
    // 32 at a time past long spans of taken labels (outside a lit region).
    for (; x + 32 <= width; x += 32)
    {
      __m128i const *q = reinterpret_cast<__m128i const *>(free + x);
      __m128i const zeros =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(q), zero),
                                    _mm_cmpeq_epi16(_mm_loadu_si128(q + 1), zero)),
                       _mm_or_si128(_mm_cmpeq_epi16(_mm_loadu_si128(q + 2), zero),
                                    _mm_cmpeq_epi16(_mm_loadu_si128(q + 3), zero)));
      if (_mm_movemask_epi8(zeros) != 0)
      {
        break;
      }
    }
    for (; x + 8 <= width; x += 8)
    {
      __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const *>(free + x));
      if (int const bits = _mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)))
      {
        return x + __builtin_ctz(unsigned(bits)) / 2;
      }
    }
#endif
    while (x < width && free[x] != 0)
    {
      ++x;
    }
    return x;
  }

  // The first label at or after x that is not free (not 0), or width.
  static int FirstTaken(unsigned short const *free, int x, int width)
  {
#if defined(__SSE2__)
    __m128i const zero = _mm_setzero_si128();
    // 32 at a time over long spans of free labels (inside a lit region).
    for (; x + 32 <= width; x += 32)
    {
      __m128i const *q = reinterpret_cast<__m128i const *>(free + x);
      __m128i const any =
          _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                       _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(any, zero)) != 0xFFFF)
      {
        break;
      }
    }
    for (; x + 8 <= width; x += 8)
    {
      __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const *>(free + x));
      if (int const bits = ~_mm_movemask_epi8(_mm_cmpeq_epi16(v, zero)) & 0xFFFF)
      {
        return x + __builtin_ctz(unsigned(bits)) / 2;
      }
    }
#endif
    while (x < width && free[x] == 0)
    {
      ++x;
    }
    return x;
  }

  // to[0, count) = from[0, count), stored past the caches where aligned.
  static void StreamLabels(unsigned short *to, unsigned short const *from, int count)
  {
    int k = 0;
#if defined(__SSE2__)
    for (; k < count && (reinterpret_cast<uintptr_t>(to + k) & 15) != 0; ++k)
    {
      to[k] = from[k];
    }
    for (; k + 8 <= count; k += 8)
    {
      _mm_stream_si128(reinterpret_cast<__m128i *>(to + k),
                       _mm_loadu_si128(reinterpret_cast<__m128i const *>(from + k)));
    }
#endif
    for (; k < count; ++k)
    {
      to[k] = from[k];
    }
  }

  static void FillLabels(unsigned short *labels, int count, unsigned short value)
  {
    int k = 0;
#if defined(__SSE2__)
    __m128i const v = _mm_set1_epi16(short(value));
    for (; k + 8 <= count; k += 8)
    {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(labels + k), v);
    }
#endif
    for (; k < count; ++k)
    {
      labels[k] = value;
    }
  }

  // Any comparison: each region is grown depth first from its seed through an
  // explicit stack (left, right, up, down).
  int LabelByGrowth(int width, int height)
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    unsigned short *l = this->m_Output->GetDataPointer();
    int64_t const n = int64_t(width) * int64_t(height);
    std::vector<int64_t> stack;
    stack.reserve(size_t(std::max<int64_t>(n / 8, 16)));
    int const threshold = m_Threshold;
    unsigned label = 0;
    for (int64_t seed = 0; seed < n; ++seed)
    {
      if (l[seed] != 0)
      {
        continue;
      }
      if (++label == ExcludedLabel)
      {
        return KVX_TOO_MANY_REGIONS;
      }
      unsigned short const current = (unsigned short)label;
      Sums s;
      l[seed] = current;
      s.Add(IntensityOf(in + seed * Components), int(seed % width), int(seed / width));
      stack.push_back(seed);
      while (!stack.empty())
      {
        int64_t const p = stack.back();
        stack.pop_back();
        int const y = int(p / width);
        int const x = int(p - int64_t(y) * width);
        SampleType const *pp = in + p * Components;
        auto visit = [&](int64_t q, int qx, int qy)
        {
          if (l[q] == 0 && TCompare::Compare(in + q * Components, pp) < threshold)
          {
            l[q] = current;
            s.Add(IntensityOf(in + q * Components), qx, qy);
            stack.push_back(q);
          }
        };
        if (x > 0)
        {
          visit(p - 1, x - 1, y);
        }
        if (x + 1 < width)
        {
          visit(p + 1, x + 1, y);
        }
        if (y > 0)
        {
          visit(p - width, x, y - 1);
        }
        if (y + 1 < height)
        {
          visit(p + width, x, y + 1);
        }
      }
      AppendRegion(current, s);
    }
    return 0;
  }

  bool m_Initialize = true;
  int m_Threshold = -1;
  Stack<ConnectedRegion> *m_Regions = nullptr;
  // Working memory of the raster passes, kept between updates: one entry
  // per run of free pixels, and each band's own.
  std::vector<uint32_t> m_Parent;
  std::vector<Band> m_Bands;
  int m_BandRows = 0;
  int m_IntensityFloor = 0;
  // What the raster passes of one Update use: the floor they test
  // themselves (0: none) and the channel difference that always joins.
  int m_ScanFloor = 0;
  int m_JoinLimit = -1;
  bool m_WriteLabels = true;
  // Bands of the last raster passes (0: the label image holds everything).
  size_t m_ScannedBands = 0;
  std::function<void(unsigned short *, int64_t, int64_t)> m_LabelFill;
  std::function<void(unsigned short *, int64_t, int64_t)> m_RowFill;
  // Whether this Update's raster passes fill rows of their own.
  bool m_ByRows = false;

  kvxNoCopyMacro(ImageConnectivity);
};
} // namespace kvx

#endif
