// kvx::ImageTransform<T> resamples its input through an affine map: output
// pixel (x, y) takes the input at (m00 x + m01 y + m02, m10 x + m11 y + m12),
// bilinearly, black outside the input. The test display carries each fake
// monitor's picture into the composed camera picture with one.
//
//   auto t = kvx::MakeNew<kvx::ImageTransform<kvx::Data2D<unsigned char,3>>>();
//   t->SetInput(monitor); t->GetMatrix()->SetElement(0, 2, -4.0);
//   t->SetOutputImageSize(w, h); t->Update();
#ifndef kvxImageTransform_h
#define kvxImageTransform_h

#include "kvxImageToImageFilter.h"
#include "kvxMatrix3x3.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvx
{
template <class T> class ImageTransform : public ImageToImageFilter<T, T>
{
public:
  char const *GetClassName() const override { return "ImageTransform"; }
  static ImageTransform *New() { return new (std::nothrow) ImageTransform; }

  Matrix3x3 *GetMatrix() const { return m_Matrix; }
  void SetFillColor(unsigned char const *c) { std::copy(c, c + 3, m_FillColor); }

  void Update()
  {
    T const *in = this->m_Input;
    T *out = this->m_Output;
    int const iw = std::max(in->GetWidth(), 0);
    int const ih = std::max(in->GetHeight(), 0);
    int const ow = std::max(out->GetWidth(), 0);
    int const oh = std::max(out->GetHeight(), 0);
    unsigned char const *src = in->GetDataPointer();
    unsigned char *dst = out->GetDataPointer();
    if (!dst || uint64_t(ow) * uint64_t(oh) * 3 > out->GetNumElements())
    {
      return;
    }
    bool const haveInput =
        src && uint64_t(iw) * uint64_t(ih) * 3 <= in->GetNumElements() && iw > 0 && ih > 0;
    double const m00 = m_Matrix->GetElement(0, 0), m01 = m_Matrix->GetElement(0, 1);
    double const m02 = m_Matrix->GetElement(0, 2), m10 = m_Matrix->GetElement(1, 0);
    double const m11 = m_Matrix->GetElement(1, 1), m12 = m_Matrix->GetElement(1, 2);
    for (int y = 0; y < oh; ++y)
    {
      double sx = m01 * y + m02;
      double sy = m11 * y + m12;
      for (int x = 0; x < ow; ++x, sx += m00, sy += m10)
      {
        unsigned char *d = dst + 3 * (int64_t(y) * ow + x);
        if (!haveInput || sx < 0.0 || sy < 0.0 || sx > double(iw - 1) || sy > double(ih - 1))
        {
          d[0] = d[1] = d[2] = 0;
          continue;
        }
        int const x0 = int(sx);
        int const y0 = int(sy);
        // On the last column or row the missing neighbour is the pixel itself.
        int const x1 = std::min(x0 + 1, iw - 1);
        int const y1 = std::min(y0 + 1, ih - 1);
        double const fx = sx - x0;
        double const fy = sy - y0;
        unsigned char const *a = src + 3 * (int64_t(y0) * iw + x0);
        unsigned char const *b = src + 3 * (int64_t(y0) * iw + x1);
        unsigned char const *c = src + 3 * (int64_t(y1) * iw + x0);
        unsigned char const *e = src + 3 * (int64_t(y1) * iw + x1);
        for (int k = 0; k < 3; ++k)
        {
          double const top = a[k] + fx * (b[k] - a[k]);
          double const bottom = c[k] + fx * (e[k] - c[k]);
          d[k] = (unsigned char)std::clamp(std::floor(top + fy * (bottom - top) + 0.5), 0.0, 255.0);
        }
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageToImageFilter<T, T>::PrintSelf(os, indent);
    os << indent << "Matrix: ";
    for (int r = 0; r < 2; ++r)
    {
      for (int c = 0; c < 3; ++c)
      {
        os << m_Matrix->GetElement(r, c) << " ";
      }
    }
    os << "\n";
  }

protected:
  ImageTransform() : m_Matrix(Matrix3x3::New()) {}
  ~ImageTransform() override { ReleaseCountedObject(m_Matrix); }

private:
  unsigned char m_FillColor[3] = {0, 0, 0};
  Matrix3x3 *m_Matrix;
};
} // namespace kvx

#endif
