// kvx::KeystoneWarp models a flat plane (a screen, or the plane of a
// projector's image) seen by a pin-hole camera: the plane is rotated and moved
// in front of the camera and projected through the focal length F about the
// image centre. Forward maps a plane point (x, y) to its image point, Invert
// maps an image point back onto the plane.
//
// Seven parameters define it: the vector part of a unit rotation quaternion
// (the scalar part is sqrt(1 - x^2 - y^2 - z^2) >= 0), the translation t and
// F. With P = R (x, y, 0) + t the image point is
// (F Px / Pz + CenterX, F Py / Pz + CenterY). The keystone file holds exactly
// the seven parameters as a float number list; the centre is not stored.
//
//   auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
//   double p[7] = {0, 0, 0, 0, 0, 1000, 1000};
//   warp->SetParameters(p);
//   warp->SetCenterX(320); warp->SetCenterY(240);
//   double u, v; warp->Forward(1.0, 0.0, u, v); // (321, 240)
#ifndef kvxKeystoneWarp_h
#define kvxKeystoneWarp_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class KeystoneWarp : public Object
{
  kvxTypeMacro(KeystoneWarp, Object);
  kvxNewMacro(KeystoneWarp);
  kvxNoCopyMacro(KeystoneWarp);

public:
  // The undefined value of every parameter and of the centre: the single
  // precision number -1444.4445 widened to double.
  static constexpr double Undefined = static_cast<double>(-1444.4445f);
  static constexpr int NumParameters = 7;

  // Store the seven parameters and rebuild the rotation and the cached R^T t.
  void SetParameters(double const *p);
  void SetParameters(float const *p);
  void GetParameters(double *p) const;
  void GetParameters(float *p) const;

  void SetCenterX(double const &x) { m_CenterX = x; }
  void SetCenterY(double const &y) { m_CenterY = y; }
  double GetCenterX() const { return m_CenterX; }
  double GetCenterY() const { return m_CenterY; }
  // The centre of a camera picture: ((width - 1) / 2, (height - 1) / 2).
  void SetCameraCenterFromCameraSize(int const &width, int const &height);

  // 0 while a parameter or the centre is undefined.
  int IsInitialized() const;

  // Plane point to image point. No guard at the plane's horizon
  // (R20 x + R21 y + tz = 0), where the results are infinite or undefined.
  void Forward(double const &x, double const &y, double &u, double &v) const;
  void Forward(float const &x, float const &y, float &u, float &v) const;
  void Forward(Vector2 const &in, Vector2 &out) const;

  // A 3-D point P = R (x, y, z) + t; u and v are written only for Pz > 0.
  void ThreeDForward(double const &x, double const &y, double const &z, double &u, double &v) const;

  // Image point to plane point along the camera ray; 1 (x, y not written)
  // when the ray is parallel to the plane, else 0.
  int Invert(double const &u, double const &v, double &x, double &y) const;
  int Invert(float const &u, float const &v, float &x, float &y) const;
  int Invert(Vector2 const &in, Vector2 &out) const;
  // The same inversion by Cramer's rule on the 2 x 2 system; 1 when singular.
  int InvertB(double const &u, double const &v, double &x, double &y) const;

  // The ray direction R^T ((u - cx) / F, (v - cy) / F, 1) in plane coordinates.
  void GetRinvCamera(double const &u, double const &v, double &X, double &Y, double &Z) const;
  void GetRinvT(double &x, double &y, double &z) const;

  // The first two columns of the rotation of the quaternion with vector part
  // q: the only ones plane points (z = 0) need. The third is not touched.
  static void UpdatePartialRotationMatrix(double const *q, double (*m)[3]);

  // The keystone file: 0, the reader's code, or KVX_FAILURE when it does not
  // hold exactly seven values (the warp is then unchanged).
  int Write(char const *file) const;
  int Read(char const *file);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  KeystoneWarp();
  ~KeystoneWarp() override = default;

  // Rebuild the rotation and R^T t from the parameters.
  void ParametersToTransform();
  void ParametersToTransformFullMatrix();

  double m_Parameters[NumParameters];
  double m_RotationMatrix[3][3];
  double m_CenterX = Undefined;
  double m_CenterY = Undefined;
  double m_RinvT[3];
};
} // namespace kvx

#endif
