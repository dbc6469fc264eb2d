#include "kvxFindEllipseInImage.h"

#include "kvxNRMat.h"
#include "kvxNRVec.h"
#include "kvxSmartPointer.h"
#include "kvxSvdcmp.h"

#include <cmath>

namespace kvx
{
namespace
{
constexpr double DegreesToRadians = 0.0174532925;
constexpr unsigned char LineValue = 200;
} // namespace

FindEllipseInImage::~FindEllipseInImage()
{
  ReleaseCountedObject(m_Input);
}

void FindEllipseInImage::FindEllipseParameters()
{
  if (!m_Input || !m_Input->GetDataPointer() ||
      uint64_t(std::max(m_Input->GetWidth(), 0)) * uint64_t(std::max(m_Input->GetHeight(), 0)) >
          m_Input->GetNumElements())
  {
    kvxErrorMacro(<< "No mask to fit an ellipse to");
    return;
  }
  double n = 0.0, sx = 0.0, sy = 0.0, sxx = 0.0, syy = 0.0, sxy = 0.0;
  int const width = m_Input->GetWidth();
  for (int y = 0; y < m_Input->GetHeight(); ++y)
  {
    unsigned char const *row = m_Input->GetDataPointer() + int64_t(y) * width;
    for (int x = 0; x < width; ++x)
    {
      if (row[x])
      {
        n += 1.0;
        sx += x;
        sy += y;
        sxx += double(x) * x;
        syy += double(y) * y;
        sxy += double(x) * y;
      }
    }
  }
  if (n == 0.0)
  {
    kvxErrorMacro(<< "No set pixel to fit an ellipse to");
    return;
  }
  m_CenterX = float(sx / n);
  m_CenterY = float(sy / n);
  double const cx = sx / n;
  double const cy = sy / n;
  double const cxx = sxx / n - cx * cx;
  double const cyy = syy / n - cy * cy;
  double const cxy = sxy / n - cx * cy;

  NRMat<double> u(2, 2);
  u[0][0] = cxx;
  u[0][1] = cxy;
  u[1][0] = cxy;
  u[1][1] = cyy;
  NRVec<double> w(2);
  NRMat<double> v(2, 2);
  svdcmp(&u, &w, &v);
  // The axis formulas below read U as a rotation [[c, -s], [s, c]]; a
  // decomposition that returns a reflection is turned into that form by
  // flipping its second singular vector, which is just as valid.
  if (u[0][0] * u[1][1] - u[0][1] * u[1][0] < 0.0)
  {
    u[0][1] = -u[0][1];
    u[1][1] = -u[1][1];
  }
  if (w[0] <= w[1])
  {
    m_MajorAxis = Vector2(float(u[1][0]), float(-u[1][1]));
    m_MinorAxis = Vector2(float(u[0][0]), float(-u[0][1]));
  }
  else
  {
    kvxMessageMacro(<< ": Eigenvalues in SVD not sorted, see numerical recipes.");
    kvxMessageMacro(<< ": Handling eigenvalues that are not sorted.");
    m_MajorAxis = Vector2(float(u[0][0]), float(-u[0][1]));
    m_MinorAxis = Vector2(float(u[1][0]), float(-u[1][1]));
  }
  if (!(w[0] > 0.0) || !(w[1] > 0.0))
  {
    kvxWarningMacro(<< "The mask has no extent in one direction; no radii");
    return;
  }
  double const h = std::sqrt(w[0] / w[1]);
  double const l = std::sqrt(n / (M_PI * h));
  double const r1 = l;
  double const r2 = l * h;
  m_EllipseRadii = r1 >= r2 ? Vector2(float(r1), float(r2)) : Vector2(float(r2), float(r1));
}

void FindEllipseInImage::VisualizeEllipse(Data2D<unsigned char, 1> *picture)
{
  if (!picture)
  {
    return;
  }
  m_MajorAxis.Normalize();
  m_MinorAxis.Normalize();
  int const x = int(m_CenterX);
  int const y = int(m_CenterY);
  float const a = m_EllipseRadii.Getx();
  float const b = m_EllipseRadii.Gety();
  picture->DrawLine(&LineValue, x, y, int(m_CenterX + a * m_MajorAxis.Getx()),
                    int(m_CenterY + a * m_MajorAxis.Gety()));
  picture->DrawLine(&LineValue, x, y, int(m_CenterX + b * m_MinorAxis.Getx()),
                    int(m_CenterY + b * m_MinorAxis.Gety()));
  picture->DrawLine(&LineValue, 0, 0, 10, 10);
}

void FindEllipseInImage::VisualizeEllipseCircumference(Data2D<unsigned char, 1> *picture)
{
  if (!picture)
  {
    return;
  }
  m_MajorAxis.Normalize();
  m_MinorAxis.Normalize();
  float const a = m_EllipseRadii.Getx();
  float const b = m_EllipseRadii.Gety();
  auto point = [&](int degrees)
  {
    float const t = float(degrees * DegreesToRadians);
    return Vector2(m_CenterX, m_CenterY) + m_MajorAxis * (a * std::cos(t)) +
           m_MinorAxis * (b * std::sin(t));
  };
  Vector2 previous = point(0);
  for (int t = 1; t <= 360; ++t)
  {
    Vector2 const p = point(t);
    picture->DrawLine(&LineValue, int(previous.Getx()), int(previous.Gety()), int(p.Getx()),
                      int(p.Gety()));
    previous = p;
  }
}

void FindEllipseInImage::ObtainCorrespondences(DataArray<Vector2> *&imagePoints,
                                               DataArray<Vector3> *&spherePoints, double &r,
                                               double &angle)
{
  m_MajorAxis.Normalize();
  m_MinorAxis.Normalize();
  imagePoints = DataArray<Vector2>::New();
  spherePoints = DataArray<Vector3>::New();
  imagePoints->SetNumElements(721);
  spherePoints->SetNumElements(721);
  if (imagePoints->Allocate() || spherePoints->Allocate())
  {
    return;
  }
  double const theta = angle * DegreesToRadians;
  Vector2 const centre(m_CenterX, m_CenterY);
  float const a = m_EllipseRadii.Getx();
  float const b = m_EllipseRadii.Gety();
  for (int phi = 0; phi < 360; ++phi)
  {
    double const p = phi * DegreesToRadians;
    Vector2 const offset =
        m_MajorAxis * float(std::cos(p) * a) + m_MinorAxis * float(std::sin(p) * b);
    (*imagePoints)[size_t(phi)] = centre + offset;
    (*spherePoints)[size_t(phi)] =
        Vector3(std::sin(theta) * std::cos(p), std::sin(theta) * std::sin(p), std::cos(theta));
    (*imagePoints)[size_t(360 + phi)] = centre + offset * 0.5f;
    (*spherePoints)[size_t(360 + phi)] =
        Vector3(0.5 * std::sin(theta) * std::cos(p), 0.5 * std::sin(theta) * std::sin(p),
                std::sqrt(3.0) / 2.0 * r);
  }
  (*imagePoints)[720] = centre;
  (*spherePoints)[720] = Vector3(0.0, 0.0, r);
}

void FindEllipseInImage::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "center x     :" << m_CenterX << "\n";
  os << indent << "center y     :" << m_CenterY << "\n";
  os << indent << "major radii  a     :" << m_EllipseRadii.Getx() << "\n";
  os << indent << "minor radii  b     :" << m_EllipseRadii.Gety() << "\n";
  os << indent << "major axis:" << m_MajorAxis << "\n";
  os << indent << "minor axis:" << m_MinorAxis << "\n";
  PrintObjectField(os, indent, "Input :", m_Input);
}
} // namespace kvx
