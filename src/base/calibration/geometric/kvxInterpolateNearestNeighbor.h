// kvx::InterpolateNearestNeighbor<T> samples a picture of type T at a
// fractional position by its nearest pixel: column floor(x + 0.5), row
// floor(y + 0.5). A position whose pixel lies outside the picture gives the
// default value in every channel.
//
//   kvx::InterpolateNearestNeighbor<kvx::Data2D<unsigned char, 1>> sample(image);
//   float value;
//   bool inside = sample.Interpolate(kvx::Vector2(x, y), 0.0f, &value);
#ifndef kvxInterpolateNearestNeighbor_h
#define kvxInterpolateNearestNeighbor_h

#include "kvxInterpolatorBase.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
template <class T> class InterpolateNearestNeighbor : public InterpolatorBase<T>
{
public:
  typedef InterpolatorBase<T> Base;
  typedef typename Base::SampleType SampleType;
  static constexpr int Channels = Base::Channels;

  InterpolateNearestNeighbor() = default;
  explicit InterpolateNearestNeighbor(T const *image) : Base(image) {}

  // One value per channel into result; false (defaults written) outside.
  bool Interpolate(Vector2 const &p, float const &defaultValue, float *result) const
  {
    float const column = std::floor(p.Getx() + 0.5f);
    float const row = std::floor(p.Gety() + 0.5f);
    // Compared as floats, so that far-away positions never overflow an int.
    if (!(column >= 0.0f && row >= 0.0f && column <= float(this->m_Width - 1) &&
          row <= float(this->m_Height - 1)))
    {
      std::fill_n(result, Channels, defaultValue);
      return false;
    }
    SampleType const *pixel = this->Pixel(static_cast<size_t>(column), static_cast<size_t>(row));
    for (int c = 0; c < Channels; ++c)
    {
      result[c] = static_cast<float>(pixel[c]);
    }
    return true;
  }
};
} // namespace kvx

#endif
