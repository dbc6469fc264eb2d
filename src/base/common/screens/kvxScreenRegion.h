// kvx::ScreenRegion describes the screen that the projectors fill: its shape
// (one of nine screen types), the parameter record of every shape, the region
// to fill (a screen-space rectangle, an under-fill fraction, an aspect ratio
// or a projector to match) and an optional boundary grid. The calibration
// libraries create one, fill it from the settings with ClassInitialize and ask
// it how the region is to be meshed and mapped. The records are held by value
// and copied in and out whole.
//
//   auto region = kvx::MakeNew<kvx::ScreenRegion>();
//   region->ClassInitialize();          // "ScreenType", "Ratio", ...
//   region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 100, 50));
//   region->TrimScreenSpaceRec();       // shrink by "FractionalUnderFill"
#ifndef kvxScreenRegion_h
#define kvxScreenRegion_h

#include "kvxArticulatedParameters.h"
#include "kvxCaveParameters.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxCylinderParameters.h"
#include "kvxDomeParameters.h"
#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxFlatScreenParameters.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxObject.h"
#include "kvxQuaywardAWTParameters.h"
#include "kvxRectangle.h"

namespace kvx
{
class ScreenRegion : public Object
{
  kvxTypeMacro(ScreenRegion, Object);
  kvxNewMacro(ScreenRegion);
  kvxNoCopyMacro(ScreenRegion);

public:
  enum ScreenType : int
  {
    Flat = 1,
    Cylinder = 2,
    ArticulatedFlat = 3,
    Cave = 4,
    Dome = 5,
    EllipsoidBoundingBox = 6,
    ControlPointDefined = 7,
    CustomSweptArc = 8,
    QuaywardAWT = 9,
  };

  // Releases the boundary grid and makes the screen-space rectangle undefined.
  void Reset();

  void SetScreenType(int const &t) { m_ScreenType = t; }
  int GetScreenType() const { return m_ScreenType; }
  void SetRegionSelection(int const &v) { m_RegionSelection = v; }
  int GetRegionSelection() const { return m_RegionSelection; }
  void SetRegionFindingStyle(int const &v) { m_RegionFindingStyle = v; }
  int GetRegionFindingStyle() const { return m_RegionFindingStyle; }
  void SetFractionalUnderFill(float const &f) { m_FractionalUnderFill = f; }
  float GetFractionalUnderFill() const { return m_FractionalUnderFill; }
  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  void SetProjectorToWhichWeShouldMatch(int const &p) { m_ProjectorToWhichWeShouldMatch = p; }
  void SetProjectorToFill(int const &p) { m_ProjectorToWhichWeShouldMatch = p; }
  int GetProjectorToWhichWeShouldMatch() const { return m_ProjectorToWhichWeShouldMatch; }
  void SetScreenSpaceRec(Rectangle const &r) { m_ScreenSpaceRec = r; }
  Rectangle GetScreenSpaceRec() const { return m_ScreenSpaceRec; }
  kvxSetObjectMacro(ScreenBoundaryGrid, NonUniformRectilinearGrid);
  kvxGetObjectMacro(ScreenBoundaryGrid, NonUniformRectilinearGrid);

  void SetCylinderInfo(CylinderParameters const &p) { m_CylinderInfo = p; }
  CylinderParameters GetCylinderInfo() const { return m_CylinderInfo; }
  void SetCaveInfo(CaveParameters const &p) { m_CaveInfo = p; }
  CaveParameters GetCaveInfo() const { return m_CaveInfo; }
  void SetEllipsoidBoundingBox(EllipsoidAngleBoundingBoxParameters const &p)
  {
    m_EllipsoidBoundingBox = p;
  }
  EllipsoidAngleBoundingBoxParameters GetEllipsoidBoundingBox() const
  {
    return m_EllipsoidBoundingBox;
  }
  void SetDomeInfo(DomeParameters const &p) { m_DomeInfo = p; }
  DomeParameters GetDomeInfo() const { return m_DomeInfo; }
  void SetCustomSweptArc(CustomSweptArcParameters const &p) { m_CustomSweptArc = p; }
  CustomSweptArcParameters GetCustomSweptArc() const { return m_CustomSweptArc; }
  void SetFlatScreen(FlatScreenParameters const &p) { m_FlatScreen = p; }
  FlatScreenParameters GetFlatScreen() const { return m_FlatScreen; }
  void SetQuaywardAWT(QuaywardAWTParameters const &p) { m_QuaywardAWT = p; }
  QuaywardAWTParameters GetQuaywardAWT() const { return m_QuaywardAWT; }
  void SetArticulatedInfo(ArticulatedParameters const &p) { m_ArticulatedInfo = p; }
  ArticulatedParameters GetArticulatedInfo() const { return m_ArticulatedInfo; }

  // The dome's radius and its three axis radii become r.
  void SetDomeRadius(double const &r) { m_DomeInfo.SetRadius(r); }
  void SetDomePhiMaxInDegrees(double const &a);

  // The flat-screen record with the screen-space rectangle as its bounds.
  FlatScreenParameters GetFlatInfo() const;

  bool AreControlPointsRequired() const { return m_ScreenType != Dome; }
  bool ShouldRegionBeMeshedUsingTriangleMesh() const;
  // The setting "PushScreenSpaceToInputSpace" when present, else by type.
  bool PushScreenSpaceToInputSpace() const;

  // Reads every record's settings, then "ScreenType", "RegionSelection",
  // "RegionFindingStyle", "FractionalUnderFill", the two override switches and
  // "Ratio".
  void ClassInitialize();
  // True when `word` names a screen type of "ScreenType" (compared exactly);
  // any other word is taken as Flat, with a warning.
  static bool IsScreenTypeName(std::string const &word);
  // Turns an ellipsoid bounding-box screen into a custom swept arc (its
  // bounding box copied over); KVX_NOT_IMPLEMENTED with a custom text for any
  // other type, nothing changed.
  int DealWithCustomOverrideHack();
  // Shrinks the screen-space rectangle by the under-fill fraction of its width
  // and height on every side (a negative fraction enlarges it).
  void TrimScreenSpaceRec();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ScreenRegion() = default;
  ~ScreenRegion() override;

  int m_ScreenType = Flat;
  int m_RegionSelection = -1;
  int m_RegionFindingStyle = -1;
  float m_FractionalUnderFill = 0.0f;
  Rectangle m_ScreenSpaceRec;
  float m_Ratio = -1.0f;
  int m_ProjectorToWhichWeShouldMatch = -1;
  CylinderParameters m_CylinderInfo;
  CaveParameters m_CaveInfo;
  EllipsoidAngleBoundingBoxParameters m_EllipsoidBoundingBox;
  DomeParameters m_DomeInfo;
  CustomSweptArcParameters m_CustomSweptArc;
  FlatScreenParameters m_FlatScreen;
  ArticulatedParameters m_ArticulatedInfo;
  QuaywardAWTParameters m_QuaywardAWT;
  NonUniformRectilinearGrid *m_ScreenBoundaryGrid = nullptr;
};
} // namespace kvx

#endif
