// kvx::DilateImage<TInput,TOutput> grows a mask by rings: after Update an
// output pixel holds 1 + its chessboard distance to the start set when that
// distance is at most DilateNumber, else 0. Mode > 0 grows the set (non-zero)
// pixels of the input, Mode 0 the unset ones, Mode < 0 grows the unset ones
// and inverts the result (an erosion of the set pixels).
//
//   d->SetInput(mask); d->SetOutputImageSizeToInputImageSize();
//   d->SetMode(1); d->SetDilateNumber(10); d->Update();
#ifndef kvxDilateImage_h
#define kvxDilateImage_h

#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
template <class TInput, class TOutput>
class DilateImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  using Superclass = ImageToImageFilter<TInput, TOutput>;

  char const *GetClassName() const override { return "DilateImage"; }
  static DilateImage *New() { return new (std::nothrow) DilateImage; }

  void SetMode(int mode) { m_Mode = mode; }
  int GetMode() const { return m_Mode; }
  void SetDilateNumber(int n) { m_DilateNumber = n; }
  int GetDilateNumber() const { return m_DilateNumber; }

  // The cost does not grow with DilateNumber: one two-pass chessboard
  // distance transform gives the values the ring passes would.
  void Update()
  {
    TInput const *input = this->m_Input;
    TOutput *output = this->m_Output;
    int const width = input->GetWidth();
    int const height = input->GetHeight();
    if (output->GetWidth() != width || output->GetHeight() != height)
    {
      kvxErrorMacro(<< "Output of " << output->GetWidth() << " x " << output->GetHeight()
                    << " does not match the input of " << width << " x " << height);
      return;
    }
    int64_t const n = int64_t(width) * int64_t(height);
    if (n == 0 || !input->GetDataPointer() || !output->GetDataPointer())
    {
      return;
    }
    auto const *in = input->GetDataPointer();
    unsigned char *out = output->GetDataPointer();
    bool const growSet = m_Mode > 0;
    // Output samples are bytes: a ring beyond 254 would be numbered 256,
    // which wraps to 0, so rings stop there.
    int const rings = std::min(m_DilateNumber, 254);
    if (rings <= 0)
    {
      for (int64_t p = 0; p < n; ++p)
      {
        out[p] = ((in[p] != 0) == growSet) ? 1 : 0;
      }
    }
    else
    {
      // Distances saturate at 255, exact for every value below it.
      for (int64_t p = 0; p < n; ++p)
      {
        out[p] = ((in[p] != 0) == growSet) ? 0 : 255;
      }
      // Two-pass chamfer transform with unit steps, exact for the
      // chessboard distance. Each pass takes the finished neighbouring row
      // first (a pass the compiler can vectorise), then runs along the row.
      auto step = [](int v) { return v < 255 ? v + 1 : 255; };
      auto fromRow = [&](unsigned char *d, unsigned char const *other)
      {
        int const last = width - 1;
        d[0] = (unsigned char)std::min<int>(
            d[0], step(std::min<int>(other[0], other[std::min(1, last)])));
        for (int x = 1; x < last; ++x)
        {
          int const m = std::min<int>(std::min<int>(other[x - 1], other[x]), other[x + 1]);
          d[x] = (unsigned char)std::min<int>(d[x], step(m));
        }
        if (last > 0)
        {
          d[last] = (unsigned char)std::min<int>(d[last],
                                                 step(std::min<int>(other[last - 1], other[last])));
        }
      };
      for (int y = 0; y < height; ++y)
      {
        unsigned char *row = out + int64_t(y) * width;
        if (y > 0)
        {
          fromRow(row, row - width);
        }
        for (int x = 1; x < width; ++x)
        {
          row[x] = (unsigned char)std::min<int>(row[x], step(row[x - 1]));
        }
      }
      for (int y = height - 1; y >= 0; --y)
      {
        unsigned char *row = out + int64_t(y) * width;
        if (y + 1 < height)
        {
          fromRow(row, row + width);
        }
        for (int x = width - 2; x >= 0; --x)
        {
          row[x] = (unsigned char)std::min<int>(row[x], step(row[x + 1]));
        }
      }
      for (int64_t p = 0; p < n; ++p)
      {
        out[p] = out[p] <= rings ? (unsigned char)(out[p] + 1) : 0;
      }
    }
    if (m_Mode < 0)
    {
      for (int64_t p = 0; p < n; ++p)
      {
        out[p] = out[p] == 0 ? 1 : 0;
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "DilateNumber:" << m_DilateNumber << "\n";
  }

protected:
  DilateImage() = default;
  ~DilateImage() override = default;

private:
  int m_Mode = 1;
  int m_DilateNumber = -1;

  kvxNoCopyMacro(DilateImage);
};
} // namespace kvx

#endif
