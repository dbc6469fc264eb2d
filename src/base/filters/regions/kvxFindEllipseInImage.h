// kvx::FindEllipseInImage fits an ellipse to the set pixels of a one-channel
// mask by moments: the centre is the mean pixel position, the axes are the
// eigenvectors of the pixels' covariance, the ratio of the radii comes from
// its eigenvalues and the radii themselves from the pixel count as the
// ellipse's area (a b pi = count). The dome warp fitting takes the centre
// and radii of a dome's bright region; the class also draws its result and
// pairs points of the ellipse with circles on the unit sphere.
//
//   e->SetInput(mask); e->Update();
//   e->GetCenterX(); e->GetEllipseRadii();   // (a, b), a the major radius
#ifndef kvxFindEllipseInImage_h
#define kvxFindEllipseInImage_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

namespace kvx
{
class FindEllipseInImage : public Object
{
public:
  kvxTypeMacro(FindEllipseInImage, Object);
  kvxNewMacro(FindEllipseInImage);

  void SetInput(Data2D<unsigned char, 1> *const mask) { SetCountedObject(m_Input, mask); }
  Data2D<unsigned char, 1> *GetInput() const { return m_Input; }
  void SetCenterX(float const &v) { m_CenterX = v; }
  float GetCenterX() const { return m_CenterX; }
  void SetCenterY(float const &v) { m_CenterY = v; }
  float GetCenterY() const { return m_CenterY; }
  // (a, b): the major, then the minor radius, in pixels.
  void SetEllipseRadii(Vector2 const &r) { m_EllipseRadii = r; }
  Vector2 GetEllipseRadii() const { return m_EllipseRadii; }
  void SetMajorAxis(Vector2 const &v) { m_MajorAxis = v; }
  Vector2 GetMajorAxis() const { return m_MajorAxis; }
  void SetMinorAxis(Vector2 const &v) { m_MinorAxis = v; }
  Vector2 GetMinorAxis() const { return m_MinorAxis; }

  // The fit. A missing input or a mask without set pixels is logged and
  // leaves the fields as they were.
  void Update() { FindEllipseParameters(); }

  // The two half axes from the centre and a line from (0, 0) to (10, 10),
  // in value 200 (the axes are normalised and stored back).
  void VisualizeEllipse(Data2D<unsigned char, 1> *picture);
  // The outline in 360 segments of one degree, in value 200.
  void VisualizeEllipseCircumference(Data2D<unsigned char, 1> *picture);
  // 721 pairs (two new arrays the caller owns): the ellipse against the
  // circle of polar angle `angle` (degrees) on the unit sphere, half the
  // ellipse against half that circle at height sqrt(3)/2 r, and the centre
  // against (0, 0, r).
  void ObtainCorrespondences(DataArray<Vector2> *&imagePoints, DataArray<Vector3> *&spherePoints,
                             double &r, double &angle);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindEllipseInImage() = default;
  ~FindEllipseInImage() override;

  void FindEllipseParameters();

private:
  float m_CenterX = -1.0f;
  float m_CenterY = -1.0f;
  Vector2 m_EllipseRadii = Vector2(-5.0f, -5.0f);
  Vector2 m_MajorAxis;
  Vector2 m_MinorAxis;
  Data2D<unsigned char, 1> *m_Input = nullptr;

  kvxNoCopyMacro(FindEllipseInImage);
};
} // namespace kvx

#endif
