// kvx::ScreenToTextureSpace lays a sampling structure over the screen: points
// in screen space (the coordinates of the camera-to-screen warps) paired one
// to one with points in texture space (the unit square of the content). Flat
// like screens get two non-uniform rectilinear grids of equal size; domes,
// one-side-capped ellipsoids, custom swept arcs and the Quayward screen get
// two triangle meshes with the same vertices and triangles. Update builds
// the outputs once; ResetOutputs lets the next Update build them afresh.
//
//   auto s = kvx::MakeNew<kvx::ScreenToTextureSpace>();   // reads the settings
//   s->SetScreenRegion(region);
//   s->SetSpatialConnectivity(connectivity);              // optional
//   if (int e = s->Update()) return e;
//   if (s->UseTriangleMesh()) use(s->GetTextureSpaceMesh(), s->GetScreenSpaceMesh());
//   else use(s->GetTextureSpaceGrid(), s->GetScreenSpaceGrid());
#ifndef kvxScreenToTextureSpace_h
#define kvxScreenToTextureSpace_h

#include "kvxObject.h"

#include <vector>

namespace kvx
{
class NonUniformRectilinearGrid;
class ScreenRegion;
class SpatialConnectivity;
class TriangleMesh;

class ScreenToTextureSpace : public Object
{
public:
  kvxTypeMacro(ScreenToTextureSpace, Object);
  static ScreenToTextureSpace *New();

  // NumxMeshPoint, NumyMeshPoint, FlipScreenImageX/Y, Rotate90Degrees,
  // DomeInputImageInAngles, FractionalUnderFill.
  void ClassInitialize();

  void SetScreenRegion(ScreenRegion *region);
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  void SetSpatialConnectivity(SpatialConnectivity *c);
  SpatialConnectivity *GetSpatialConnectivity() const { return m_SpatialConnectivity; }
  // 0 or below: Update chooses the count.
  void SetNumxMeshPoint(int const &n) { m_NumxMeshPoint = n; }
  void SetNumyMeshPoint(int const &n) { m_NumyMeshPoint = n; }
  int GetNumxMeshPoint() const { return m_NumxMeshPoint; }
  int GetNumyMeshPoint() const { return m_NumyMeshPoint; }
  void SetFlipScreenImageX(int const &v) { m_FlipScreenImageX = v; }
  void SetFlipScreenImageY(int const &v) { m_FlipScreenImageY = v; }
  // Kept for the form mapping, which turns texture (u, v) into (1 - v, u).
  void SetRotate90Degrees(bool const &v) { m_Rotate90Degrees = v; }
  bool GetRotate90Degrees() const { return m_Rotate90Degrees; }
  void SetDomeInputImageInAngles(int const &v) { m_DomeInputImageInAngles = v; }
  void SetFractionalUnderFill(float const &f) { m_FractionalUnderFill = f; }

  void SetTextureSpaceMesh(TriangleMesh *m);
  TriangleMesh *GetTextureSpaceMesh() const { return m_TextureSpaceMesh; }
  void SetScreenSpaceMesh(TriangleMesh *m);
  TriangleMesh *GetScreenSpaceMesh() const { return m_ScreenSpaceMesh; }
  void SetTextureSpaceGrid(NonUniformRectilinearGrid *g);
  NonUniformRectilinearGrid *GetTextureSpaceGrid() const { return m_TextureSpaceGrid; }
  void SetScreenSpaceGrid(NonUniformRectilinearGrid *g);
  NonUniformRectilinearGrid *GetScreenSpaceGrid() const { return m_ScreenSpaceGrid; }

  bool IsUpdated() const { return m_Updated; }
  bool UseTriangleMesh() const { return m_TextureSpaceMesh != nullptr; }
  // The texture-space mesh's point count, else the texture grid's.
  int GetNumPointsSlow() const;

  // Builds the outputs; 0 at once while updated. 73 (custom text) for a
  // screen type that cannot be meshed with triangles; nothing is stored then.
  int Update();
  // No outputs, not updated.
  void ResetOutputs();
  void Reset() { ResetOutputs(); }

  // About n values over the sorted coordinates c (at least two): every
  // interval gets at least 2 values and every coordinate of c is kept.
  static std::vector<float> Resample(std::vector<float> const &c, int const &n);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ScreenToTextureSpace() = default;
  ~ScreenToTextureSpace() override;

  // The projectors across and down from the connectivity; -1, -1 without.
  void EstimateNumProjectorInEachDirection(int &across, int &down) const;
  void CalculateMeshDensityIfNotAlreadySet();
  void FillInTextureAndScreenSpaceGrids(NonUniformRectilinearGrid *texture,
                                        NonUniformRectilinearGrid *screen) const;
  int FillInTextureAndScreenSpaceDomeMeshes(TriangleMesh *texture, TriangleMesh *screen) const;
  int FillInTextureAndScreenSpaceOneSideCappedEllipsoidMeshes(TriangleMesh *texture,
                                                              TriangleMesh *screen) const;
  int FillInTextureAndScreenSpaceQuaywardAWTMeshes(TriangleMesh *texture,
                                                   TriangleMesh *screen) const;

private:
  // The subdivision levels of the disk meshes for the wanted counts.
  int DiskLevels() const;

  ScreenRegion *m_ScreenRegion = nullptr;
  int m_NumxMeshPoint = -1;
  int m_NumyMeshPoint = -1;
  int m_FlipScreenImageX = 0;
  int m_FlipScreenImageY = 0;
  bool m_Rotate90Degrees = false;
  bool m_Updated = false;
  int m_DomeInputImageInAngles = 0;
  float m_FractionalUnderFill = 0.0f;
  SpatialConnectivity *m_SpatialConnectivity = nullptr;
  TriangleMesh *m_TextureSpaceMesh = nullptr;
  TriangleMesh *m_ScreenSpaceMesh = nullptr;
  NonUniformRectilinearGrid *m_TextureSpaceGrid = nullptr;
  NonUniformRectilinearGrid *m_ScreenSpaceGrid = nullptr;

  kvxNoCopyMacro(ScreenToTextureSpace);
};
} // namespace kvx

#endif
