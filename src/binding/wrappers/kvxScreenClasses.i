// The screen-shape records and the screen region as the Java side sees
// them: plain values created, filled and handed to the region (which copies
// them), and the region itself.
%{
#include "kvxCaveParameters.h"
#include "kvxCustomSweptArcParameters.h"
#include "kvxCylinderParameters.h"
#include "kvxDomeParameters.h"
#include "kvxEllipsoidAngleBoundingBoxParameters.h"
#include "kvxEllipsoidParameters.h"
#include "kvxFlatScreenParameters.h"
#include "kvxScreenRegion.h"
%}

namespace kvx
{
// One layout with FlatScreenParameters, reached under both names.
class FlatParameters
{
public:
  FlatParameters();
  ~FlatParameters();
  void SetMinX(double const &v);
  double GetMinX() const;
  void SetMaxX(double const &v);
  double GetMaxX() const;
  void SetMinY(double const &v);
  double GetMinY() const;
  void SetMaxY(double const &v);
  double GetMaxY() const;
  void SetZ(double const &v);
  double GetZ() const;
  void SetWidth(double const &v);
  double GetWidth() const;
  void SetHeight(double const &v);
  double GetHeight() const;
  bool IsInitialized() const;
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void Invert3DTo2D(double const &x, double const &y, double const &z, double &u, double &v) const;
};

class FlatScreenParameters
{
public:
  FlatScreenParameters();
  ~FlatScreenParameters();
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;
  void ClassInitialize();
};

class CylinderParameters
{
public:
  CylinderParameters();
  ~CylinderParameters();
  void SetHeight(double const &h);
  double GetHeight() const;
  void SetRadius(double const &r);
  double GetRadius() const;
  void SetRatio(double const &r);
  double GetRatio() const;
  void SetAngleOffsetInRadians(double const &a);
  double GetAngleOffsetInRadians() const;
  double GetMaxAngleInRadians() const;
  void SetConcave(bool const &c);
  bool GetConcave() const;
  bool GetIs360() const;
  void SetMaxAngleInRadians(double const &a);
  void SetMaxAngleInDegrees(double const &d);
  double GetMaxAngleInDegrees() const;
  void SetAngleOffsetInDegrees(double const &d);
  bool IsInitialized() const;
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;
  void ClassInitialize();
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void Invert3DTo2D(double const &x, double const &y, double const &z, double &u, double &v) const;
  void ParametersToXTheta(double const &a, double const &b, double &outA, double &outB) const;
  void XThetaToParameters(double const &a, double const &b, double &outA, double &outB) const;
  double m_Height;
  double m_MaxAngleInRadians;
  double m_AngleOffsetInRadians;
  double m_Radius;
  double m_Ratio;
  double m_KnownFocalLength;
  bool m_Concave;
  bool m_Is360;
};

class EllipsoidParameters
{
public:
  EllipsoidParameters();
  ~EllipsoidParameters();
  void SetXAxisRadius(double const &r);
  double GetXAxisRadius() const;
  void SetYAxisRadius(double const &r);
  double GetYAxisRadius() const;
  void SetZAxisRadius(double const &r);
  double GetZAxisRadius() const;
  bool IsInitialized() const;
  void ClassInitialize();
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void Invert3DTo2D(double const &x, double const &y, double const &z, double &u, double &v) const;
};

class EllipsoidAngleBoundingBoxParameters
{
public:
  EllipsoidAngleBoundingBoxParameters();
  ~EllipsoidAngleBoundingBoxParameters();
  void SetMinXAngleInRadians(double const &a);
  double GetMinXAngleInRadians() const;
  void SetMaxXAngleInRadians(double const &a);
  double GetMaxXAngleInRadians() const;
  void SetMinYAngleInRadians(double const &a);
  double GetMinYAngleInRadians() const;
  void SetMaxYAngleInRadians(double const &a);
  double GetMaxYAngleInRadians() const;
  bool IsOneSideCapped() const;
  void RealForward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void RealInvert3DTo2D(double const &x, double const &y, double const &z, double &u,
                        double &v) const;
  bool IsInitialized() const;
  bool IsOnScreen(double const &x, double const &y, double const &tolerance) const;
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void Invert3DTo2D(double const &x, double const &y, double const &z, double &u, double &v) const;
  void RealAnglesToScreenParametrization(double const &a, double const &b, double &outA,
                                         double &outB) const;
  void ScreenParametrizationToRealAngles(double const &a, double const &b, double &outA,
                                         double &outB) const;
  void ClassInitialize();
};

class CustomSweptArcParameters
{
public:
  CustomSweptArcParameters();
  ~CustomSweptArcParameters();
  bool GetScreenTypeOverride() const;
  bool &SetScreenTypeOverride();
  bool IsOneSideCapped() const;
  bool IsInitialized() const;
  void SetEllipsoidBoundingBoxParameters(EllipsoidAngleBoundingBoxParameters const &box);
  void GetEllipsoidBoundingBoxParameters(EllipsoidAngleBoundingBoxParameters &box) const;
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void AnglesForward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
};

class DomeParameters
{
public:
  DomeParameters();
  ~DomeParameters();
  void SetRadius(double const &r);
  double GetRadius() const;
  void SetMaxPhi(double const &radians);
  double GetMaxPhi() const;
  bool IsInitialized() const;
  void Forward2DTo3D(double const &u, double const &v, double &x, double &y, double &z) const;
  void Invert3DTo2D(double const &x, double const &y, double const &z, double &u, double &v) const;
};

class CaveParameters
{
public:
  CaveParameters();
  ~CaveParameters();
  bool IsInitialized() const;
  void ClassInitialize();
  static int GetCaveWallIndex(int const &wall);
  static int GetCaveWall(int const &index);
  void GetOrderedActiveWalls(bool *flags) const;
  float Height;
  float Width;
  float Depth;
  float WallAngleInDegreesOne;
  float WallAngleInDegreesTwo;
  bool left;
  bool right;
  bool top;
  bool bottom;
  bool back;
  bool front;
  int NumProjectorPerWall;
};

class ScreenRegion : public Object
{
public:
  static ScreenRegion *New();
  void ClassInitialize();
  void SetScreenType(int const &t);
  int GetScreenType() const;
  void SetRegionSelection(int const &v);
  int GetRegionSelection() const;
  void SetRegionFindingStyle(int const &v);
  int GetRegionFindingStyle() const;
  void SetFractionalUnderFill(float const &f);
  float GetFractionalUnderFill() const;
  void SetRatio(float const &r);
  float GetRatio() const;
  void SetProjectorToWhichWeShouldMatch(int const &p);
  int GetProjectorToWhichWeShouldMatch() const;
  void SetProjectorToFill(int const &p);
  void SetCaveInfo(CaveParameters const &p);
  CaveParameters GetCaveInfo() const;
  void SetCylinderInfo(CylinderParameters const &p);
  CylinderParameters GetCylinderInfo() const;
  void SetEllipsoidBoundingBox(EllipsoidAngleBoundingBoxParameters const &p);
  EllipsoidAngleBoundingBoxParameters GetEllipsoidBoundingBox() const;
  void SetCustomSweptArc(CustomSweptArcParameters const &p);
  CustomSweptArcParameters GetCustomSweptArc() const;
  void SetFlatScreen(FlatScreenParameters const &p);
  FlatScreenParameters GetFlatScreen() const;
  void SetDomeInfo(DomeParameters const &p);
  DomeParameters GetDomeInfo() const;
  FlatScreenParameters GetFlatInfo() const;
  void SetDomePhiMaxInDegrees(double const &a);
  void SetDomeRadius(double const &r);
  bool AreControlPointsRequired() const;
  bool PushScreenSpaceToInputSpace() const;
  bool ShouldRegionBeMeshedUsingTriangleMesh() const;
  int DealWithCustomOverrideHack();
  void TrimScreenSpaceRec();
  char const *GetClassName() const;
};
} // namespace kvx
