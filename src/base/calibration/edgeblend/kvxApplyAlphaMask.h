// kvx::ApplyAlphaMask<TInput,TOutput> multiplies a three-channel picture in
// place by a float weight image of the same size: each sample becomes the
// integer part of sample x weight.
//
//   auto f = kvx::MakeNew<kvx::ApplyAlphaMask<kvx::MonochromeImage<float>, Picture>>();
//   f->SetInput(weights); f->SetOutput(picture); f->Update();
#ifndef kvxApplyAlphaMask_h
#define kvxApplyAlphaMask_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxSetGet.h"

namespace kvx
{
template <class TInput, class TOutput>
class ApplyAlphaMask : public ImageToImageFilter<TInput, TOutput>
{
public:
  typedef ImageToImageFilter<TInput, TOutput> Superclass;
  typedef typename ImageTraits<TOutput>::SampleType SampleType;
  static constexpr int Channels = ImageTraits<TOutput>::Components;

  char const *GetClassName() const override { return "ApplyAlphaMask"; }
  static ApplyAlphaMask *New() { return new (std::nothrow) ApplyAlphaMask; }

  // The picture to change (counted), in place of the own output.
  void SetOutput(TOutput *picture)
  {
    if (picture)
    {
      SetCountedObject(this->m_Output, picture);
    }
  }

  // 0; 149 when the weights and the picture differ in size.
  int Update()
  {
    TInput const *weights = this->m_Input;
    TOutput *picture = this->m_Output;
    if (weights->GetWidth() != picture->GetWidth() || weights->GetHeight() != picture->GetHeight())
    {
      kvxErrorMacro(<< "Weights of " << weights->GetWidth() << " x " << weights->GetHeight()
                    << " do not fit the picture of " << picture->GetWidth() << " x "
                    << picture->GetHeight());
      return KVX_INVALID_PARAMETERS;
    }
    SampleType *p = picture->GetDataPointer();
    auto const *w = weights->GetDataPointer();
    if (!p || !w)
    {
      return KVX_SUCCESS;
    }
    size_t const pixels = size_t(picture->GetWidth()) * size_t(picture->GetHeight());
    for (size_t i = 0; i < pixels; ++i, p += Channels)
    {
      for (int c = 0; c < Channels; ++c)
      {
        p[c] = SampleType(float(p[c]) * w[i]);
      }
    }
    return KVX_SUCCESS;
  }

protected:
  ApplyAlphaMask() = default;
  ~ApplyAlphaMask() override = default;

  kvxNoCopyMacro(ApplyAlphaMask);
};
} // namespace kvx

#endif
