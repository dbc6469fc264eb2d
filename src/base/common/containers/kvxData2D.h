// kvx::Data2D<T,N> is a picture: Width x Height pixels of N components each,
// rows one after another (first row first), the components of a pixel
// adjacent: component c of pixel (x, y) is element (y * Width + x) * N + c.
// Three-channel byte pictures hold blue, green, red, the order of 24-bit
// bitmaps. Cameras and filters pass pictures in this type.
//
//   auto *img = kvx::Data2D<unsigned char, 1>::New();
//   img->SetWidth(640);
//   img->SetHeight(480);
//   if (int err = img->Allocate()) return err;   // 0 or 89
//   img->Zero();
//   unsigned char const white = 255;
//   img->DrawLine(&white, 0, 0, 639, 479);
//   img->Release();
#ifndef kvxData2D_h
#define kvxData2D_h

#include "kvxTupleArray.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace kvx
{
template <class T, int N> class Data2D : public TupleArray<T, N>
{
public:
  typedef TupleArray<T, N> Base;
  kvxTypeMacro(Data2D, Base);
  kvxNewMacro(Data2D);

  int GetWidth() const { return m_Width; }
  void SetWidth(int w) { m_Width = w; }
  int GetHeight() const { return m_Height; }
  void SetHeight(int h) { m_Height = h; }

  // NumTuple becomes Width x Height, then a new block as TupleArray::Allocate;
  // 0, or 89 for a negative or 32-bit-overflowing size.
  int Allocate()
  {
    int64_t const tuples = static_cast<int64_t>(m_Width) * m_Height;
    if (m_Width < 0 || m_Height < 0 || tuples > std::numeric_limits<int>::max())
    {
      this->Deallocate();
      kvxErrorMacro(<< "Unable to allocate an image of " << m_Width << " x " << m_Height);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    this->m_NumTuple = static_cast<int>(tuples);
    return Base::Allocate();
  }

  // Size and pixels of the other picture; 0 or 89.
  int DeepCopy(Data2D const &other)
  {
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    this->m_NumTuple = other.m_NumTuple;
    return DataArray<T>::DeepCopy(other);
  }

  // The N components of pixel (x, y) (not tested against the size).
  T *GetPixel(int x, int y) const
  {
    return this->m_DataPointer + (static_cast<size_t>(y) * m_Width + x) * N;
  }

  // Brings (x, y) into the picture: past the end gives the last column or
  // row, negative gives 0.
  void ClampIndices(int &x, int &y) const
  {
    if (x >= m_Width)
    {
      x = m_Width - 1;
    }
    if (x < 0)
    {
      x = 0;
    }
    if (y >= m_Height)
    {
      y = m_Height - 1;
    }
    if (y < 0)
    {
      y = 0;
    }
  }
  void Clamp(int &x, int &y) const { ClampIndices(x, y); }

  // Sets the n + 1 pixels of the line, n = max(|dx|, |dy|), both ends
  // included; positions outside land on the border.
  void DrawLine(T const *value, int x0, int y0, int x1, int y1)
  {
    if (!HasPixels())
    {
      return;
    }
    // Spans in 64 bits: ends far outside the picture must not overflow.
    int64_t const dx = static_cast<int64_t>(x1) - x0;
    int64_t const dy = static_cast<int64_t>(y1) - y0;
    int64_t const n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    if (n == 0)
    {
      SetClamped(value, x0, y0);
      return;
    }
    for (int64_t i = 0; i <= n; ++i)
    {
      float const t = static_cast<float>(i) / static_cast<float>(n);
      int64_t const x = x0 + static_cast<int64_t>(std::floor(static_cast<float>(dx) * t + 0.5f));
      int64_t const y = y0 + static_cast<int64_t>(std::floor(static_cast<float>(dy) * t + 0.5f));
      SetClamped(value, x, y);
    }
  }

  // A new picture of the part [x0, x1) x [y0, y1): row r holds copies of
  // pixels x0 ... x1 - 1 of row y0 + r (for a grid of points, undefined
  // points stay undefined). The caller releases it. Null, logged, when the
  // part does not lie inside this picture or memory fails.
  Data2D *Crop(int const &x0, int const &y0, int const &x1, int const &y1) const
  {
    if (x0 < 0 || y0 < 0 || x1 < x0 || y1 < y0 || x1 > m_Width || y1 > m_Height ||
        (x1 > x0 && y1 > y0 && !HasPixels()))
    {
      kvxErrorMacro(<< "Cannot crop [" << x0 << ", " << x1 << ") x [" << y0 << ", " << y1
                    << ") from a picture of " << m_Width << " x " << m_Height);
      return nullptr;
    }
    Data2D *part = Data2D::New();
    if (!part)
    {
      return nullptr;
    }
    part->SetWidth(x1 - x0);
    part->SetHeight(y1 - y0);
    if (part->Allocate() != KVX_SUCCESS)
    {
      part->Release();
      return nullptr;
    }
    for (int y = y0; y < y1; ++y)
    {
      std::copy_n(GetPixel(x0, y), static_cast<size_t>(x1 - x0) * N, part->GetPixel(0, y - y0));
    }
    return part;
  }

  // Copies the other picture into this one with its pixel (0, 0) at (x, y);
  // what falls outside this picture is left out.
  void Paste(Data2D const &other, int const &x, int const &y)
  {
    if (!HasPixels() || !other.HasPixels())
    {
      return;
    }
    int64_t const left = std::max<int64_t>(0, x);
    int64_t const top = std::max<int64_t>(0, y);
    int64_t const right = std::min<int64_t>(m_Width, static_cast<int64_t>(x) + other.m_Width);
    int64_t const bottom = std::min<int64_t>(m_Height, static_cast<int64_t>(y) + other.m_Height);
    if (right <= left)
    {
      return;
    }
    for (int64_t row = top; row < bottom; ++row)
    {
      std::copy_n(other.GetPixel(static_cast<int>(left - x), static_cast<int>(row - y)),
                  static_cast<size_t>(right - left) * N,
                  GetPixel(static_cast<int>(left), static_cast<int>(row)));
    }
  }

  // Corner 0 to 1, corner 2 to 1, corner 2 to 0.
  void DrawTriangle(T const *value, int x0, int y0, int x1, int y1, int x2, int y2)
  {
    DrawLine(value, x0, y0, x1, y1);
    DrawLine(value, x2, y2, x1, y1);
    DrawLine(value, x2, y2, x0, y0);
  }

  // The outline of the box with corners (x0, y0) and (x1, y1).
  void DrawRectangle(T const *value, int x0, int y0, int x1, int y1)
  {
    DrawLine(value, x0, y0, x1, y0);
    DrawLine(value, x1, y0, x1, y1);
    DrawLine(value, x1, y1, x0, y1);
    DrawLine(value, x0, y1, x0, y0);
  }

  // Every pixel with x0 <= x < x1 and y0 <= y < y1 (within the picture) gets
  // the N components of colour.
  void FillRectangle(T const *colour, int x0, int y0, int x1, int y1)
  {
    if (!HasPixels())
    {
      return;
    }
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_Width);
    y1 = std::min(y1, m_Height);
    for (int y = y0; y < y1; ++y)
    {
      for (int x = x0; x < x1; ++x)
      {
        std::copy_n(colour, N, GetPixel(x, y));
      }
    }
  }

  // Writes every pixel, all components equal: the value inside the figure,
  // 0 outside. Mode 0: the ellipse of half axes r1 (along the diagonal
  // x = y) and r2 (along x = -y) about (cx, cy), boundary included; equal
  // radii give the disc. Other modes: 50, picture unchanged.
  int FillEllipse(T const &value, int const &mode, float const &cx, float const &cy,
                  float const &r1, float const &r2) requires std::is_arithmetic_v<T>
  {
    if (mode != 0)
    {
      kvxErrorMacro(<< "FillEllipse mode " << mode << " is not implemented");
      return KVX_NOT_IMPLEMENTED;
    }
    if (!HasPixels())
    {
      return KVX_SUCCESS;
    }
    // With u = (dx + dy) / sqrt 2 and v = (dy - dx) / sqrt 2 the test
    // u^2 / r1^2 + v^2 / r2^2 <= 1, written without the root so that pixels
    // on the boundary stay inside.
    double const a2 = 2.0 * static_cast<double>(r1) * r1;
    double const b2 = 2.0 * static_cast<double>(r2) * r2;
    for (int y = 0; y < m_Height; ++y)
    {
      for (int x = 0; x < m_Width; ++x)
      {
        double const dx = x - static_cast<double>(cx);
        double const dy = y - static_cast<double>(cy);
        double const s = dx + dy;
        double const d = dy - dx;
        bool const inside = (s * s) / a2 + (d * d) / b2 <= 1.0;
        std::fill_n(GetPixel(x, y), N, inside ? value : T{});
      }
    }
    return KVX_SUCCESS;
  }

  // Adds the other picture's elements (bytes wrap modulo 256).
  void Add(Data2D const &other) requires std::is_arithmetic_v<T>
  {
    unsigned int const n = std::min(this->m_NumElements, other.m_NumElements);
    if (!this->m_DataPointer || !other.m_DataPointer)
    {
      return;
    }
    for (unsigned int i = 0; i < n; ++i)
    {
      this->m_DataPointer[i] = static_cast<T>(this->m_DataPointer[i] + other.m_DataPointer[i]);
    }
  }

  // Every element equal to a becomes b.
  void ReplaceValue(T const &a, T const &b)
  {
    if (!this->m_DataPointer)
    {
      return;
    }
    std::replace(this->m_DataPointer, this->m_DataPointer + this->m_NumElements, a, b);
  }

  // The smallest box holding every pixel with a non-zero component: x0, y0
  // the minimum column and row, x1, y1 one past the maximum. Without such a
  // pixel: x0 = Width, y0 = Height, x1 = y1 = 1, false.
  bool GetNonZeroBoundingBox(int &x0, int &y0, int &x1,
                             int &y1) const requires std::is_arithmetic_v<T>
  {
    x0 = m_Width;
    y0 = m_Height;
    int maxX = 0;
    int maxY = 0;
    bool found = false;
    if (HasPixels())
    {
      for (int y = 0; y < m_Height; ++y)
      {
        for (int x = 0; x < m_Width; ++x)
        {
          if (IsSet(x, y))
          {
            found = true;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
          }
        }
      }
    }
    x1 = maxX + 1;
    y1 = maxY + 1;
    return found;
  }

  // The smallest box holding every pixel with a component above 0, far
  // edges exclusive; without one x0 = Width, y0 = Height, x1 = y1 = 1 and
  // false.
  bool GetRegionBoundingBox(int &x0, int &y0, int &x1,
                            int &y1) const requires std::is_arithmetic_v<T>
  {
    x0 = m_Width;
    y0 = m_Height;
    x1 = 1;
    y1 = 1;
    bool found = false;
    for (int y = 0; HasPixels() && y < m_Height; ++y)
    {
      T const *row = GetPixel(0, y);
      for (int x = 0; x < m_Width; ++x)
      {
        if (std::any_of(row + x * N, row + (x + 1) * N, [](T v) { return v > T(0); }))
        {
          found = true;
          x0 = std::min(x0, x);
          y0 = std::min(y0, y);
          x1 = std::max(x1, x + 1);
          y1 = std::max(y1, y + 1);
        }
      }
    }
    return found;
  }

  // A new picture of the rectangle [x0, x1) x [y0, y1) clipped to this
  // picture (Crop of what is left); the caller releases it. Null, logged,
  // when nothing is left or memory fails.
  Data2D *GetSubRegion(int const &x0, int const &y0, int const &x1, int const &y1) const
  {
    int const left = std::clamp(x0, 0, m_Width);
    int const top = std::clamp(y0, 0, m_Height);
    int const right = std::clamp(x1, left, m_Width);
    int const bottom = std::clamp(y1, top, m_Height);
    if (right <= left || bottom <= top)
    {
      kvxErrorMacro(<< "No part of [" << x0 << ", " << x1 << ") x [" << y0 << ", " << y1
                    << ") lies in a picture of " << m_Width << " x " << m_Height);
      return nullptr;
    }
    return Crop(left, top, right, bottom);
  }

  // The centre of the set pixels, each coordinate rounded; when that pixel is
  // not set, the first set pixel on the square rings 1 ... radius around it
  // (top row left to right, then the two ends of each row between, left
  // first, then the bottom row). 0, 116 when no ring holds one, 117 when the
  // picture has no set pixel.
  int FindRegionCenter(int &x, int &y, int const &radius) const requires std::is_arithmetic_v<T>
  {
    double sx = 0.0;
    double sy = 0.0;
    double count = 0.0;
    if (HasPixels())
    {
      for (int j = 0; j < m_Height; ++j)
      {
        for (int i = 0; i < m_Width; ++i)
        {
          if (IsSet(i, j))
          {
            sx += i;
            sy += j;
            count += 1.0;
          }
        }
      }
    }
    if (count == 0.0)
    {
      return KVX_REGION_NOT_FOUND_IN_IMAGE;
    }
    int const cx = static_cast<int>(std::floor(sx / count + 0.5));
    int const cy = static_cast<int>(std::floor(sy / count + 0.5));
    x = cx;
    y = cy;
    if (IsSet(cx, cy))
    {
      return KVX_SUCCESS;
    }
    for (int d = 1; d <= radius; ++d)
    {
      for (int j = cy - d; j <= cy + d; ++j)
      {
        bool const full = (j == cy - d || j == cy + d);
        for (int i = cx - d; i <= cx + d; i += full ? 1 : 2 * d)
        {
          if (i >= 0 && j >= 0 && i < m_Width && j < m_Height && IsSet(i, j))
          {
            x = i;
            y = j;
            return KVX_SUCCESS;
          }
        }
      }
    }
    return KVX_REGION_CENTER_NOT_FOUND;
  }

protected:
  Data2D() = default;
  ~Data2D() override = default;

  bool HasPixels() const
  {
    return this->m_DataPointer && m_Width > 0 && m_Height > 0 &&
           static_cast<uint64_t>(m_Width) * m_Height * N <= this->m_NumElements;
  }

  bool IsSet(int x, int y) const
  {
    T const *p = GetPixel(x, y);
    for (int c = 0; c < N; ++c)
    {
      if (p[c] != T{})
      {
        return true;
      }
    }
    return false;
  }

  void SetClamped(T const *value, int64_t x, int64_t y)
  {
    int cx = static_cast<int>(std::clamp<int64_t>(x, 0, std::max(m_Width - 1, 0)));
    int cy = static_cast<int>(std::clamp<int64_t>(y, 0, std::max(m_Height - 1, 0)));
    std::copy_n(value, N, GetPixel(cx, cy));
  }

  int m_Width = 0;
  int m_Height = 0;

private:
  kvxNoCopyMacro(Data2D);
};
} // namespace kvx

#endif
