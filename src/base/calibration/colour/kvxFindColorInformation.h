// kvx::FindColorInformation<TInput,TOutput> turns a three-channel 8-bit
// picture (samples blue, green, red) into its CIE 1931 chromaticities: the
// samples go through the RGB-to-XYZ matrix and each output pixel holds x, y
// and z = X, Y, Z over their sum, times 255 and truncated. Black stays black.
//
//   auto f = kvx::MakeNew<kvx::FindColorInformation<Rgb, Rgb>>();
//   f->SetInput(picture); f->SetOutputImageSizeToInputImageSize(); f->Update();
#ifndef kvxFindColorInformation_h
#define kvxFindColorInformation_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxSetGet.h"

namespace kvx
{
template <class TInput, class TOutput>
class FindColorInformation : public ImageToImageFilter<TInput, TOutput>
{
public:
  char const *GetClassName() const override { return "FindColorInformation"; }
  static FindColorInformation *New() { return new (std::nothrow) FindColorInformation; }

  // 0; 149 when the output is not the input's size.
  int Update()
  {
    TInput const *in = this->m_Input;
    TOutput *out = this->m_Output;
    if (out->GetWidth() != in->GetWidth() || out->GetHeight() != in->GetHeight())
    {
      kvxErrorMacro(<< "The chromaticity picture must have the size of the picture");
      return KVX_INVALID_PARAMETERS;
    }
    out->Zero();
    auto const *p = in->GetDataPointer();
    auto *q = out->GetDataPointer();
    if (!p || !q)
    {
      return KVX_SUCCESS;
    }
    size_t const n = size_t(in->GetWidth()) * size_t(in->GetHeight());
    double const white = 0.17697;
    for (size_t i = 0; i < n; ++i, p += 3, q += 3)
    {
      double const b0 = p[0];
      double const b1 = p[1];
      double const b2 = p[2];
      double const X = (0.49 * b2 + 0.31 * b1 + 0.20 * b0) / white;
      double const Y = (0.17697 * b2 + 0.81240 * b1 + 0.01063 * b0) / white;
      double const Z = (0.00 * b2 + 0.01 * b1 + 0.99 * b0) / white;
      double const sum = X + Y + Z;
      if (sum <= 0.0)
      {
        continue;
      }
      q[0] = (unsigned char)(int)(X / sum * 255.0);
      q[1] = (unsigned char)(int)(Y / sum * 255.0);
      q[2] = (unsigned char)(int)(Z / sum * 255.0);
    }
    return KVX_SUCCESS;
  }

protected:
  FindColorInformation() = default;
  ~FindColorInformation() override = default;

  kvxNoCopyMacro(FindColorInformation);
};
} // namespace kvx

#endif
