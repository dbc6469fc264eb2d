// kvx::EdgeBlend computes, for each projector of a tiled group, an alpha
// (the fraction of light the projector keeps) at every vertex of the shared
// texture-map mesh, so that overlapping projectors fade into each other. A
// vertex is weighted for each projector by its distance to that projector's
// blend sides (the sides of its image that the mesh cuts); the weights are
// normalised, shaped by a smoothstep and an optional bulge, divided by a
// measured output correction and turned into input values through the
// projector's response (a gamma or the measured curve file).
//
//   auto blend = kvx::MakeNew<kvx::EdgeBlend>();
//   blend->SetNumSetsOfCorrespondences(n);
//   blend->Allocate();
//   blend->SetRegionSelection(0);
//   blend->SetTextureMapTriMesh(mesh);
//   for (int i = 0; i < n; ++i)
//   {
//     blend->SetOutputSpaceCorrespondenceRange(i, range[i]);
//     blend->SetOutputSpaceCorrespondences(i, points[i]);
//     blend->SetTriangleNegator(i, negator[i]);
//   }
//   blend->Update();
//   kvx::DataArray<float> *alpha = blend->GetAlpha(i);
//
// Settings: EnableEdgeBlend, UseXYWeights and the blackout keys; optional
// tables "DistanceToWeight" and "ProjectorInputToOutputCurve" in the
// information directory.
#ifndef kvxEdgeBlend_h
#define kvxEdgeBlend_h

#include "kvxDataArray.h"
#include "kvxLookupTable.h"
#include "kvxObject.h"
#include "kvxProjectorBlendRanges.h"
#include "kvxRectangle.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class EdgeBlend : public Object
{
public:
  kvxTypeMacro(EdgeBlend, Object);
  kvxNewMacro(EdgeBlend);

  void SetNumSetsOfCorrespondences(int const &n) { m_NumSetsOfCorrespondences = n; }
  int GetNumSetsOfCorrespondences() const { return m_NumSetsOfCorrespondences; }
  // The per-projector slots and undefined ranges for the number set before;
  // slots made earlier are released.
  void Allocate();

  kvxSetObjectMacro(TextureMapTriMesh, TriangleMesh);
  kvxGetObjectMacro(TextureMapTriMesh, TriangleMesh);
  void SetOutputSpaceCorrespondences(int const &i, DataArray<Vector2> *a);
  void SetTriangleNegator(int const &i, DataArray<unsigned char> *a);
  void SetProjectorOutputCorrection(int const &i, DataArray<float> *a);
  void SetOutputSpaceCorrespondenceRange(int const &i, Rectangle const &r);
  void SetInputSpaceCorrespondenceRange(int const &i, Rectangle const &r);
  // The same multipliers for every projector (after Allocate).
  void SetInputSpaceMultiplier(float const &x, float const &y);
  // Projector i's alphas, one per mesh point (no reference added).
  DataArray<float> *GetAlpha(int const &i) const;

  void SetRegionSelection(int const &r) { m_RegionSelection = r; }
  int GetRegionSelection() const { return m_RegionSelection; }
  void SetGamma(float const &g) { m_Gamma = g; }
  float GetGamma() const { return m_Gamma; }
  void SetBulgeAmplitude(float const &a) { m_BulgeAmplitude = a; }
  float GetBulgeAmplitude() const { return m_BulgeAmplitude; }
  void SetBulgeSpread(float const &s) { m_BulgeSpread = s; }
  float GetBulgeSpread() const { return m_BulgeSpread; }
  void SetCurvyBlend(int const &c) { m_CurvyBlend = c; }
  int GetCurvyBlend() const { return m_CurvyBlend; }
  // True: a side of a projector whose points all lie on one edge of the
  // mesh's texture box is no blend side: there the content's own edge runs
  // along the projector's edge, and no projector lies beyond it to fade
  // into. False (the default): every side that two points lie on blends.
  void SetContentEdgeIsNoBlendSide(bool const &on) { m_ContentEdgeIsNoBlendSide = on; }
  bool GetContentEdgeIsNoBlendSide() const { return m_ContentEdgeIsNoBlendSide; }

  // Computes the alphas; 0, or 149 (logged) when the mesh, a projector's
  // correspondences or negator is missing or shorter than the mesh.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  EdgeBlend() = default;
  ~EdgeBlend() override;

  bool HasProjector(int const &i) const;
  void ReleasePerProjectorArrays();
  int CheckInputs() const;
  // A table file of the information directory, refined five times; null
  // when it is missing or cannot be read.
  static LookupTable *LoadTable(char const *name);

  // used[j * V + v]: projector j draws a triangle with vertex v.
  void FindWhichVertexAreUsed(char *used, int const &V) const;
  // 1 when every vertex is used, else 0 (each unused vertex logged).
  int DebugCheckVertexUsed(char const *used) const;
  void FindEdgeBlendSides(int const &V);
  // Clears projector j's output-space blend sides whose points all lie on
  // one edge of the texture box [lo, hi].
  void ClearSidesAlongTheContentEdge(size_t const &j, int const &V, Vector2 const &lo,
                                     Vector2 const &hi);
  // The XY rule's two distances of vertex v for projector i.
  void GetWeight(int const &i, int const &v, float &wx, float &wy) const;
  // The minimum-distance rule's weight.
  float GetWeight(int const &i, int const &v) const;
  void FindWeightsAndSetAlphas(char const *used, int const &V);
  // With gamma 1: every vertex whose alphas do not sum to 1 is logged.
  int DebugTestAlphas();

  int m_NumSetsOfCorrespondences = -1;
  std::vector<ProjectorBlendRanges> m_CorrespondencesRange;
  TriangleMesh *m_TextureMapTriMesh = nullptr;
  std::vector<DataArray<Vector2> *> m_OutputSpaceCorrespondences;
  std::vector<DataArray<unsigned char> *> m_TriangleNegator;
  std::vector<DataArray<float> *> m_Alpha;
  std::vector<DataArray<float> *> m_ProjectorOutputCorrection;
  int m_RegionSelection = -1;
  float m_Gamma = 2.1f;
  // The bulge leaves the weights unchanged until a caller sets it.
  float m_BulgeAmplitude = 0.0f;
  float m_BulgeSpread = 0.0f;
  int m_CurvyBlend = 1;
  bool m_ContentEdgeIsNoBlendSide = false;
  LookupTable *m_DistanceToWeight = nullptr;
  LookupTable *m_ProjectorInputToOutputCurve = nullptr;

  kvxNoCopyMacro(EdgeBlend);
};
} // namespace kvx

#endif
