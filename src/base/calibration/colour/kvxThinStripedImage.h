// kvx::ThinStripedImage<TInput,TOutput> turns a 16-bit striped picture into a
// label picture: stripe k of N gets the label (k + 1) x LabelFactor, and the
// last column of every stripe (where the next pixel is more than 5 brighter)
// becomes 0, a gap between neighbouring labels.
//
//   auto t = kvx::MakeNew<kvx::ThinStripedImage<Gray16, Gray16>>();
//   t->SetInput(stripes); t->SetNumberOfStripes(32); t->SetLabelFactor(20);
//   t->Update();
#ifndef kvxThinStripedImage_h
#define kvxThinStripedImage_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxSetGet.h"

#include <cmath>

namespace kvx
{
template <class TInput, class TOutput>
class ThinStripedImage : public ImageToImageFilter<TInput, TOutput>
{
public:
  typedef ImageToImageFilter<TInput, TOutput> Superclass;
  char const *GetClassName() const override { return "ThinStripedImage"; }
  static ThinStripedImage *New() { return new (std::nothrow) ThinStripedImage; }

  void SetNumberOfStripes(int const &n) { m_NumberOfStripes = n; }
  int GetNumberOfStripes() const { return m_NumberOfStripes; }
  void SetLabelFactor(int const &f) { m_LabelFactor = f; }
  int GetLabelFactor() const { return m_LabelFactor; }

  // 0; 149 for fewer than two stripes; 89.
  int Update()
  {
    if (m_NumberOfStripes < 2)
    {
      kvxErrorMacro(<< "Thinning needs at least two stripes, not " << m_NumberOfStripes);
      return KVX_INVALID_PARAMETERS;
    }
    if (int const err = this->SetOutputImageSizeToInputImageSize())
    {
      return err;
    }
    TInput const *in = this->m_Input;
    TOutput *out = this->m_Output;
    out->Zero();
    int const W = in->GetWidth();
    int const H = in->GetHeight();
    auto const *p = in->GetDataPointer();
    auto *q = out->GetDataPointer();
    if (!p || !q)
    {
      return KVX_SUCCESS;
    }
    float const band = float(65536 / (m_NumberOfStripes - 1));
    for (int y = 0; y < H; ++y)
    {
      for (int x = 0; x < W; ++x)
      {
        size_t const i = size_t(y) * W + x;
        if (x < W - 1 && int(p[i + 1]) > int(p[i]) + 5)
        {
          q[i] = 0;
          continue;
        }
        int const label = (int(std::ceil(float(p[i]) / band)) + 1) * m_LabelFactor;
        q[i] = static_cast<std::remove_reference_t<decltype(q[i])>>(label);
      }
    }
    return KVX_SUCCESS;
  }

protected:
  ThinStripedImage() = default;
  ~ThinStripedImage() override = default;

  int m_NumberOfStripes = -1;
  int m_LabelFactor = -1;

  kvxNoCopyMacro(ThinStripedImage);
};
} // namespace kvx

#endif
