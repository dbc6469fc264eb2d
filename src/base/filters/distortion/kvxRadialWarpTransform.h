// kvx::RadialWarpTransform<TIn, TOut> resamples a picture through a radial
// lens warp: every output pixel (x, y) takes the input's bilinear value at
// the warp's Forward(x, y), rounded to the nearest integer, or 0 in every
// channel where that point lies outside the input. Geometric calibration
// unwarps its one-channel camera masks with it; the lens measurement draws a
// diagnostic picture with the colour form.
//
//   auto t = kvx::MakeNew<kvx::RadialWarpTransform<kvx::Data2D<unsigned char, 1>>>();
//   t->SetInput(mask);
//   t->SetOutputImageSizeToInputImageSize();
//   t->SetRadialWarp(lens);
//   t->Update();                        // t->GetOutput() is the unwarped mask
#ifndef kvxRadialWarpTransform_h
#define kvxRadialWarpTransform_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxRadialLensWarp.h"

#include <cmath>

namespace kvx
{
template <class TIn, class TOut = TIn>
class RadialWarpTransform : public ImageToImageFilter<TIn, TOut>
{
public:
  char const *GetClassName() const override { return "RadialWarpTransform"; }
  static RadialWarpTransform *New() { return new (std::nothrow) RadialWarpTransform; }

  void SetRadialWarp(RadialLensWarp *const warp) { SetCountedObject(m_RadialWarp, warp); }
  RadialLensWarp *GetRadialWarp() const { return m_RadialWarp; }

  // Fills the output (sized by the caller); 0, or 149 without a warp or
  // pixels.
  int Update()
  {
    TIn const *in = this->m_Input;
    TOut *out = this->m_Output;
    if (!m_RadialWarp || !in->GetDataPointer() || !out->GetDataPointer())
    {
      kvxErrorMacro(<< "Radial warp transform needs a warp, an input and a sized output");
      return KVX_INVALID_PARAMETERS;
    }
    int const width = in->GetWidth();
    int const height = in->GetHeight();
    constexpr int channels = Channels;
    for (int y = 0; y < out->GetHeight(); ++y)
    {
      for (int x = 0; x < out->GetWidth(); ++x)
      {
        auto *pixel = out->GetPixel(x, y);
        float u = 0.0f;
        float v = 0.0f;
        m_RadialWarp->Forward(static_cast<float>(x), static_cast<float>(y), u, v);
        // Written so that not-a-number positions are outside too.
        if (!(u >= 0.0f && v >= 0.0f && u <= width - 1 && v <= height - 1))
        {
          for (int c = 0; c < channels; ++c)
          {
            pixel[c] = 0;
          }
          continue;
        }
        int const i = static_cast<int>(std::floor(u));
        int const j = static_cast<int>(std::floor(v));
        float const fu = u - static_cast<float>(i);
        float const fv = v - static_cast<float>(j);
        // The last column and row are their own neighbours.
        int const i1 = i + 1 < width ? i + 1 : i;
        int const j1 = j + 1 < height ? j + 1 : j;
        auto const *p00 = in->GetPixel(i, j);
        auto const *p10 = in->GetPixel(i1, j);
        auto const *p01 = in->GetPixel(i, j1);
        auto const *p11 = in->GetPixel(i1, j1);
        for (int c = 0; c < channels; ++c)
        {
          float const a = static_cast<float>(p00[c]);
          float const b = static_cast<float>(p10[c]);
          float const d = static_cast<float>(p01[c]);
          float const e = static_cast<float>(p11[c]);
          float const top = a + fu * (b - a);
          float const bottom = d + fu * (e - d);
          pixel[c] = static_cast<OutSample>(std::floor(top + (bottom - top) * fv + 0.5f));
        }
      }
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageToImageFilter<TIn, TOut>::PrintSelf(os, indent);
    os << indent << "Background: ";
    for (unsigned char b : m_Background)
    {
      if (b)
      {
        os << b;
      }
    }
    os << "\n";
    if (m_RadialWarp)
    {
      m_RadialWarp->PrintSelf(os, indent.GetNextIndent());
    }
  }

protected:
  RadialWarpTransform() = default;
  ~RadialWarpTransform() override { ReleaseCountedObject(m_RadialWarp); }

private:
  using OutSample = typename ImageTraits<TOut>::SampleType;
  static constexpr int Channels = ImageTraits<TOut>::Components;

  unsigned char m_Background[Channels] = {};
  RadialLensWarp *m_RadialWarp = nullptr;

  RadialWarpTransform(RadialWarpTransform const &) = delete;
  void operator=(RadialWarpTransform const &) = delete;
};
} // namespace kvx

#endif
