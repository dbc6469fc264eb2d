#include "kvxScreenRegion.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <numbers>
#include <string>

namespace kvx
{
ScreenRegion::~ScreenRegion()
{
  this->Reset();
}

void ScreenRegion::Reset()
{
  ReleaseCountedObject(m_ScreenBoundaryGrid);
  m_ScreenSpaceRec = Rectangle();
}

void ScreenRegion::SetDomePhiMaxInDegrees(double const &a)
{
  m_DomeInfo.SetMaxPhi(a * std::numbers::pi / 180.0);
}

FlatScreenParameters ScreenRegion::GetFlatInfo() const
{
  FlatScreenParameters flat = m_FlatScreen;
  flat.MinX = m_ScreenSpaceRec.GetMinX();
  flat.MaxX = m_ScreenSpaceRec.GetMaxX();
  flat.MinY = m_ScreenSpaceRec.GetMinY();
  flat.MaxY = m_ScreenSpaceRec.GetMaxY();
  return flat;
}

bool ScreenRegion::ShouldRegionBeMeshedUsingTriangleMesh() const
{
  switch (m_ScreenType)
  {
  case Dome:
  case QuaywardAWT:
    return true;
  case EllipsoidBoundingBox:
    return m_EllipsoidBoundingBox.IsOneSideCapped();
  case CustomSweptArc:
    return m_CustomSweptArc.IsOneSideCapped();
  case Cylinder:
    return m_CylinderInfo.GetIs360();
  default:
    return false;
  }
}

bool ScreenRegion::PushScreenSpaceToInputSpace() const
{
  bool push = false;
  if (ClassInitializer::Get("PushScreenSpaceToInputSpace", push, false, false, true))
  {
    return push;
  }
  switch (m_ScreenType)
  {
  case Flat:
  case Cylinder:
  case ArticulatedFlat:
  case CustomSweptArc:
  case QuaywardAWT:
    return true;
  case Cave:
  case Dome:
  case EllipsoidBoundingBox:
  case ControlPointDefined:
    return false;
  default:
    kvxErrorMacro(<< "Unknown Screen Type");
    return false;
  }
}

namespace
{
struct ScreenTypeWord
{
  char const *Text;
  int Type;
};
ScreenTypeWord const ScreenTypeWords[] = {
    {"Cylinder", ScreenRegion::Cylinder},
    {"ArticulatedFlat", ScreenRegion::ArticulatedFlat},
    {"Cave", ScreenRegion::Cave},
    {"Flat", ScreenRegion::Flat},
    {"Dome", ScreenRegion::Dome},
    {"EllipsoidBoundingBox", ScreenRegion::EllipsoidBoundingBox},
    {"QuaywardAWT", ScreenRegion::QuaywardAWT}};
} // namespace

bool ScreenRegion::IsScreenTypeName(std::string const &word)
{
  for (ScreenTypeWord const &w : ScreenTypeWords)
  {
    if (word == w.Text)
    {
      return true;
    }
  }
  return false;
}

void ScreenRegion::ClassInitialize()
{
  m_CaveInfo.ClassInitialize();
  m_CylinderInfo.ClassInitialize();
  m_EllipsoidBoundingBox.ClassInitialize();
  m_FlatScreen.ClassInitialize();
  m_QuaywardAWT.ClassInitialize();

  // Compared exactly: a word in another case is not a screen type.
  std::string type;
  ClassInitializer::Get("ScreenType", type, std::string("Flat"));
  m_ScreenType = Flat;
  bool known = false;
  for (ScreenTypeWord const &w : ScreenTypeWords)
  {
    if (type == w.Text)
    {
      m_ScreenType = w.Type;
      known = true;
      break;
    }
  }
  if (!known)
  {
    kvxWarningMacro(<< "ScreenType \"" << type << "\" is no screen type; Flat is used");
  }

  ClassInitializer::Get("RegionSelection", m_RegionSelection, 0, 0, 1);
  ClassInitializer::Get("RegionFindingStyle", m_RegionFindingStyle, 0, 0, 1);
  ClassInitializer::Get("FractionalUnderFill", m_FractionalUnderFill, 0.0f, -100.0f, 0.47f);
  ClassInitializer::Get("CustomScreenTypeOverride", m_CustomSweptArc.SetScreenTypeOverride(), false,
                        false, true);
  ClassInitializer::Get("QuaywardAWTScreenOverride", m_QuaywardAWT.SetScreenTypeOverride(), false,
                        false, true);
  ClassInitializer::Get("Ratio", m_Ratio, -1.0f, -1.0f, 10000.0f);
  // -1 is the only negative ratio: it means none.
  if (m_Ratio < 0.0f)
  {
    m_Ratio = -1.0f;
  }
}

int ScreenRegion::DealWithCustomOverrideHack()
{
  if (m_ScreenType != EllipsoidBoundingBox && m_ScreenType != CustomSweptArc)
  {
    kvxErrorMacro(<< "Screen type " << m_ScreenType << " cannot be overridden");
    return ErrorHelper::ErrorWithCustomMessage(
        KVX_NOT_IMPLEMENTED,
        "Must be using EllipsoindBoundingBox or CustomSweptArc screen types in order to do screen "
        "type  override.");
  }
  m_CustomSweptArc.SetEllipsoidBoundingBoxParameters(m_EllipsoidBoundingBox);
  m_ScreenType = CustomSweptArc;
  return KVX_SUCCESS;
}

void ScreenRegion::TrimScreenSpaceRec()
{
  Rectangle &r = m_ScreenSpaceRec;
  float const w = r.GetMaxX() - r.GetMinX();
  float const h = r.GetMaxY() - r.GetMinY();
  float const f = m_FractionalUnderFill;
  r.Init(r.GetMinX() + f * w, r.GetMinY() + f * h, r.GetMaxX() - f * w, r.GetMaxY() - f * h);
  kvxMessageMacro(<< "ScreenSpaceRec" << r.GetMinX() << " " << r.GetMinY() << " " << r.GetMaxX()
                  << " " << r.GetMaxY());
}

void ScreenRegion::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  Rectangle const &r = m_ScreenSpaceRec;
  os << indent << "RegionSelection: " << m_RegionSelection << "\n";
  os << indent << "Screen Space Rec: " << r.GetMinX() << " " << r.GetMinY() << " " << r.GetMaxX()
     << " " << r.GetMaxY() << "\n";
  os << indent << "Ratio: " << m_Ratio << "\n";
  switch (m_ScreenType)
  {
  case Flat:
    os << "FLAT";
    break;
  case Cylinder:
    os << "CYLINDER";
    break;
  case ArticulatedFlat:
    os << "ARTICULATED";
    break;
  case Dome:
    os << "DOME";
    break;
  case EllipsoidBoundingBox:
    os << "TOROIDAL";
    break;
  case QuaywardAWT:
    os << "QW-AWT";
    break;
  default:
    os << "UNKNOWN " << m_ScreenType;
    break;
  }
}
} // namespace kvx
