// kvx::RadialLensWarp is a camera's lens distortion: a polynomial in the
// distance r from the distortion centre, applied along the ray from it.
// Forward distorts (ideal pin-hole point to the pixel where the lens puts it):
//   Forward(p) = c + d (k0 + k1 r^2 + k2 r^4),  d = p - c, r = |d|;
// Invert removes the distortion by Newton's method in single precision.
//
// The model is held twice: in pixel units for one camera size, and as six
// image-independent parameters (width, height, centre normalised to [-1, 1],
// k1 and k2 scaled by the half width) that the lens-warp file stores (a double
// number list: the version 1.1, then the six parameters), so one calibration
// serves every picture size of the same camera.
//
//   auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
//   lens->Read(name);
//   lens->SetCameraDimensions(width, height);
//   lens->Invert(u, v, x, y);
#ifndef kvxRadialLensWarp_h
#define kvxRadialLensWarp_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class RadialLensWarp : public Object
{
  kvxTypeMacro(RadialLensWarp, Object);
  kvxNewMacro(RadialLensWarp);
  kvxNoCopyMacro(RadialLensWarp);

public:
  static unsigned GetNumParameters() { return 6; }

  // The pixel-unit model directly (the parameters are not updated).
  void SetCenterX(float const &v) { m_CenterX = v; }
  void SetCenterY(float const &v) { m_CenterY = v; }
  float GetCenterX() const { return m_CenterX; }
  float GetCenterY() const { return m_CenterY; }
  void Setk0(float const &v) { m_k0 = v; }
  float Getk0() const { return m_k0; }
  void Setk1(float const &v) { m_k1 = v; }
  float Getk1() const { return m_k1; }
  void Setk2(float const &v) { m_k2 = v; }
  float Getk2() const { return m_k2; }

  // k1 = s * 4 / (width - 1)^2 and k2 = s / ((width - 1) / 2)^4 for the
  // current width; both scale with the width only, also in y.
  void SetScaledk1(double const &s);
  void SetScaledk2(double const &s);

  // The six image-independent parameters; setting them recomputes the pixel
  // model, getting them computes them from the pixel model.
  void SetParameters(double const *p);
  void GetParameters(double *p) const;

  // A new camera size: the parameters take it (a centre still -1 becomes the
  // image centre) and the pixel model is recomputed. The same size changes
  // nothing.
  void SetCameraDimensions(int const &width, int const &height);

  // True when the six parameters (a file's or a peer's) give a camera size in
  // int, no side of one pixel, and a pixel model whose centre, k1 and k2 are
  // finite floats: finite doubles beyond float would make every point map to
  // inf or NaN, and a one-pixel side writes back NaN.
  static bool IsPossible(double const *p);

  // The older four-value form: CenterX, CenterY, k1, k2.
  void OldSetParameters(float const *p);
  void OldGetParameters(float *p) const;

  // 0 while CenterX, CenterY, k1 or k2 is -1.
  int IsInitialized() const;

  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;
  // A scale factor along the ray (k0 taken as 1), at most 8 Newton steps.
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;
  // The radius itself, at most 6 Newton steps.
  int InvertB(float const &u, float const &v, float &x, float &y) const;

  // The lens-warp file: 0, the reader's code, or KVX_FAILURE when it does not
  // hold exactly seven values or IsPossible refuses them. The version value is not compared.
  int Write(char const *file) const;
  int Read(char const *file);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RadialLensWarp();
  ~RadialLensWarp() override = default;

  // The pixel model from the six parameters.
  void CalculateInternalNumbersFromParam();

  float m_CenterX = -1.0f;
  float m_CenterY = -1.0f;
  float m_k0 = 1.0f;
  float m_k1 = -1.0f;
  float m_k2 = -1.0f;
  int m_Width = -1;
  int m_Height = -1;
  double m_Parameters[6];
};
} // namespace kvx

#endif
