// kvx::SobelImage<TInput,TOutput> writes the colour gradient magnitude of a
// three-channel image into a one-channel byte image, inside a box (SetBox;
// -1 means "to the image's edge"). The outermost row and column on every side
// stay 0.
#ifndef kvxSobelImage_h
#define kvxSobelImage_h

#include "kvxImageToImageFilter.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kvx
{
template <class TInput, class TOutput> class SobelImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  char const *GetClassName() const override { return "SobelImage"; }
  static SobelImage *New() { return new (std::nothrow) SobelImage; }

  void SetBox(int minX, int minY, int maxX, int maxY)
  {
    m_MinX = minX;
    m_MinY = minY;
    m_MaxX = maxX;
    m_MaxY = maxY;
  }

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
    unsigned char *out = output->GetDataPointer();
    std::memset(out, 0, size_t(n));
    int const minX = m_MinX <= 0 ? 1 : m_MinX;
    int const minY = m_MinY <= 0 ? 1 : m_MinY;
    int const maxX = (m_MaxX < 0 || m_MaxX > width - 1) ? width - 1 : m_MaxX;
    int const maxY = (m_MaxY < 0 || m_MaxY > height - 1) ? height - 1 : m_MaxY;
    unsigned char const *in = input->GetDataPointer();
    int64_t const stride = int64_t(width) * 3;
    for (int y = minY; y < maxY; ++y)
    {
      for (int x = minX; x < maxX; ++x)
      {
        unsigned char const *c = in + int64_t(y) * stride + int64_t(x) * 3;
        int sum = 0;
        for (int k = 0; k < 3; ++k)
        {
          int const nw = c[k - stride - 3], no = c[k - stride], ne = c[k - stride + 3];
          int const we = c[k - 3], ea = c[k + 3];
          int const sw = c[k + stride - 3], so = c[k + stride], se = c[k + stride + 3];
          int const gx = 2 * (ea - we) + (ne + se) - (nw + sw);
          int const gy = 2 * (so - no) + (sw + se) - (nw + ne);
          sum += gx * gx + gy * gy;
        }
        out[int64_t(y) * width + x] =
            (unsigned char)std::floor(std::sqrt(double(sum)) / 24.0 + 0.5);
      }
    }
  }

protected:
  SobelImage() = default;
  ~SobelImage() override = default;

private:
  int m_MinX = -1;
  int m_MinY = -1;
  int m_MaxX = -1;
  int m_MaxY = -1;

  kvxNoCopyMacro(SobelImage);
};
} // namespace kvx

#endif
