// kvx::CameraToScreenWarp holds the camera-to-screen warp that a transform
// found, behind a type tag, so that later steps (the colour calibration's
// intensity measurement) can map screen points into the camera picture
// without knowing which kind of warp it is. One slot per warp kind; the tag
// names the current one. Storing a warp empties no other slot.
//
//   auto holder = kvx::MakeNew<kvx::CameraToScreenWarp>();
//   holder->SetWarp(kvx::CameraToScreenWarp::WarpKeystone, keystone);   // counted
//   holder->Forward(screenPoint, cameraPixel);
#ifndef kvxCameraToScreenWarp_h
#define kvxCameraToScreenWarp_h

#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class CameraToArticulatedScreenWarp;
class CameraToCaveScreenWarp;
class CameraToControlPointWarp;
class CameraToCylinderWarp;
class CameraToEllipsoidWarp;
class CustomSweptArcParameters;
class FourPointKeystoneWarp;
class GeneralizedMatrixKeystoneWarp;
class QuaywardAWTParameters;
template <class T> class CameraToGenericScreenWarp;

class CameraToScreenWarp : public Object
{
public:
  kvxTypeMacro(CameraToScreenWarp, Object);
  kvxNewMacro(CameraToScreenWarp);

  // Stored and passed as plain integers.
  enum WarpType : int
  {
    WarpNone = 0,
    WarpKeystone = 1,
    WarpGeneralizedMatrixKeystone = 2,
    WarpCylinder = 3,
    WarpArticulatedFlat = 4,
    WarpCaveScreen = 5,
    WarpDomeScreen = 6,
    WarpEllipsoidScreen = 7,
    WarpControlPoint = 8,
    WarpCustomSweptArc = 9,
    WarpQuaywardAWT = 10
  };

  typedef CameraToGenericScreenWarp<CustomSweptArcParameters> CustomSweptArcWarp;
  typedef CameraToGenericScreenWarp<QuaywardAWTParameters> QuaywardAWTWarp;

  // A null warp changes nothing. Otherwise the tag becomes the type and the
  // warp is kept (counted) in that type's slot. An unknown type, or a warp
  // not of the type's class, stores nothing and is logged; an unknown type
  // still becomes the tag.
  void SetWarp(WarpType const &type, Object *warp);
  WarpType GetWarpType() const { return m_WarpType; }

  FourPointKeystoneWarp *GetKeystoneWarp() const { return m_KeystoneWarp; }
  CameraToCylinderWarp *GetCylinderWarp() const { return m_CylinderWarp; }
  GeneralizedMatrixKeystoneWarp *GetGeneralizedMatrixKeystoneWarp() const
  {
    return m_GeneralizedMatrixKeystoneWarp;
  }
  CameraToArticulatedScreenWarp *GetArticulatedFlatWarp() const { return m_ArticulatedFlatWarp; }
  CameraToCaveScreenWarp *GetCaveScreenWarp() const { return m_CaveScreenWarp; }
  CameraToEllipsoidWarp *GetDomeScreenWarp() const { return m_DomeScreenWarp; }
  CameraToEllipsoidWarp *GetEllipsoidScreenWarp() const { return m_EllipsoidScreenWarp; }
  CameraToControlPointWarp *GetControlPointWarp() const { return m_ControlPointWarp; }
  CustomSweptArcWarp *GetCustomSweptArcWarp() const { return m_CustomSweptArcWarp; }
  QuaywardAWTWarp *GetQuaywardAWTWarp() const { return m_QuaywardAWTWarp; }

  // Screen point to camera pixel through the current slot's warp; the point
  // unchanged for tag 0, an unknown tag or an empty slot.
  void Forward(Vector2 const &screen, Vector2 &camera) const;

  // Tag 0, every slot released.
  void Reset();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CameraToScreenWarp() = default;
  ~CameraToScreenWarp() override;

  // Counted slot setters; the tag stays.
  void SetKeystoneWarp(FourPointKeystoneWarp *w);
  void SetCylinderWarp(CameraToCylinderWarp *w);
  void SetGeneralizedMatrixKeystoneWarp(GeneralizedMatrixKeystoneWarp *w);
  void SetArticulatedFlatWarp(CameraToArticulatedScreenWarp *w);
  void SetCaveScreenWarp(CameraToCaveScreenWarp *w);
  void SetDomeScreenWarp(CameraToEllipsoidWarp *w);
  void SetEllipsoidScreenWarp(CameraToEllipsoidWarp *w);
  void SetControlPointWarp(CameraToControlPointWarp *w);
  void SetCustomSweptArcWarp(CustomSweptArcWarp *w);
  void SetQuaywardAWTWarp(QuaywardAWTWarp *w);

  FourPointKeystoneWarp *m_KeystoneWarp = nullptr;
  CameraToCylinderWarp *m_CylinderWarp = nullptr;
  GeneralizedMatrixKeystoneWarp *m_GeneralizedMatrixKeystoneWarp = nullptr;
  CameraToArticulatedScreenWarp *m_ArticulatedFlatWarp = nullptr;
  CameraToCaveScreenWarp *m_CaveScreenWarp = nullptr;
  CameraToEllipsoidWarp *m_DomeScreenWarp = nullptr;
  CameraToEllipsoidWarp *m_EllipsoidScreenWarp = nullptr;
  CameraToControlPointWarp *m_ControlPointWarp = nullptr;
  CustomSweptArcWarp *m_CustomSweptArcWarp = nullptr;
  QuaywardAWTWarp *m_QuaywardAWTWarp = nullptr;
  WarpType m_WarpType = WarpNone;

  kvxNoCopyMacro(CameraToScreenWarp);
};
} // namespace kvx

#endif
