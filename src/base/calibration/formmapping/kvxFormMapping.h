// kvx::FormMapping is the last step of the geometric calibration: from the
// screen sampling (kvx::ScreenToTextureSpace) and every projector's
// screen-space calibration it lets the multi-resolution mesher build one
// texture-space triangle mesh with each projector's input coordinates and
// triangle flags, lets the edge blend compute each projector's alphas on it
// (within its share of the display signal, minus a dead zone) and loads all
// of it into the warp data writer.
//
//   auto f = kvx::MakeNew<kvx::FormMapping>();
//   f->SetScreenToTextureSpace(sampling);
//   f->SetDisplay(display);
//   f->SetAllProjectorCalibration(n, all);
//   f->SetRepresentationCreator(writer);
//   f->SetScreenRegion(region);
//   f->ClassInitialize();
//   if (int e = f->Update()) return e;   // then the writer writes its files
#ifndef kvxFormMapping_h
#define kvxFormMapping_h

#include "kvxObject.h"
#include "kvxRectangle.h"

namespace kvx
{
class CreateWarpingRepresentation;
class Display;
class EdgeBlend;
class MultiResMesh;
class NonUniformRectilinearGrid;
class ProjectorCalibrationBase;
class ScreenRegion;
class ScreenToTextureSpace;
class TriangleMesh;
class Vector2;
template <class T> class DataArray;

class MeasureIntensityVariations;

class FormMapping : public Object
{
public:
  kvxTypeMacro(FormMapping, Object);
  kvxNewMacro(FormMapping);

  // Gamma, BulgeAmplitude, BulgeSpread, OverlapSubdivideIncrease,
  // InterpolateExtraCorrespondencesCount, CurvyBlend.
  void ClassInitialize();

  void SetGamma(float const &g) { m_Gamma = g; }
  float GetGamma() const { return m_Gamma; }
  // Handed to the edge blend (EdgeBlend::SetContentEdgeIsNoBlendSide);
  // false by default.
  void SetContentEdgeIsNoBlendSide(bool const &on) { m_ContentEdgeIsNoBlendSide = on; }
  bool GetContentEdgeIsNoBlendSide() const { return m_ContentEdgeIsNoBlendSide; }
  // Handed to the mesher (MultiResMesh::SetBorderSubdivideIncrease); 0 by
  // default.
  void SetBorderSubdivideIncrease(int const &n) { m_BorderSubdivideIncrease = n; }
  int GetBorderSubdivideIncrease() const { return m_BorderSubdivideIncrease; }
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  void SetRepresentationCreator(CreateWarpingRepresentation *writer);
  CreateWarpingRepresentation *GetRepresentationCreator() const { return m_RepresentationCreator; }
  void SetScreenToTextureSpace(ScreenToTextureSpace *s);
  ScreenToTextureSpace *GetScreenToTextureSpace() const { return m_ScreenToTexture; }
  // The region is kept by the screen-to-texture space.
  void SetScreenRegion(ScreenRegion *region);
  ScreenRegion *GetScreenRegion() const;
  int GetNumProjectors() const { return m_NumProjector; }
  // Optional (counted): each projector's brightness fall-off, which the edge
  // blend then evens out.
  void SetSpatialIntensityVariations(MeasureIntensityVariations *m);
  MeasureIntensityVariations *GetSpatialIntensityVariations() const
  {
    return m_SpatialIntensityVariations;
  }

  // Counted references to the first n calibrations.
  void SetAllProjectorCalibration(int const &n, ProjectorCalibrationBase **all);

  // 0, or the code of the sampling, the mesher or the edge blend (the
  // writer is left as it was then).
  int Update();

  // Texture point (u, v) of the mesher's output becomes (1 - v, u).
  static void Rotate90Degrees(MultiResMesh *mesher);

  // The share of the display signal that projector i of an e x f layout
  // blends in, minus the dead zone z on every side with a neighbour, in
  // parts of the whole signal W x H; false when nothing is to be set (no
  // overlap and no dead zone).
  static bool FindEdgeBlendInputRange(int const &i, int const &perRow, int const &perColumn,
                                      bool const &columnMajor, int const &resX, int const &resY,
                                      int const &overlapX, int const &overlapY, int const &z,
                                      Rectangle &range, float &W, float &H);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FormMapping();
  ~FormMapping() override;

  // One new mesh per projector: its input-space mesh at its screen-space
  // correspondences. A projector without them gets null.
  void FormAllScreenSpaceCalibrationMesh(TriangleMesh **meshes) const;
  void ReleaseAllScreenSpaceCalibrationMesh(TriangleMesh **meshes) const;
  // Every screen sample through every projector's screen-space mesh onto
  // its input positions, into the per-projector slots.
  int FindInputSpaceCorrespondences(bool const &useTriangleMesh, NonUniformRectilinearGrid *grid,
                                    TriangleMesh *mesh);
  void SetTextureSpaceVariablesOfMesher(MultiResMesh *mesher) const;
  int SetInputSpaceVariablesOfMesher(MultiResMesh *mesher);
  void CleanUpInputSpaceCorrespondencesOfScreenSpaceMesh();
  // The dead zone of projector i on the edge blend; 0 or 149 (custom text).
  int ApplyEdgeBlendDeadZone(int const &i, EdgeBlend *blend) const;

  // Diagnostics of the mapping, written to the temporary directory. The
  // bright picture of camera 0 of the first calibration that has one with
  // the first two triangles of a mesh over the grid in 150
  // ("tempbright2.tif").
  void DebugImages1(NonUniformRectilinearGrid *grid) const;
  // Unless the display exceeds 25,000,000 pixels: the mesher's output mesh
  // times 600 in 80 inside the outline (20, 20) to (620, 620) in 180
  // ("inspace-mesh.tif"); per projector, on a picture of the display's size,
  // its range in 255 and its drawn triangles at its correspondences in 150
  // ("texturespace2<i>.tif"), and the texture mesh times 600 without its
  // negated triangles in 150 ("inspace3<i>.tif").
  void DebugImages3(MultiResMesh *mesher) const;
  // Per projector the output mesh with its correspondences and negator as
  // a triangle-mesh text file ("inspace3<i>.trimesh").
  void DebugImages4(MultiResMesh *mesher) const;

private:
  void ReleaseCalibrations();

  float m_Gamma = -1.0f;
  float m_BulgeAmplitude = 0.0f;
  float m_BulgeSpread = 0.0f;
  int m_OverlapSubdivideIncrease = 2;
  int m_InterpolateExtraCorrespondencesCount = 1;
  int m_CurvyBlend = 0;
  bool m_ContentEdgeIsNoBlendSide = false;
  int m_BorderSubdivideIncrease = 0;
  Display *m_Display = nullptr;
  ProjectorCalibrationBase **m_ProjectorCalibration = nullptr;
  CreateWarpingRepresentation *m_RepresentationCreator = nullptr;
  int m_NumProjector = -1;
  DataArray<Vector2> **m_InputSpaceCorrespondences = nullptr;
  ScreenToTextureSpace *m_ScreenToTexture = nullptr;
  MeasureIntensityVariations *m_SpatialIntensityVariations = nullptr;

  kvxNoCopyMacro(FormMapping);
};
} // namespace kvx

#endif
