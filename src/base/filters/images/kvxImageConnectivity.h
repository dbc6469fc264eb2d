// kvx::ImageConnectivity<TInput,TCompare> labels the 4-connected regions of
// an image into a 16-bit label image (its output) and lists them as
// kvx::ConnectedRegion records. A neighbour joins a region when
// TCompare::Compare(neighbour, pixel) is strictly below Threshold. Labels run
// 1..65534 in the order in which a raster scan meets each region's first
// pixel; 0 is "not labelled" and 65535 "excluded" (pre-mark pixels with 65535
// and set Initialize false to keep them out of every region).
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
#include "kvxPixelCompare.h"
#include "kvxStack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kvx
{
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
  // Owned by the filter; replaced by every Update.
  Stack<ConnectedRegion> *GetRegions() const { return m_Regions; }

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
    // The raster passes write every label themselves.
    bool const scan = TCompare::Symmetric && m_Threshold > 0;
    if (m_Initialize && n > 0 && !scan)
    {
      std::memset(labels->GetDataPointer(), 0, size_t(n) * sizeof(unsigned short));
    }
    delete m_Regions;
    m_Regions = new Stack<ConnectedRegion>(int(std::clamp<int64_t>(n / 10, 1, 65535)));
    if (n == 0)
    {
      return 0;
    }
    if (m_Threshold <= 0)
    {
      return LabelSinglePixels(width, height);
    }
    if constexpr (TCompare::Symmetric)
    {
      return LabelByScan(width, height);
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
  // the depth-first scan: a class is numbered when the scan meets its first
  // pixel, which is the seed the depth-first scan would grow it from.
  int LabelByScan(int width, int height)
  {
    SampleType const *in = this->m_Input->GetDataPointer();
    unsigned short *l = this->m_Output->GetDataPointer();
    int64_t const n = int64_t(width) * int64_t(height);
    // Working labels, kept between updates so that pictures of one size
    // reuse their memory; every entry is written before it is read.
    if (m_Provisional.size() < size_t(n))
    {
      m_Provisional.clear();
      m_Provisional.shrink_to_fit();
      m_Provisional.resize(size_t(n));
    }
    uint32_t *provisional = m_Provisional.data();
    std::vector<uint32_t> &parent = m_Parent;
    parent.clear();
    parent.push_back(0);
    auto root = [&parent](uint32_t a)
    {
      while (parent[a] != a)
      {
        parent[a] = parent[parent[a]];
        a = parent[a];
      }
      return a;
    };
    bool const all = m_Initialize; // every pixel is free
    int const threshold = m_Threshold;
    for (int y = 0; y < height; ++y)
    {
      int64_t const row = int64_t(y) * width;
      uint32_t *prov = provisional + row;
      uint32_t const *above = y > 0 ? prov - width : nullptr;
      SampleType const *pixel = in + row * Components;
      unsigned short const *free = l + row;
      for (int x = 0; x < width; ++x, pixel += Components)
      {
        if (!all && free[x] != 0)
        {
          prov[x] = 0;
          continue;
        }
        uint32_t left = 0;
        uint32_t up = 0;
        if (x > 0 && prov[x - 1] && TCompare::Compare(pixel - Components, pixel) < threshold)
        {
          left = prov[x - 1];
        }
        if (above && above[x] &&
            TCompare::Compare(pixel - int64_t(width) * Components, pixel) < threshold)
        {
          up = above[x];
        }
        if (left == up)
        {
          if (!left)
          {
            left = uint32_t(parent.size());
            parent.push_back(left);
          }
          prov[x] = left;
        }
        else if (!up)
        {
          prov[x] = left;
        }
        else if (!left)
        {
          prov[x] = up;
        }
        else
        {
          prov[x] = left;
          uint32_t const a = root(left);
          uint32_t const b = root(up);
          if (a != b)
          {
            // The older class stays the root, so parents never point forward.
            parent[std::max(a, b)] = std::min(a, b);
          }
        }
      }
    }
    // Parents point backwards: one forward pass flattens every class.
    for (size_t i = 1; i < parent.size(); ++i)
    {
      parent[i] = parent[parent[i]];
    }
    constexpr uint32_t Unnumbered = 0;
    constexpr uint32_t Dropped = 0xFFFFFFFFu;
    std::vector<uint32_t> number(parent.size(), Unnumbered);
    std::vector<Sums> sums(1);
    sums.reserve(1024);
    bool tooMany = false;
    // Runs of one working label are summed in registers and added once.
    for (int y = 0; y < height; ++y)
    {
      int64_t const row = int64_t(y) * width;
      uint32_t const *prov = provisional + row;
      SampleType const *pixels = in + row * Components;
      unsigned short *labels = l + row;
      for (int x = 0; x < width;)
      {
        uint32_t const c = prov[x];
        int end = x + 1;
        while (end < width && prov[end] == c)
        {
          ++end;
        }
        if (!c)
        {
          x = end;
          continue;
        }
        uint32_t &f = number[parent[c]];
        if (f == Unnumbered)
        {
          if (tooMany || sums.size() == ExcludedLabel)
          {
            tooMany = true;
            f = Dropped;
          }
          else
          {
            f = uint32_t(sums.size());
            sums.emplace_back();
          }
        }
        unsigned short const value = f == Dropped ? 0 : (unsigned short)f;
        std::fill(labels + x, labels + end, value);
        if (f != Dropped)
        {
          uint64_t intensity = 0;
          uint64_t weightedX = 0;
          for (int k = x; k < end; ++k)
          {
            uint64_t const i = IntensityOf(pixels + int64_t(k) * Components);
            intensity += i;
            weightedX += uint64_t(k) * i;
          }
          Sums &s = sums[f];
          s.Count += uint64_t(end - x);
          s.Intensity += intensity;
          s.X += weightedX;
          s.Y += uint64_t(y) * intensity;
        }
        x = end;
      }
    }
    for (size_t f = 1; f < sums.size(); ++f)
    {
      AppendRegion((unsigned short)f, sums[f]);
    }
    return tooMany ? KVX_TOO_MANY_REGIONS : 0;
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
  std::vector<uint32_t> m_Provisional;
  std::vector<uint32_t> m_Parent;

  kvxNoCopyMacro(ImageConnectivity);
};
} // namespace kvx

#endif
