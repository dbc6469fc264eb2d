#include "kvxCameraToDomeWarp.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvx
{
namespace
{
double const Pi = std::numbers::pi;
double const DegreesToRadians = Pi / 180.0;

// A picture position: truncated, and kept within int for points far away.
int ToPixel(double v)
{
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}
} // namespace

int CameraToDomeWarp::IsInitialized() const
{
  return (m_Radius > 0.0 && m_PhiMax > 0.0 && m_ProjectionWarp) ? 1 : 0;
}

void CameraToDomeWarp::ProjectToPixel(Vector3 const &p, double &u, double &v) const
{
  Projection4x3 const *camera = m_ProjectionWarp->GetProjection4x3();
  camera->GetPixelHelper(p, u, v, camera->GetFocalScale(), camera->GetCenterX(),
                         camera->GetCenterY());
}

void CameraToDomeWarp::ForwardXY(double const &x, double const &y, double &u, double &v) const
{
  double d = m_Radius * m_Radius - x * x - y * y;
  if (std::fabs(d) < 1e-7 || d < 0.0)
  {
    d = 0.0;
  }
  this->ProjectToPixel(Vector3(x, y, std::sqrt(d)), u, v);
}

void CameraToDomeWarp::ForwardThetaPhi(double const &theta, double const &phi, double &u,
                                       double &v) const
{
  double const t = theta * DegreesToRadians;
  double const p = phi * DegreesToRadians;
  this->ProjectToPixel(Vector3(m_Radius * std::sin(p) * std::cos(t),
                               m_Radius * std::sin(p) * std::sin(t), m_Radius * std::cos(p)),
                       u, v);
}

void CameraToDomeWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  this->ForwardXY(x, y, u, v);
}

void CameraToDomeWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  double du = 0.0;
  double dv = 0.0;
  this->ForwardXY(static_cast<double>(x), static_cast<double>(y), du, dv);
  u = static_cast<float>(du);
  v = static_cast<float>(dv);
}

void CameraToDomeWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  this->Forward(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

double CameraToDomeWarp::PolarAngle(Vector3 const &p) const
{
  // Points found on the sphere overshoot |Z| = R only by rounding.
  return std::acos(std::clamp(p.Getz() / m_Radius, -1.0, 1.0));
}

bool CameraToDomeWarp::IsOnDome(Vector3 const &p) const
{
  return this->PolarAngle(p) < m_PhiMax + 1e-7;
}

bool CameraToDomeWarp::IsCloseToDome(Vector3 const &p) const
{
  double const phi = this->PolarAngle(p);
  return m_PhiMax < phi && phi < m_PhiMax + DegreesToRadians;
}

int CameraToDomeWarp::FindDomePoints3D(double const &u, double const &v, Vector3 &p1,
                                       Vector3 &p2) const
{
  Vector3 const e = m_ProjectionWarp->GetCameraEye();
  Vector3 d;
  m_ProjectionWarp->GetOutgoingRay(u, v, d);
  // |E + t D|^2 = R^2; both points of the line are candidates.
  double const a = d.Dot(d);
  double const b = 2.0 * e.Dot(d);
  double const c = e.Dot(e) - m_Radius * m_Radius;
  double const disc = b * b - 4.0 * a * c;
  if (disc < 0.0 || a == 0.0)
  {
    return KVX_NO_INTERSECTIONS_FOUND;
  }
  double const root = std::sqrt(disc);
  p1 = e + d * ((root - b) / (2.0 * a));
  p2 = e + d * ((-root - b) / (2.0 * a));
  return KVX_SUCCESS;
}

int CameraToDomeWarp::SelectIntersection(Vector3 const &p1, Vector3 const &p2, Vector3 &p) const
{
  bool const on1 = this->IsOnDome(p1);
  bool const on2 = this->IsOnDome(p2);
  if (on1 && !on2)
  {
    p = p1;
    return KVX_SUCCESS;
  }
  if (on2 && !on1)
  {
    p = p2;
    return KVX_SUCCESS;
  }
  if (on1 && on2)
  {
    Vector3 const e = m_ProjectionWarp->GetCameraEye();
    p = e.DistanceSquared(p1) < e.DistanceSquared(p2) ? p1 : p2;
    return KVX_SUCCESS;
  }
  if (this->IsCloseToDome(p1))
  {
    p = p1;
    return KVX_SUCCESS;
  }
  if (this->IsCloseToDome(p2))
  {
    p = p2;
    return KVX_SUCCESS;
  }
  return KVX_FAILURE;
}

bool CameraToDomeWarp::FindXY(Vector3 const &p, double &x, double &y) const
{
  x = p.Getx();
  y = p.Gety();
  bool const close = this->IsCloseToDome(p);
  if (close)
  {
    // Back onto the rim's circle in the base plane.
    double const scale = m_Radius / std::sqrt(x * x + y * y);
    x *= scale;
    y *= scale;
  }
  return this->IsOnDome(p) || close;
}

bool CameraToDomeWarp::FindThetaPhi(Vector3 const &p, double &theta, double &phi) const
{
  if (!this->IsOnDome(p))
  {
    return false;
  }
  double const polar = this->PolarAngle(p);
  phi = polar / DegreesToRadians;
  double const rho = m_Radius * std::sin(polar);
  if (rho == 0.0 && (std::fabs(phi) < 1e-7 || std::fabs(phi - 180.0) < 1e-7))
  {
    theta = 0.0;
    return true;
  }
  theta = std::asin(std::clamp(p.Gety() / rho, -1.0, 1.0)) / DegreesToRadians;
  if (p.Getx() < 0.0)
  {
    theta = 180.0 - theta;
  }
  else if (p.Gety() < 0.0)
  {
    theta += 360.0;
  }
  if (std::fabs(theta - 360.0) < 1e-7)
  {
    theta = 0.0;
  }
  return true;
}

int CameraToDomeWarp::InvertXY(double const &u, double const &v, double &x, double &y) const
{
  Vector3 p1;
  Vector3 p2;
  if (int const err = this->FindDomePoints3D(u, v, p1, p2))
  {
    return err;
  }
  Vector3 p;
  if (int const err = this->SelectIntersection(p1, p2, p))
  {
    return err;
  }
  this->FindXY(p, x, y);
  return KVX_SUCCESS;
}

int CameraToDomeWarp::InvertThetaPhi(double const &u, double const &v, double &theta,
                                     double &phi) const
{
  Vector3 p1;
  Vector3 p2;
  Vector3 p;
  if (this->FindDomePoints3D(u, v, p1, p2) != KVX_SUCCESS ||
      this->SelectIntersection(p1, p2, p) != KVX_SUCCESS)
  {
    return KVX_FAILURE;
  }
  this->FindThetaPhi(p, theta, phi);
  return KVX_SUCCESS;
}

int CameraToDomeWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  return this->InvertXY(u, v, x, y);
}

int CameraToDomeWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  double dx = 0.0;
  double dy = 0.0;
  int const result = this->InvertXY(static_cast<double>(u), static_cast<double>(v), dx, dy);
  if (result == KVX_SUCCESS)
  {
    x = static_cast<float>(dx);
    y = static_cast<float>(dy);
  }
  return result;
}

int CameraToDomeWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  return this->Invert(in.Getx(), in.Gety(), out.Setx(), out.Sety());
}

void CameraToDomeWarp::VisualizeLine(Data2D<unsigned char, 3> *picture, unsigned char const *colour,
                                     double const &x0, double const &y0, double const &x1,
                                     double const &y1, double const &scale,
                                     double const &offset) const
{
  // A point that fails to invert repeats the previous output.
  double x = 0.0;
  double y = 0.0;
  int previousX = 0;
  int previousY = 0;
  for (int i = 0; i <= 100; ++i)
  {
    double const f = i / 100.0;
    this->InvertXY(x0 + (x1 - x0) * f, y0 + (y1 - y0) * f, x, y);
    int const px = ToPixel(x * scale + offset);
    int const py = ToPixel(y * scale + offset);
    if (i > 0)
    {
      picture->DrawLine(colour, previousX, previousY, px, py);
    }
    previousX = px;
    previousY = py;
  }
}

Data2D<unsigned char, 3> *CameraToDomeWarp::VisualizeDomeInScreenSpace(int const &width,
                                                                       int const &height) const
{
  auto *picture = Data2D<unsigned char, 3>::New();
  picture->SetWidth(3000);
  picture->SetHeight(3000);
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return picture;
  }
  picture->FillEllipse(200, 0, 1500.0f, 1500.0f, 1500.0f, 1500.0f);
  if (!this->IsInitialized())
  {
    kvxErrorMacro(<< "The dome warp is not initialised");
    return picture;
  }
  unsigned char const top[3] = {255, 255, 255};
  unsigned char const right[3] = {255, 0, 0};
  unsigned char const bottom[3] = {54, 26, 250};
  unsigned char const left[3] = {124, 242, 45};
  double const scale = 1500.0 / m_Radius;
  double const cx = width / 2.0;
  double const cy = height / 2.0;
  int const s = width / 50;
  int const r = height / 50;
  for (int k = 2; k <= 21; ++k)
  {
    double const x0 = cx - k * s;
    double const x1 = cx + k * s;
    double const y0 = cy - k * r;
    double const y1 = cy + k * r;
    this->VisualizeLine(picture, top, x0, y0, x1, y0, scale, 1500.0);
    this->VisualizeLine(picture, right, x1, y0, x1, y1, scale, 1500.0);
    this->VisualizeLine(picture, bottom, x0, y1, x1, y1, scale, 1500.0);
    this->VisualizeLine(picture, left, x0, y0, x0, y1, scale, 1500.0);
  }
  return picture;
}

Data2D<unsigned char, 3> *CameraToDomeWarp::VisualizeDomeInCameraSpace(int const &width,
                                                                       int const &height) const
{
  auto *picture = Data2D<unsigned char, 3>::New();
  picture->SetWidth(width);
  picture->SetHeight(height);
  if (picture->Allocate() != KVX_SUCCESS)
  {
    return picture;
  }
  picture->Zero();
  if (!this->IsInitialized())
  {
    kvxErrorMacro(<< "The dome warp is not initialised");
    return picture;
  }
  // A polyline of base-plane points through ForwardXY; its first point is
  // joined to itself.
  auto polyline = [&](unsigned char const *colour, int count, auto point)
  {
    int px = 0;
    int py = 0;
    for (int i = 0; i < count; ++i)
    {
      double x = 0.0;
      double y = 0.0;
      point(i, x, y);
      double u = 0.0;
      double v = 0.0;
      this->ForwardXY(x, y, u, v);
      int const nx = ToPixel(u);
      int const ny = ToPixel(v);
      if (i == 0)
      {
        px = nx;
        py = ny;
      }
      picture->DrawLine(colour, px, py, nx, ny);
      px = nx;
      py = ny;
    }
  };
  unsigned char const circles[3] = {0, 250, 100};
  unsigned char const axisY[3] = {0, 250, 250};
  unsigned char const axisX[3] = {54, 26, 250};
  for (double const radius : {m_Radius, 2.0 * m_Radius / 3.0, m_Radius / 3.0})
  {
    polyline(circles, 181,
             [&](int i, double &x, double &y)
             {
               double const a = 2.0 * i * DegreesToRadians;
               x = radius * std::cos(a);
               y = radius * std::sin(a);
             });
  }
  double const step = m_Radius / 1000.0;
  polyline(axisY, 1001,
           [&](int i, double &x, double &y)
           {
             x = 0.0;
             y = -m_Radius + i * step;
           });
  polyline(axisX, 1001,
           [&](int i, double &x, double &y)
           {
             x = i * step;
             y = 0.0;
           });
  return picture;
}

void CameraToDomeWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Phi Max Angle Radian: " << m_PhiMax << "\n";
  os << indent << "Radius: " << m_Radius << "\n";
  PrintObjectField(os, indent, "ProjectionWarp: ", m_ProjectionWarp);
}
} // namespace kvx
