#include "kvxArticulatedParameters.h"

#include "kvxSetGet.h"

#include <cmath>

namespace kvx
{
namespace
{
FixedArray<Vector2, 3> const UndefinedScreenCorners;
FixedArray<Vector3, 3> const UndefinedWorldCorners;

bool AllDefined(FixedArray<Vector2, 3> const &c)
{
  return c[0].IsInitialized() && c[1].IsInitialized() && c[2].IsInitialized();
}
} // namespace

ArticulatedParameters::ArticulatedParameters(unsigned n)
{
  this->Resize(n);
}

void ArticulatedParameters::Resize(unsigned n)
{
  m_ScreenSpaceControlPoints.Resize(n);
  m_PanelMatrices.resize(n, std::array<double, 4>{0.0, 0.0, 0.0, 0.0});
  m_WorldSpaceControlPoints.resize(n);
}

void ArticulatedParameters::SetScreenSpaceControlPoints(unsigned i,
                                                        FixedArray<Vector2, 3> const &corners)
{
  if (i >= this->Size())
  {
    kvxErrorMacro(<< "Panel " << i << " does not exist; there are " << this->Size());
    return;
  }
  m_ScreenSpaceControlPoints.Set(i, corners);
  std::array<double, 4> &m = m_PanelMatrices[i];
  m = {0.0, 0.0, 0.0, 0.0};
  if (!AllDefined(corners))
  {
    return;
  }
  Vector2 const e1 = corners[1] - corners[0];
  Vector2 const e2 = corners[2] - corners[0];
  float const dot = e1.Dot(e2);
  if (std::fabs(dot) > 1e-16)
  {
    kvxWarningMacro(<< "Screen space control points for panel " << i << " don't look orthogonal ("
                    << dot << ").");
  }
  double const det =
      static_cast<double>(e1.Getx()) * e2.Gety() - static_cast<double>(e2.Getx()) * e1.Gety();
  m = {e2.Gety() / det, -e2.Getx() / det, -e1.Gety() / det, e1.Getx() / det};
}

void ArticulatedParameters::SetWorldSpaceControlPoints(unsigned i,
                                                       FixedArray<Vector3, 3> const &corners)
{
  if (i >= this->Size())
  {
    kvxErrorMacro(<< "Panel " << i << " does not exist; there are " << this->Size());
    return;
  }
  double const dot = (corners[1] - corners[0]).Dot(corners[2] - corners[0]);
  if (std::fabs(dot) > 1e-16)
  {
    kvxWarningMacro(<< "World space control points for panel " << i << " don't look orthogonal ("
                    << dot << ").");
  }
  m_WorldSpaceControlPoints[i] = corners;
}

FixedArray<Vector2, 3> const &ArticulatedParameters::GetScreenSpaceControlPoints(unsigned i) const
{
  if (i >= this->Size())
  {
    kvxErrorMacro(<< "Panel " << i << " does not exist; there are " << this->Size());
    return UndefinedScreenCorners;
  }
  return m_ScreenSpaceControlPoints.Get(i);
}

FixedArray<Vector3, 3> const &ArticulatedParameters::GetWorldSpaceControlPoints(unsigned i) const
{
  if (i >= this->Size())
  {
    kvxErrorMacro(<< "Panel " << i << " does not exist; there are " << this->Size());
    return UndefinedWorldCorners;
  }
  return m_WorldSpaceControlPoints[i];
}

std::pair<unsigned, Vector2> ArticulatedParameters::Find(Vector2 const &p, double tolerance) const
{
  std::pair<unsigned, Vector2> result(static_cast<unsigned>(-1), Vector2());
  double const lim = tolerance + 0.5;
  unsigned const n = this->Size();
  for (unsigned i = 0; i < n; ++i)
  {
    FixedArray<Vector2, 3> const &c = m_ScreenSpaceControlPoints.Get(i);
    if (!AllDefined(c))
    {
      continue;
    }
    std::array<double, 4> const &m = m_PanelMatrices[i];
    Vector2 const d = p - c[0];
    float const u = static_cast<float>(m[0] * d.Getx() + m[1] * d.Gety());
    float const v = static_cast<float>(m[2] * d.Getx() + m[3] * d.Gety());
    double const du = std::fabs(u - 0.5);
    double const dv = std::fabs(v - 0.5);
    if (du <= lim && dv <= lim)
    {
      result = {i, Vector2(u, v)};
      if (du <= 0.5 && dv <= 0.5)
      {
        break;
      }
    }
  }
  return result;
}

void ArticulatedParameters::Forward2DTo3D(Vector2 const &p, Vector3 &out) const
{
  std::pair<unsigned, Vector2> const found = this->Find(p, 0.01);
  if (found.first >= this->Size())
  {
    out = Vector3();
    return;
  }
  FixedArray<Vector3, 3> const &w = m_WorldSpaceControlPoints[found.first];
  double const u = found.second.Getx();
  double const v = found.second.Gety();
  out = w[0] + (w[1] - w[0]) * u + (w[2] - w[0]) * v;
}

void ArticulatedParameters::Forward2DTo3D(double const &x, double const &y, double &X, double &Y,
                                          double &Z) const
{
  Vector3 out;
  this->Forward2DTo3D(Vector2(static_cast<float>(x), static_cast<float>(y)), out);
  X = out.Getx();
  Y = out.Gety();
  Z = out.Getz();
}

void ArticulatedParameters::PrintSelf(std::ostream &os, Indent indent) const
{
  unsigned const n = this->Size();
  os << indent << "ScreenSpaceControlPoints\n";
  for (unsigned i = 0; i < n; ++i)
  {
    FixedArray<Vector2, 3> const &c = m_ScreenSpaceControlPoints.Get(i);
    os << indent << i << ": (" << c[0] << ") (" << c[1] << ") (" << c[2] << ")\n";
  }
  os << indent << "WorldSpaceControlPoints\n";
  for (unsigned i = 0; i < n; ++i)
  {
    FixedArray<Vector3, 3> const &w = m_WorldSpaceControlPoints[i];
    os << indent << i << ": (" << w[0] << ") (" << w[1] << ") (" << w[2] << ")\n";
  }
}
} // namespace kvx
