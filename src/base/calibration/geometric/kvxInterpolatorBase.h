// kvx::InterpolatorBase<T> is what the picture samplers of the mesh
// resampling share: the picture of type T they read (not held; it must
// outlive the sampler) with its size, and its sample type and channel count.
//
//   class InterpolateSomehow : public kvx::InterpolatorBase<Image> { ... };
#ifndef kvxInterpolatorBase_h
#define kvxInterpolatorBase_h

#include "kvxImageTraits.h"

namespace kvx
{
template <class T> class InterpolatorBase
{
public:
  typedef typename ImageTraits<T>::SampleType SampleType;
  static constexpr int Channels = ImageTraits<T>::Components;

  // A picture without pixels reads as empty: every position is outside.
  void SetImage(T const *image)
  {
    m_Pixels = image ? image->GetDataPointer() : nullptr;
    m_Width = m_Pixels ? image->GetWidth() : 0;
    m_Height = m_Pixels ? image->GetHeight() : 0;
  }

protected:
  InterpolatorBase() = default;
  explicit InterpolatorBase(T const *image) { SetImage(image); }

  // The channels of pixel (column, row).
  SampleType const *Pixel(size_t column, size_t row) const
  {
    return m_Pixels + (row * static_cast<size_t>(m_Width) + column) * Channels;
  }

  SampleType const *m_Pixels = nullptr;
  int m_Width = 0;
  int m_Height = 0;
};
} // namespace kvx

#endif
