// kvx::InterpolateTriLinear<T> samples a picture of type T at a fractional
// position bilinearly (the name is the system's own) from the four pixels
// around it; in the last column or row the missing neighbour is the pixel
// itself. A position outside [0, width - 1] x [0, height - 1] gives the
// default value in every channel.
//
//   kvx::InterpolateTriLinear<kvx::Data2D<unsigned char, 3>> sample(image);
//   float rgb[3];
//   bool inside = sample.Interpolate(kvx::Vector2(x, y), 0.0f, rgb);
#ifndef kvxInterpolateTriLinear_h
#define kvxInterpolateTriLinear_h

#include "kvxInterpolatorBase.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
template <class T> class InterpolateTriLinear : public InterpolatorBase<T>
{
public:
  typedef InterpolatorBase<T> Base;
  typedef typename Base::SampleType SampleType;
  static constexpr int Channels = Base::Channels;

  InterpolateTriLinear() = default;
  explicit InterpolateTriLinear(T const *image) : Base(image) {}

  // One value per channel into result; false (defaults written) outside.
  bool Interpolate(Vector2 const &p, float const &defaultValue, float *result) const
  {
    float const x = p.Getx();
    float const y = p.Gety();
    // Written so that a NaN position is outside too.
    if (!(x >= 0.0f && y >= 0.0f && x <= float(this->m_Width - 1) &&
          y <= float(this->m_Height - 1)))
    {
      std::fill_n(result, Channels, defaultValue);
      return false;
    }
    int const c0 = static_cast<int>(std::floor(x));
    int const r0 = static_cast<int>(std::floor(y));
    int const c1 = c0 + 1 == this->m_Width ? c0 : c0 + 1;
    int const r1 = r0 + 1 == this->m_Height ? r0 : r0 + 1;
    float const dx = x - static_cast<float>(c0);
    float const dy = y - static_cast<float>(r0);
    SampleType const *p00 = this->Pixel(c0, r0);
    SampleType const *p10 = this->Pixel(c1, r0);
    SampleType const *p01 = this->Pixel(c0, r1);
    SampleType const *p11 = this->Pixel(c1, r1);
    for (int c = 0; c < Channels; ++c)
    {
      float const a = static_cast<float>(p00[c]);
      float const b = static_cast<float>(p01[c]);
      float const top = a + dx * (static_cast<float>(p10[c]) - a);
      float const bottom = b + dx * (static_cast<float>(p11[c]) - b);
      result[c] = top + dy * (bottom - top);
    }
    return true;
  }
};
} // namespace kvx

#endif
