#include "kvxTextureTo3D.h"

#include "kvxCreateQuaywardAWTMesh.h"
#include "kvxErrorHelper.h"

#include <cmath>
#include <numbers>
#include <string>

namespace kvx
{
namespace
{
// The swept arc: an ellipsoid below -4 degrees of elevation, a band that
// bends over to the horizontal up to 12 degrees, and a flat top beyond.
void SweptArcPoint(double const &rx, double const &ry, double const &rz, double const &theta,
                   double const &phi, Vector3 &p)
{
  double const a = 0.06981317007977318;
  double const b = 0.20943951023931956;
  double const w = 0.2792526803190927;
  double const halfPi = std::numbers::pi / 2.0;
  if (phi <= -a)
  {
    p.Set3Vec(rx * std::cos(phi) * std::sin(theta), ry * std::sin(phi),
              rz * std::cos(phi) * std::cos(theta));
  }
  else if (phi <= b)
  {
    double const c = (phi + a) / w;
    double const gamma = (c - 1.0) * a;
    double const d = std::cos(gamma) * (1.0 - c) + c * (1.0 - (gamma + a) / halfPi);
    p.Set3Vec(rx * std::sin(theta) * d, ry * std::sin(gamma) * (1.0 - c * c),
              rz * std::cos(theta) * d);
  }
  else
  {
    double const e = 1.0 - (phi + a - b) / halfPi;
    p.Set3Vec(rx * std::sin(theta) * e, 0.0, rz * std::cos(theta) * e);
  }
}
} // namespace

TextureTo3D::~TextureTo3D()
{
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_EyeView);
}

int TextureTo3D::TextureToScreenSpace(Vector2 const &texture, Vector2 &screen) const
{
  if (!m_ScreenRegion)
  {
    kvxErrorMacro(<< "No screen region to map texture coordinates on.");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_SCREEN_MODEL_NOT_INITIALIZED,
        "ProgrammerError: Screen Model must be initialized before this call.");
  }
  Rectangle const rec = m_ScreenRegion->GetScreenSpaceRec();
  screen.Set2Vec(rec.GetMinX() + (rec.GetMaxX() - rec.GetMinX()) * texture.Getx(),
                 rec.GetMinY() + (rec.GetMaxY() - rec.GetMinY()) * texture.Gety());
  return KVX_SUCCESS;
}

int TextureTo3D::ForwardTextureTo3D(Vector2 const &texture, Vector3 &point) const
{
  if (!m_ScreenRegion)
  {
    kvxErrorMacro(<< "No screen region to map texture coordinates on.");
    return ErrorHelper::ErrorWithCustomMessage(KVX_SCREEN_MODEL_NOT_INITIALIZED,
                                               "The ScreenRegion must be set before this call.");
  }
  Vector2 screen;
  if (int const err = TextureToScreenSpace(texture, screen))
  {
    return err;
  }
  double const x = screen.Getx();
  double const y = screen.Gety();
  double X = 0.0;
  double Y = 0.0;
  double Z = 0.0;
  int const type = m_ScreenRegion->GetScreenType();
  switch (type)
  {
  case ScreenRegion::Flat:
    m_ScreenRegion->GetFlatInfo().Forward2DTo3D(x, y, X, Y, Z);
    break;
  case ScreenRegion::Cylinder:
  {
    // The cylinder record measures the angle from the middle of the arc and
    // the height from the middle; the texture spans the arc from its start,
    // turned by the angle offset.
    CylinderParameters const cylinder = m_ScreenRegion->GetCylinderInfo();
    float const xs = static_cast<float>(x) - static_cast<float>(cylinder.m_MaxAngleInRadians / 2.0 -
                                                                cylinder.m_AngleOffsetInRadians);
    float const ys = static_cast<float>(y) - static_cast<float>(cylinder.m_Height / 2.0);
    cylinder.Forward2DTo3D(xs, ys, X, Y, Z);
    break;
  }
  case ScreenRegion::ArticulatedFlat:
    m_ScreenRegion->GetArticulatedInfo().Forward2DTo3D(x, y, X, Y, Z);
    break;
  case ScreenRegion::Dome:
    m_ScreenRegion->GetDomeInfo().Forward2DTo3D(x, y, X, Y, Z);
    break;
  case ScreenRegion::EllipsoidBoundingBox:
    m_ScreenRegion->GetEllipsoidBoundingBox().Forward2DTo3D(x, y, X, Y, Z);
    break;
  case ScreenRegion::CustomSweptArc:
  {
    CustomSweptArcParameters const arc = m_ScreenRegion->GetCustomSweptArc();
    // The angles themselves, or the real angles of a capped parametrisation;
    // a capped point outside it maps nowhere, as on the ellipsoid.
    double theta = x;
    double phi = y;
    Vector3 p;
    if (arc.ScreenParametrizationToRealAngles(x, y, theta, phi) == KVX_SUCCESS)
    {
      SweptArcPoint(arc.GetXAxisRadius(), arc.GetYAxisRadius(), arc.GetZAxisRadius(), theta, phi,
                    p);
    }
    p.Get3Vec(X, Y, Z);
    break;
  }
  case ScreenRegion::QuaywardAWT:
  {
    // The texture mesh of this screen is the Quayward mesh normalised to the
    // box it spans (just inside the rectangle), or with a ratio to the part
    // of it of that aspect, with y turned over: v = 0 at the top of the
    // crown, as in a picture. The texture point goes back the same way.
    QuaywardAWTParameters const q = m_ScreenRegion->GetQuaywardAWT();
    Rectangle const box = QuaywardAWTParameters::FitRatio(
        CreateQuaywardAWTMesh::GetBounds(q.GetMajorRadius(), q.GetMinorRadius(),
                                         q.GetCrownHeight()),
        m_ScreenRegion->GetRatio());
    double const u = texture.Getx();
    double const v = texture.Gety();
    q.Forward2DTo3D(box.GetMinX() + (box.GetMaxX() - box.GetMinX()) * u,
                    box.GetMaxY() - (box.GetMaxY() - box.GetMinY()) * v, X, Y, Z);
    break;
  }
  default:
  {
    kvxErrorMacro(<< "Texture coordinates of screen type " << type << " cannot be mapped.");
    std::string const text =
        "ScreenModel for screen type '" + std::to_string(type) + "' is not implemented yet.";
    return ErrorHelper::ErrorWithCustomMessage(KVX_NOT_IMPLEMENTED, text.c_str());
  }
  }
  Vector3 p(X, Y, Z);
  if (m_EyeView)
  {
    Vector3 turned;
    m_EyeView->MultiplyVector3(p, turned);
    p = turned;
  }
  point = p - m_EyePoint;
  return KVX_SUCCESS;
}

void TextureTo3D::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "ScreenRegion: ", m_ScreenRegion);
  PrintObjectField(os, indent, "EyeView: ", m_EyeView);
  os << indent << "EyeView: " << static_cast<void const *>(m_EyeView) << "\n";
  os << "\n";
}
} // namespace kvx
