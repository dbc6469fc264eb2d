// kvx::ImageTraits<TImage> names the sample type and the number of samples a
// pixel of an image type holds, for the filter templates.
#ifndef kvxImageTraits_h
#define kvxImageTraits_h

#include "kvxColorImage.h"
#include "kvxData2D.h"
#include "kvxMonochromeImage.h"

namespace kvx
{
template <class TImage> struct ImageTraits;

template <class T, int N> struct ImageTraits<Data2D<T, N>>
{
  using SampleType = T;
  static constexpr int Components = N;
};
template <class T> struct ImageTraits<MonochromeImage<T>> : ImageTraits<Data2D<T, 1>>
{
};
template <class T> struct ImageTraits<ColorImage<T>> : ImageTraits<Data2D<T, 3>>
{
};
} // namespace kvx

#endif
