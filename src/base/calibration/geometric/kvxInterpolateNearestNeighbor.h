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

#include "kvxImageTraits.h"
#include "kvxVector2.h"

#include <algorithm>
#include <cmath>

namespace kvx
{
template <class T> class InterpolateNearestNeighbor
{
public:
  typedef typename ImageTraits<T>::SampleType SampleType;
  static constexpr int Channels = ImageTraits<T>::Components;

  InterpolateNearestNeighbor() = default;
  explicit InterpolateNearestNeighbor(T const *image) { SetImage(image); }

  void SetImage(T const *image)
  {
    m_Pixels = image ? image->GetDataPointer() : nullptr;
    m_Width = image && m_Pixels ? image->GetWidth() : 0;
    m_Height = image && m_Pixels ? image->GetHeight() : 0;
  }

  // One value per channel into result; false (defaults written) outside.
  bool Interpolate(Vector2 const &p, float const &defaultValue, float *result) const
  {
    float const column = std::floor(p.Getx() + 0.5f);
    float const row = std::floor(p.Gety() + 0.5f);
    // Compared as floats, so that far-away positions never overflow an int.
    if (!(column >= 0.0f && row >= 0.0f && column <= float(m_Width - 1) &&
          row <= float(m_Height - 1)))
    {
      std::fill_n(result, Channels, defaultValue);
      return false;
    }
    SampleType const *pixel =
        m_Pixels + (static_cast<size_t>(row) * m_Width + static_cast<size_t>(column)) * Channels;
    for (int c = 0; c < Channels; ++c)
    {
      result[c] = static_cast<float>(pixel[c]);
    }
    return true;
  }

private:
  SampleType const *m_Pixels = nullptr;
  int m_Width = 0;
  int m_Height = 0;
};
} // namespace kvx

#endif
