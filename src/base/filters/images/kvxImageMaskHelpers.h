// Per-pixel operations over whole masks, label images and colour pictures
// that the filters and the bright-region search share. Each is one pass over
// the pixel block; images given together must be of one size.
//
//   kvx::mask::SetWhereZero(*mask, *labels, (unsigned short)65535);
#ifndef kvxImageMaskHelpers_h
#define kvxImageMaskHelpers_h

#include "kvxImageTraits.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
namespace mask
{
template <class TImage> int64_t PixelCount(TImage const &image)
{
  if (!image.GetDataPointer())
  {
    return 0;
  }
  return int64_t(image.GetWidth()) * int64_t(image.GetHeight());
}

// Every pixel becomes v.
template <class TImage> void Fill(TImage &image, typename ImageTraits<TImage>::SampleType v)
{
  std::fill_n(image.GetDataPointer(), PixelCount(image), v);
}

// 1 where the pixel was 0, else 0.
template <class TImage> void Invert(TImage &image)
{
  auto *p = image.GetDataPointer();
  for (int64_t i = 0, n = PixelCount(image); i < n; ++i)
  {
    p[i] = p[i] == 0 ? 1 : 0;
  }
}

// Every pixel below t becomes v.
template <class TImage>
void ReplaceBelow(TImage &image, int t, typename ImageTraits<TImage>::SampleType v)
{
  auto *p = image.GetDataPointer();
  for (int64_t i = 0, n = PixelCount(image); i < n; ++i)
  {
    if (int(p[i]) < t)
    {
      p[i] = v;
    }
  }
}

// The largest pixel value; 0 for an empty image.
template <class TImage> int GetMaxValue(TImage const &image)
{
  auto const *p = image.GetDataPointer();
  int64_t const n = PixelCount(image);
  return n == 0 ? 0 : int(*std::max_element(p, p + n));
}

// The largest value of each of the three channels.
template <class TImage> void GetChannelMaxima(TImage const &image, unsigned char maxima[3])
{
  maxima[0] = maxima[1] = maxima[2] = 0;
  auto const *p = image.GetDataPointer();
  for (int64_t i = 0, n = PixelCount(image); i < n; ++i, p += 3)
  {
    for (int c = 0; c < 3; ++c)
    {
      maxima[c] = std::max<unsigned char>(maxima[c], p[c]);
    }
  }
}

// The largest sum of the three channels of a pixel; 0 for an empty image.
template <class TImage> int GetMaxSum(TImage const &image)
{
  int best = 0;
  auto const *p = image.GetDataPointer();
  for (int64_t i = 0, n = PixelCount(image); i < n; ++i, p += 3)
  {
    best = std::max(best, int(p[0]) + int(p[1]) + int(p[2]));
  }
  return best;
}

// Bounding box of the set pixels, x1 and y1 one past the last; true when not
// empty (the box is then left as the image's size and 0 otherwise).
template <class TImage>
bool GetNonZeroBoundingBox(TImage const &image, int &x0, int &y0, int &x1, int &y1)
{
  int const width = image.GetWidth();
  int const height = image.GetHeight();
  x0 = width;
  y0 = height;
  x1 = 0;
  y1 = 0;
  auto const *p = image.GetDataPointer();
  if (!p)
  {
    return false;
  }
  for (int y = 0; y < height; ++y)
  {
    auto const *row = p + int64_t(y) * width;
    for (int x = 0; x < width; ++x)
    {
      if (row[x] != 0)
      {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x + 1);
        y0 = std::min(y0, y);
        y1 = y + 1;
      }
    }
  }
  return x1 > x0;
}

// Every label becomes 0.
template <class TImage> void Zero(TImage &labels)
{
  Fill(labels, 0);
}

// Every label equal to a becomes b.
template <class TImage>
void ReplaceValue(TImage &labels, typename ImageTraits<TImage>::SampleType a,
                  typename ImageTraits<TImage>::SampleType b)
{
  auto *p = labels.GetDataPointer();
  std::replace(p, p + PixelCount(labels), a, b);
}

// Every label not equal to a becomes b.
template <class TImage>
void ReplaceAllBut(TImage &labels, typename ImageTraits<TImage>::SampleType a,
                   typename ImageTraits<TImage>::SampleType b)
{
  auto *p = labels.GetDataPointer();
  for (int64_t i = 0, n = PixelCount(labels); i < n; ++i)
  {
    if (p[i] != a)
    {
      p[i] = b;
    }
  }
}

// The target pixel becomes v wherever the byte mask is 0.
template <class TMask, class TTarget>
void SetWhereZero(TMask const &mask, TTarget &target, typename ImageTraits<TTarget>::SampleType v)
{
  auto const *m = mask.GetDataPointer();
  auto *t = target.GetDataPointer();
  for (int64_t i = 0, n = std::min(PixelCount(mask), PixelCount(target)); i < n; ++i)
  {
    if (m[i] == 0)
    {
      t[i] = v;
    }
  }
}

// The target pixel becomes v wherever the source pixel is below t.
template <class TSource, class TTarget>
void SetWhereBelow(TSource const &source, TTarget &target, int t,
                   typename ImageTraits<TTarget>::SampleType v)
{
  auto const *s = source.GetDataPointer();
  auto *d = target.GetDataPointer();
  for (int64_t i = 0, n = std::min(PixelCount(source), PixelCount(target)); i < n; ++i)
  {
    if (int(s[i]) < t)
    {
      d[i] = v;
    }
  }
}

// The label becomes v where all three channels are below their limits.
template <class TColor, class TLabels>
void SetWhereDarker(TColor const &image, TLabels &labels, int const limits[3],
                    typename ImageTraits<TLabels>::SampleType v)
{
  auto const *c = image.GetDataPointer();
  auto *l = labels.GetDataPointer();
  for (int64_t i = 0, n = std::min(PixelCount(image), PixelCount(labels)); i < n; ++i, c += 3)
  {
    if (int(c[0]) < limits[0] && int(c[1]) < limits[1] && int(c[2]) < limits[2])
    {
      l[i] = v;
    }
  }
}

// The label becomes v where the sum of the three channels is below t.
template <class TColor, class TLabels>
void SetWhereSumBelow(TColor const &image, TLabels &labels, int t,
                      typename ImageTraits<TLabels>::SampleType v)
{
  auto const *c = image.GetDataPointer();
  auto *l = labels.GetDataPointer();
  for (int64_t i = 0, n = std::min(PixelCount(image), PixelCount(labels)); i < n; ++i, c += 3)
  {
    if (int(c[0]) + int(c[1]) + int(c[2]) < t)
    {
      l[i] = v;
    }
  }
}
} // namespace mask
} // namespace kvx

#endif
