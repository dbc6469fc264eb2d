#include "kvxCameraToCylinderWarp.h"

#include "kvxLog.h"

#include <cmath>
#include <sstream>

namespace kvx
{
namespace
{
// The log keeps the line numbers by which these messages are known.
int const ConcaveChoiceLine = 138;
int const ConvexChoiceLine = 158;

void LogRootChoice(int line, double chosen, double t1, double t2)
{
  std::ostringstream os;
  os << "ERROR:" << SourceTag(__FILE__) << ", " << line << ": "
     << "Choosing solution 2: " << chosen << " " << t1 << " " << t2 << "\n";
  OutputWindowError(os.str().c_str());
}
} // namespace

void CameraToCylinderWarp::Forward2DTo3D(CylinderParameters const &p, double const &x,
                                         double const &y, double &X, double &Y, double &Z)
{
  p.Forward2DTo3D(x - p.m_MaxAngleInRadians / 2.0, y - p.m_Height / 2.0, X, Y, Z);
}

void CameraToCylinderWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  Forward2DTo3D(m_ScreenParameters, x, y, X, Y, Z);
  this->WorldToPixel(Vector3(X, Y, Z), u, v);
}

void CameraToCylinderWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->CameraToCylinderWarp::Forward(static_cast<double>(x), static_cast<double>(y), du, dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void CameraToCylinderWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  this->CameraToCylinderWarp::Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

int CameraToCylinderWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  CylinderParameters const &p = m_ScreenParameters;
  Vector3 d;
  m_PinHoleProjection->GetOutgoingRay(u, v, d);
  Vector3 const c = m_PinHoleProjection->GetPinHole();

  // |C + t D|^2 = R^2 in the XZ plane.
  double const a = d.Getx() * d.Getx() + d.Getz() * d.Getz();
  double const b = 2.0 * (c.Getx() * d.Getx() + c.Getz() * d.Getz());
  double const cc = c.Getx() * c.Getx() + c.Getz() * c.Getz() - p.m_Radius * p.m_Radius;
  double const disc = b * b - 4.0 * a * cc;
  // A ray along the axis never meets the surface at one point.
  if (disc < 0.0 || a == 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  double const root = std::sqrt(disc);
  double const t1 = (root - b) / (2.0 * a);
  double const t2 = (-root - b) / (2.0 * a);

  double t = 0.0;
  if (t1 > 0.0 && t2 <= 0.0)
  {
    t = t1;
  }
  else if (t1 <= 0.0 && t2 > 0.0)
  {
    t = t2;
  }
  else if (t1 <= 0.0 && t2 <= 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  else
  {
    // Both in front: keep the one on the screen's own side of Z = 0.
    double const z1 = c.Getz() + t1 * d.Getz();
    double const z2 = c.Getz() + t2 * d.Getz();
    if (p.m_Concave)
    {
      if (z1 > 0.0 && z2 < 0.0)
      {
        t = t1;
      }
      else if (z1 < 0.0 && z2 > 0.0)
      {
        t = t2;
      }
      else
      {
        t = t2;
        if (!m_Quiet)
        {
          LogRootChoice(ConcaveChoiceLine, t, t1, t2);
        }
      }
    }
    else
    {
      if (z1 > 0.0 && z2 < 0.0)
      {
        t = t2;
      }
      else if (z1 < 0.0 && z2 > 0.0)
      {
        t = t1;
      }
      else
      {
        t = t1;
        if (!m_Quiet)
        {
          LogRootChoice(ConvexChoiceLine, t, t1, t2);
        }
      }
    }
  }

  Vector3 const point = c + d * t;
  double theta = 0.0;
  double height = 0.0;
  p.Invert3DTo2D(point.Getx(), point.Gety(), point.Getz(), theta, height);
  x = theta + p.m_MaxAngleInRadians / 2.0;
  y = height + p.m_Height / 2.0;
  return KVX_SUCCESS;
}

int CameraToCylinderWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result =
      this->CameraToCylinderWarp::Invert(static_cast<double>(u), static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int CameraToCylinderWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->CameraToCylinderWarp::Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToCylinderWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Height: " << this->GetHeight() << "\n";
  os << indent << "MaxAngle: " << this->GetMaxAngleInRadians() << "\n";
  os << indent << "Radius: " << this->GetRadius() << "\n";
  PrintObjectField(os, indent, "KeystoneWarp: ", m_KeystoneWarp);
}
} // namespace kvx
