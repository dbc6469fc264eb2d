// kvx::StripedImageSource<T> draws N vertical stripes of rising level across
// the output: stripe i covers the columns i * (W / N) up to the next stripe
// (the last one to the right border) and has the level i * s, s = 256 / (N -
// 1) for 8-bit and 65536 / (N - 1) for 16-bit samples, capped at the top of
// the range. Channel -1 sets every sample of a pixel to the level, another
// channel only that sample (the others 0). The colour calibration shows it
// on a projector and maps it into the camera as a label picture.
//
//   auto s = kvx::MakeNew<kvx::StripedImageSource<kvx::Data2D<unsigned char, 3>>>();
//   s->SetOutputImageSize(w, h); s->SetNumberOfStripes(32); s->SetChannel(-1);
//   s->Update();
#ifndef kvxStripedImageSource_h
#define kvxStripedImageSource_h

#include "kvxData2D.h"
#include "kvxErrorCode.h"
#include "kvxImageSource.h"
#include "kvxImageTraits.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <limits>

namespace kvx
{
template <class T> class StripedImageSource : public ImageSource<T>
{
public:
  typedef ImageSource<T> Superclass;
  typedef typename ImageTraits<T>::SampleType SampleType;
  static constexpr int Channels = ImageTraits<T>::Components;

  char const *GetClassName() const override { return "StripedImageSource"; }
  static StripedImageSource *New() { return new (std::nothrow) StripedImageSource; }

  void SetNumberOfStripes(int const &n) { m_NumberOfStripes = n; }
  int GetNumberOfStripes() const { return m_NumberOfStripes; }
  void SetChannel(int const &c) { m_Channel = c; }
  int GetChannel() const { return m_Channel; }

  // 0; 149 for fewer than two stripes or a channel the picture lacks.
  int Update()
  {
    T *out = this->m_Output;
    int const N = m_NumberOfStripes;
    if (N < 2 || m_Channel < -1 || m_Channel >= Channels)
    {
      kvxErrorMacro(<< "A striped picture needs at least two stripes and a channel of the picture, "
                       "not "
                    << N << " stripes in channel " << m_Channel);
      return KVX_INVALID_PARAMETERS;
    }
    int const W = out->GetWidth();
    int const H = out->GetHeight();
    int const top = int(std::numeric_limits<SampleType>::max());
    int const step = (top + 1) / (N - 1);
    int const width = W / N;
    for (int i = 0; i < N; ++i)
    {
      SampleType const level = SampleType(std::min(i * step, top));
      SampleType colour[Channels];
      for (int c = 0; c < Channels; ++c)
      {
        colour[c] = (m_Channel < 0 || c == m_Channel) ? level : SampleType(0);
      }
      int const x1 = i == N - 1 ? W : (i + 1) * width;
      out->FillRectangle(colour, i * width, 0, x1, H);
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "Number of stripes: " << m_NumberOfStripes << "\n";
  }

protected:
  StripedImageSource() = default;
  ~StripedImageSource() override = default;

  int m_NumberOfStripes = -1;
  int m_Channel = -1;

  kvxNoCopyMacro(StripedImageSource);
};
} // namespace kvx

#endif
