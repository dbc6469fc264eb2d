#include "kvxFrustumViewOpenGL.h"

#include "kvxClassInitializer.h"
#include "kvxMatrix3x3.h"
#include "kvxSmartPointer.h"

#include <cmath>

namespace kvx
{
FrustumViewOpenGL::FrustumViewOpenGL() : m_View(FrustumView::New()) {}

FrustumViewOpenGL::~FrustumViewOpenGL()
{
  ReleaseCountedObject(m_View);
}

double FrustumViewOpenGL::ComputeAngle(Vector2 const &a, Vector2 const &b)
{
  float const angleB = static_cast<float>(std::atan2(b.Gety(), b.Getx()));
  float const angleA = static_cast<float>(std::atan2(a.Gety(), a.Getx()));
  return static_cast<double>(angleB) - static_cast<double>(angleA);
}

void FrustumViewOpenGL::EulerAnglesToUnit3DVector(Vector3 const &angles, Vector3 &direction)
{
  auto const m = MakeNew<Matrix3x3>();
  double a[3];
  angles.Get3VecInArray(a);
  m->FillRotationFromEuler_Frustum(a);
  m->MultiplyVector3(Vector3(0, 0, 1), direction);
}

void FrustumViewOpenGL::EulerAnglesToAxisAlignedRotations(Vector3 const &angles, Vector3 &rotations)
{
  Vector3 f;
  EulerAnglesToUnit3DVector(angles, f);

  // Turn the view direction about x into the xz plane, then about y.
  double const r2 = ComputeAngle(
      Vector2(1, 0), Vector2(static_cast<float>(f.Getz()), static_cast<float>(f.Gety())));
  auto const m1 = MakeNew<Matrix3x3>();
  m1->FillRotationAboutAxis(Vector3(1, 0, 0), r2);
  Vector3 g;
  m1->MultiplyVector3(f, g);

  double const r1 = -ComputeAngle(
      Vector2(static_cast<float>(g.Getz()), static_cast<float>(g.Getx())), Vector2(1, 0));
  auto const m2 = MakeNew<Matrix3x3>();
  m2->FillRotationAboutAxis(Vector3(0, 1, 0), r1);
  Vector3 h;
  m2->MultiplyVector3(g, h);

  // The roll is the direction in which a slightly higher pitch moves the view
  // point once the two turns are undone, on the plane of equal depth.
  Vector3 k;
  EulerAnglesToUnit3DVector(Vector3(angles.Getx(), angles.Gety(), angles.Getz() + 0.01), k);
  k *= f.Getz() / k.Getz();
  auto const m21 = MakeNew<Matrix3x3>();
  Matrix3x3::Multiply3x3Slow(m2.Get(), m1.Get(), m21.Get());
  Vector3 n;
  m21->MultiplyVector3(k, n);

  Vector2 const d(static_cast<float>(n.Getx() - h.Getx()), static_cast<float>(n.Gety() - h.Gety()));
  double const roll = 1.5707963267948966 - ComputeAngle(Vector2(1, 0), d);
  rotations.Set3Vec(roll, r1, r2);
}

void FrustumViewOpenGL::FillFromView(FrustumView const *view)
{
  if (!view)
  {
    kvxErrorMacro(<< "No frustum view to fill from.");
    return;
  }
  m_View->CopyFrom(view);
  Vector3 const v(view->GetViewAngleA(), -view->GetViewAngleB(), view->GetViewAngleC());

  int useEuler = 0;
  ClassInitializer::Get("FrustumOutputEulerAngles", useEuler, 0, 0, 1);
  Vector3 abc;
  if (useEuler == 1)
  {
    kvxMessageMacro(
        << "Frustums are being written out with EULER ANGLES instead of axis-aligned rotations.");
    abc = v;
  }
  else
  {
    EulerAnglesToAxisAlignedRotations(v, abc);
  }
  m_View->SetViewAngleA(-abc.Getx());
  m_View->SetViewAngleB(-abc.Gety());
  m_View->SetViewAngleC(abc.Getz());

  // OpenGL's vertical axis runs the other way.
  double const bottom = view->GetBottomAngle();
  double const top = view->GetTopAngle();
  m_View->SetBottomAngle(-top);
  m_View->SetTopAngle(-bottom);
}

void FrustumViewOpenGL::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Theta X: " << GetLeftAngle() << " , " << GetRightAngle() << "\n";
  os << indent << "Theta Y: " << GetBottomAngle() << " , " << GetTopAngle() << "\n";
  os << indent << "View   : " << GetViewAngleA() << ", " << GetViewAngleB() << ", "
     << GetViewAngleC() << "\n";
  os << indent << "Eye    : " << GetEyePoint() << "\n";
  os << indent << "Forward: " << GetForwardVector() << "\n";
}
} // namespace kvx
