#include "kvxCameraToScreenWarp.h"

#include "kvxCameraToArticulatedScreenWarp.h"
#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCameraToControlPointWarp.h"
#include "kvxCameraToCylinderWarp.h"
#include "kvxCameraToEllipsoidWarp.h"
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxFourPointKeystoneWarp.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxLog.h"
#include "kvxQuaywardAWTParameters.h"

#include <sstream>

namespace kvx
{
namespace
{
// The holder's messages name its header, where the original code lived.
char const HolderTag[] = "src\\base\\calibration\\kvxCameraToScreenWarp";

void LogHolderError(int line, std::string const &text)
{
  std::ostringstream os;
  os << "ERROR:" << HolderTag << ", " << line << ": " << text << "\n";
  OutputWindowError(os.str().c_str());
}

// Keeps the warp in the slot when it is of the slot's class.
template <class TSlot> bool Store(TSlot *&slot, Object *warp, int line)
{
  TSlot *typed = dynamic_cast<TSlot *>(warp);
  if (!typed)
  {
    LogHolderError(line, std::string("A ") + warp->GetClassName() +
                             " cannot be held as the warp of this type");
    return false;
  }
  SetCountedObject(slot, typed);
  return true;
}

template <class TSlot> void ForwardThrough(TSlot const *slot, Vector2 const &in, Vector2 &out)
{
  if (slot)
  {
    slot->Forward(in, out);
  }
  else
  {
    out = in;
  }
}
} // namespace

CameraToScreenWarp::~CameraToScreenWarp()
{
  Reset();
}

void CameraToScreenWarp::SetWarp(WarpType const &type, Object *warp)
{
  if (!warp)
  {
    return;
  }
  bool stored = false;
  switch (type)
  {
  case WarpKeystone:
    stored = Store(m_KeystoneWarp, warp, __LINE__);
    break;
  case WarpGeneralizedMatrixKeystone:
    stored = Store(m_GeneralizedMatrixKeystoneWarp, warp, __LINE__);
    break;
  case WarpCylinder:
    stored = Store(m_CylinderWarp, warp, __LINE__);
    break;
  case WarpArticulatedFlat:
    stored = Store(m_ArticulatedFlatWarp, warp, __LINE__);
    break;
  case WarpCaveScreen:
    stored = Store(m_CaveScreenWarp, warp, __LINE__);
    break;
  case WarpDomeScreen:
    stored = Store(m_DomeScreenWarp, warp, __LINE__);
    break;
  case WarpEllipsoidScreen:
    stored = Store(m_EllipsoidScreenWarp, warp, __LINE__);
    break;
  case WarpControlPoint:
    stored = Store(m_ControlPointWarp, warp, __LINE__);
    break;
  case WarpCustomSweptArc:
    stored = Store(m_CustomSweptArcWarp, warp, __LINE__);
    break;
  case WarpQuaywardAWT:
    stored = Store(m_QuaywardAWTWarp, warp, __LINE__);
    break;
  default:
    // The unknown tag is kept, as callers compare it.
    LogHolderError(__LINE__, "Unknown Warp");
    stored = true;
    break;
  }
  if (stored)
  {
    m_WarpType = type;
  }
}

void CameraToScreenWarp::Forward(Vector2 const &screen, Vector2 &camera) const
{
  switch (m_WarpType)
  {
  case WarpKeystone:
    ForwardThrough(m_KeystoneWarp, screen, camera);
    break;
  case WarpGeneralizedMatrixKeystone:
    ForwardThrough(m_GeneralizedMatrixKeystoneWarp, screen, camera);
    break;
  case WarpCylinder:
    ForwardThrough(m_CylinderWarp, screen, camera);
    break;
  case WarpArticulatedFlat:
    ForwardThrough(m_ArticulatedFlatWarp, screen, camera);
    break;
  case WarpCaveScreen:
    ForwardThrough(m_CaveScreenWarp, screen, camera);
    break;
  case WarpDomeScreen:
    ForwardThrough(m_DomeScreenWarp, screen, camera);
    break;
  case WarpEllipsoidScreen:
    ForwardThrough(m_EllipsoidScreenWarp, screen, camera);
    break;
  case WarpControlPoint:
    ForwardThrough(m_ControlPointWarp, screen, camera);
    break;
  case WarpCustomSweptArc:
    ForwardThrough(m_CustomSweptArcWarp, screen, camera);
    break;
  case WarpQuaywardAWT:
    ForwardThrough(m_QuaywardAWTWarp, screen, camera);
    break;
  default:
    camera = screen;
    break;
  }
}

void CameraToScreenWarp::Reset()
{
  m_WarpType = WarpNone;
  ReleaseCountedObject(m_KeystoneWarp);
  ReleaseCountedObject(m_CylinderWarp);
  ReleaseCountedObject(m_GeneralizedMatrixKeystoneWarp);
  ReleaseCountedObject(m_ArticulatedFlatWarp);
  ReleaseCountedObject(m_CaveScreenWarp);
  ReleaseCountedObject(m_DomeScreenWarp);
  ReleaseCountedObject(m_EllipsoidScreenWarp);
  ReleaseCountedObject(m_ControlPointWarp);
  ReleaseCountedObject(m_CustomSweptArcWarp);
  ReleaseCountedObject(m_QuaywardAWTWarp);
}

void CameraToScreenWarp::SetKeystoneWarp(FourPointKeystoneWarp *w)
{
  SetCountedObject(m_KeystoneWarp, w);
}
void CameraToScreenWarp::SetCylinderWarp(CameraToCylinderWarp *w)
{
  SetCountedObject(m_CylinderWarp, w);
}
void CameraToScreenWarp::SetGeneralizedMatrixKeystoneWarp(GeneralizedMatrixKeystoneWarp *w)
{
  SetCountedObject(m_GeneralizedMatrixKeystoneWarp, w);
}
void CameraToScreenWarp::SetArticulatedFlatWarp(CameraToArticulatedScreenWarp *w)
{
  SetCountedObject(m_ArticulatedFlatWarp, w);
}
void CameraToScreenWarp::SetCaveScreenWarp(CameraToCaveScreenWarp *w)
{
  SetCountedObject(m_CaveScreenWarp, w);
}
void CameraToScreenWarp::SetDomeScreenWarp(CameraToEllipsoidWarp *w)
{
  SetCountedObject(m_DomeScreenWarp, w);
}
void CameraToScreenWarp::SetEllipsoidScreenWarp(CameraToEllipsoidWarp *w)
{
  SetCountedObject(m_EllipsoidScreenWarp, w);
}
void CameraToScreenWarp::SetControlPointWarp(CameraToControlPointWarp *w)
{
  SetCountedObject(m_ControlPointWarp, w);
}
void CameraToScreenWarp::SetCustomSweptArcWarp(CustomSweptArcWarp *w)
{
  SetCountedObject(m_CustomSweptArcWarp, w);
}
void CameraToScreenWarp::SetQuaywardAWTWarp(QuaywardAWTWarp *w)
{
  SetCountedObject(m_QuaywardAWTWarp, w);
}

void CameraToScreenWarp::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "WarpType: " << static_cast<int>(m_WarpType) << "\n";
  PrintObjectField(os, indent, "KeystoneWarp: ", m_KeystoneWarp);
  PrintObjectField(os, indent, "CylinderWarp: ", m_CylinderWarp);
  PrintObjectField(os, indent, "GeneralizedMatrixKeystoneWarp: ", m_GeneralizedMatrixKeystoneWarp);
  PrintObjectField(os, indent, "ArticulatedFlatWarp: ", m_ArticulatedFlatWarp);
  PrintObjectField(os, indent, "CaveScreenWarp: ", m_CaveScreenWarp);
  PrintObjectField(os, indent, "DomeScreenWarp: ", m_DomeScreenWarp);
  PrintObjectField(os, indent, "EllipsoidScreenWarp: ", m_EllipsoidScreenWarp);
  PrintObjectField(os, indent, "ControlPointWarp: ", m_ControlPointWarp);
  PrintObjectField(os, indent, "CustomSweptArcWarp: ", m_CustomSweptArcWarp);
  PrintObjectField(os, indent, "QuaywardAWTWarp: ", m_QuaywardAWTWarp);
}
} // namespace kvx
