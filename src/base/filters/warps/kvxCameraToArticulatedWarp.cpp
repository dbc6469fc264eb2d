#include "kvxCameraToArticulatedWarp.h"

#include "kvxErrorHelper.h"

#include <cmath>

namespace kvx
{
namespace
{
// The tolerance of the panel search, in panel units.
double const PanelTolerance = 0.01;
} // namespace

CameraToArticulatedWarp::~CameraToArticulatedWarp()
{
  this->ReleasePanelWarps();
}

void CameraToArticulatedWarp::ReleasePanelWarps()
{
  if (m_FlatScreenWarps)
  {
    for (FlatScreenWarp *&w : *m_FlatScreenWarps)
    {
      ReleaseCountedObject(w);
    }
  }
  m_FlatScreenWarps.reset();
}

void CameraToArticulatedWarp::SetNumPanels(unsigned n)
{
  this->ReleasePanelWarps();
  m_NumPanels = n;
  m_FlatScreenWarps.emplace(n, nullptr);
  m_CameraSpaceControlPoints.resize(n);
}

int CameraToArticulatedWarp::SetCameraToFlatScreenWarp(unsigned k, FlatScreenWarp *warp)
{
  if (k >= m_NumPanels || !warp)
  {
    kvxErrorMacro(<< "Cannot set the flat-screen warp " << (warp ? "" : "(null) ") << "of panel "
                  << k << " of " << m_NumPanels);
    return KVX_INVALID_PARAMETERS;
  }
  SetCountedObject((*m_FlatScreenWarps)[k], warp);
  return KVX_SUCCESS;
}

CameraToArticulatedWarp::FlatScreenWarp *
CameraToArticulatedWarp::GetCameraToFlatScreenWarp(unsigned k) const
{
  if (!m_FlatScreenWarps || k >= m_FlatScreenWarps->size())
  {
    return nullptr;
  }
  return (*m_FlatScreenWarps)[k];
}

int CameraToArticulatedWarp::SetCameraSpaceControlPoints(unsigned k,
                                                         OrderedQuadrilateral const &corners)
{
  if (k >= m_CameraSpaceControlPoints.size())
  {
    kvxErrorMacro(<< "Cannot set the camera corners of panel " << k << " of "
                  << m_CameraSpaceControlPoints.size());
    return KVX_INVALID_PARAMETERS;
  }
  m_CameraSpaceControlPoints[k] = corners;
  return KVX_SUCCESS;
}

OrderedQuadrilateral const &CameraToArticulatedWarp::GetCameraSpaceControlPoints(unsigned k) const
{
  static OrderedQuadrilateral const undefined;
  if (k >= m_CameraSpaceControlPoints.size())
  {
    kvxErrorMacro(<< "There are no camera corners of panel " << k << " of "
                  << m_CameraSpaceControlPoints.size());
    return undefined;
  }
  return m_CameraSpaceControlPoints[k];
}

int CameraToArticulatedWarp::Forward(Vector2 const &in, Vector2 &out) const
{
  if (m_NumPanels == 0)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                               "Must set number of panels first.");
  }
  std::pair<unsigned, Vector2> const found = m_ArticulatedParameters.Find(in, PanelTolerance);
  FlatScreenWarp const *warp = this->GetCameraToFlatScreenWarp(found.first);
  if (warp && warp->IsInitialized())
  {
    warp->Forward(in, out);
    return KVX_SUCCESS;
  }
  out = Vector2();
  return KVX_SUCCESS;
}

int CameraToArticulatedWarp::Forward(double const &x, double const &y, double &u, double &v) const
{
  Vector2 out;
  int const result = this->Forward(Vector2(static_cast<float>(x), static_cast<float>(y)), out);
  out.Get2Vec(u, v);
  return result;
}

int CameraToArticulatedWarp::Forward(float const &x, float const &y, float &u, float &v) const
{
  Vector2 out;
  int const result = this->Forward(Vector2(x, y), out);
  out.Get2Vec(u, v);
  return result;
}

int CameraToArticulatedWarp::Invert(Vector2 const &in, Vector2 &out) const
{
  // Panels in order; the first whose inverse lands back on that same panel
  // wins, so Forward takes the result to the pixel again.
  for (unsigned k = 0; k < m_NumPanels; ++k)
  {
    FlatScreenWarp const *warp = this->GetCameraToFlatScreenWarp(k);
    Vector2 screen;
    if (!warp || !warp->IsInitialized() || !InvertThroughPanel(*warp, in, screen))
    {
      continue;
    }
    if (m_ArticulatedParameters.Find(screen, PanelTolerance).first == k)
    {
      out = screen;
      return KVX_SUCCESS;
    }
  }
  out = in;
  return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS,
                                             "No panel of the articulated screen holds the pixel.");
}

bool CameraToArticulatedWarp::InvertThroughPanel(FlatScreenWarp const &warp, Vector2 const &pixel,
                                                 Vector2 &screen)
{
  PinHoleProjection const *camera = warp.GetPinHoleProjection();
  FlatScreenParameters const flat = warp.GetScreenParameters();
  Vector3 ray;
  camera->GetOutgoingRay(pixel.Getx(), pixel.Gety(), ray);
  Vector3 const eye = camera->GetPinHole();
  // The panel's plane: every world point of the flat mapping has this depth.
  double const depth = flat.GetZ() * flat.GetWidth();
  if (!(std::fabs(ray.Getz()) > 1e-12))
  {
    return false;
  }
  double const t = (depth - eye.Getz()) / ray.Getz();
  if (!(t > 0.0))
  {
    return false;
  }
  double x = 0.0;
  double y = 0.0;
  flat.Invert3DTo2D(eye.Getx() + t * ray.Getx(), eye.Gety() + t * ray.Gety(), depth, x, y);
  if (!std::isfinite(x) || !std::isfinite(y))
  {
    return false;
  }
  screen = Vector2(static_cast<float>(x), static_cast<float>(y));
  return true;
}

int CameraToArticulatedWarp::Invert(double const &u, double const &v, double &x, double &y) const
{
  Vector2 out;
  int const result = this->Invert(Vector2(static_cast<float>(u), static_cast<float>(v)), out);
  out.Get2Vec(x, y);
  return result;
}

int CameraToArticulatedWarp::Invert(float const &u, float const &v, float &x, float &y) const
{
  Vector2 out;
  int const result = this->Invert(Vector2(u, v), out);
  out.Get2Vec(x, y);
  return result;
}

void CameraToArticulatedWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "ArticulatedParameters"
     << " Not Null"
     << "\n";
  m_ArticulatedParameters.PrintSelf(os, indent.GetNextIndent());
  PrintPointerField(os, indent, "FlatScreenWarps", m_FlatScreenWarps ? this : nullptr);
  if (m_FlatScreenWarps)
  {
    for (unsigned k = 0; k < m_FlatScreenWarps->size(); ++k)
    {
      FlatScreenWarp const *w = (*m_FlatScreenWarps)[k];
      os << indent << k;
      PrintObjectField(os, indent, "ArrayName[i]: ", w);
    }
  }
}
} // namespace kvx
