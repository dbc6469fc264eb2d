// kvx::CreateQuaywardAWTMesh builds the texture-map triangle mesh of the
// Quayward screen: a rectangular crown standing on a half-ellipse, given by
// the major radius (half width), the minor radius (depth of the lower
// half-ellipse) and the crown height. PrintMATLAB writes the mesh as a
// MATLAB plotting script.
//
//   auto q = kvx::MakeNew<kvx::CreateQuaywardAWTMesh>();
//   q->SetNumSubdivisions(6);
//   q->SetMajorRadius(r1); q->SetMinorRadius(r2); q->SetCrownHeight(h);
//   if (int err = q->Update()) return err;
//   q->PrintMATLAB("quayward.m");
#ifndef kvxCreateQuaywardAWTMesh_h
#define kvxCreateQuaywardAWTMesh_h

#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxTriangleMesh.h"

#include <string>

namespace kvx
{
class CreateQuaywardAWTMesh : public Object
{
public:
  kvxTypeMacro(CreateQuaywardAWTMesh, Object);
  kvxNewMacro(CreateQuaywardAWTMesh);

  kvxSetObjectMacro(Output, TriangleMesh);
  kvxGetObjectMacro(Output, TriangleMesh);
  void SetNumSubdivisions(int const &n) { m_NumSubdivisions = n; }
  int GetNumSubdivisions() const { return m_NumSubdivisions; }
  void SetMajorRadius(double const &r) { m_MajorRadius = r; }
  double GetMajorRadius() const { return m_MajorRadius; }
  void SetMinorRadius(double const &r) { m_MinorRadius = r; }
  double GetMinorRadius() const { return m_MinorRadius; }
  void SetCrownHeight(double const &h) { m_CrownHeight = h; }
  double GetCrownHeight() const { return m_CrownHeight; }

  // Builds the output; 0, or 149 with the custom text "Must set number
  // subdivisions >= 1." (output unchanged), or 149 for radii that give no
  // crown, or 89.
  int Update();

  // The output as "p = [" point lines "];", "t = [" 1-based triangle lines
  // "];" and a triplot call; 0, 149 without an output, 23 when the file
  // cannot be written.
  int PrintMATLAB(std::string const &fileName) const;

  // The box the output spans for these radii: the unit shape scaled just
  // inside 1.5 times each radius, so that its border maps onto the screen.
  static Rectangle GetBounds(double const &major, double const &minor, double const &crown);

protected:
  CreateQuaywardAWTMesh() = default;
  ~CreateQuaywardAWTMesh() override;

  // The part of the unit-disk mesh with y <= 0 and the number of its points.
  TriangleMesh *CreateLowerHalf() const;

  TriangleMesh *m_Output = nullptr;
  int m_NumSubdivisions = 0;
  double m_MajorRadius = 1.0;
  double m_MinorRadius = 1.0;
  double m_CrownHeight = 1.0;

  kvxNoCopyMacro(CreateQuaywardAWTMesh);
};
} // namespace kvx

#endif
