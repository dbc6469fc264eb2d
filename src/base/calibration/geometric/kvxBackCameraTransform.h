// kvx::BackCameraTransform resamples a back camera's picture through the
// camera's radial lens model: output pixel p takes the input at
// c + (p - c) s (1 + k1 r^2 + k2 r^4), r = |p - c|, bilinearly, with the fill
// colour outside the input.
//
//   t->SetInput(picture); t->SetOutputImageSize(1280, 720);
//   t->SetRadialWarp(lens); t->SetScaleFactor(s);
//   t->Update();   // 0, or 149 without a warp or pixels
#ifndef kvxBackCameraTransform_h
#define kvxBackCameraTransform_h

#include "kvxData2D.h"
#include "kvxImageToImageFilter.h"
#include "kvxVector2.h"

namespace kvx
{
class RadialLensWarp;

class BackCameraTransform
    : public ImageToImageFilter<Data2D<unsigned char, 3>, Data2D<unsigned char, 3>>
{
public:
  using Superclass = ImageToImageFilter<Data2D<unsigned char, 3>, Data2D<unsigned char, 3>>;
  char const *GetClassName() const override { return "BackCameraTransform"; }
  static BackCameraTransform *New() { return new (std::nothrow) BackCameraTransform; }

  void SetRadialWarp(RadialLensWarp *warp);
  RadialLensWarp *GetRadialWarp() const { return m_RadialWarp; }
  void SetScaleFactor(float const &s) { m_ScaleFactor = s; }
  float GetScaleFactor() const { return m_ScaleFactor; }
  // Kept with the transform; the resampling does not use it.
  void SetInputCenter(Vector2 const &c) { m_InputCenter = c; }
  Vector2 GetInputCenter() const { return m_InputCenter; }
  void SetFillColor(unsigned char r, unsigned char g, unsigned char b);

  int Update();

protected:
  BackCameraTransform() = default;
  ~BackCameraTransform() override;

  unsigned char m_FillColor[3] = {0, 0, 0};
  RadialLensWarp *m_RadialWarp = nullptr;
  float m_ScaleFactor = -1.0f;
  Vector2 m_InputCenter{-5.0f, -5.0f};

  kvxNoCopyMacro(BackCameraTransform);
};
} // namespace kvx

#endif
