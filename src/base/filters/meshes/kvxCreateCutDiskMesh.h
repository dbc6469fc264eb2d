// kvx::CreateCutDiskMesh makes an elliptical disk mesh, lets its caller
// replace every point's position by a screen parameter (an angle pair), and
// cuts the mesh to the part whose parameters lie inside an angle box, the
// cut following the box border. One-side-capped ellipsoid meshes are built
// with it.
//
//   auto cut = kvx::MakeNew<kvx::CreateCutDiskMesh>();
//   cut->SetNumSubdivisions(4);
//   cut->UpdatePass1();
//   kvx::DataArray<kvx::Vector2> *angles = cut->GetCorrespondences();
//   ... angles[i] = the parameters of disk point i ...
//   cut->UpdatePass2();
//   kvx::TriangleMesh *mesh = cut->GetOutput();
#ifndef kvxCreateCutDiskMesh_h
#define kvxCreateCutDiskMesh_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectangle.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

namespace kvx
{
class CreateCutDiskMesh : public Object
{
public:
  kvxTypeMacro(CreateCutDiskMesh, Object);
  kvxNewMacro(CreateCutDiskMesh);

  kvxSetObjectMacro(Output, TriangleMesh);
  kvxGetObjectMacro(Output, TriangleMesh);
  kvxGetObjectMacro(DiskMesh, TriangleMesh);
  kvxGetObjectMacro(Correspondences, DataArray<Vector2>);
  void SetNumSubdivisions(int const &n) { m_NumSubdivisions = n; }
  int GetNumSubdivisions() const { return m_NumSubdivisions; }
  void SetXAxisRadius(float const &r) { m_XAxisRadius = r; }
  float GetXAxisRadius() const { return m_XAxisRadius; }
  void SetYAxisRadius(float const &r) { m_YAxisRadius = r; }
  float GetYAxisRadius() const { return m_YAxisRadius; }
  void SetAngleBBox(Rectangle const &r) { m_AngleBBox = r; }
  Rectangle GetAngleBBox() const { return m_AngleBBox; }

  // The stretched disk mesh and a copy of its points as correspondences, for
  // the caller to rewrite; 0 or an error code.
  int UpdatePass1();
  // The disk cut to the angle box becomes the output; 0, or 149 before pass
  // 1, or the error of the cut.
  int UpdatePass2();

  // A new mesh of the triangles whose negator byte is 0 and the points they
  // use, renumbered in their former order; null for missing or short input.
  static TriangleMesh *PruneTriangleMesh(TriangleMesh const *mesh,
                                         DataArray<unsigned char> const *negator);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateCutDiskMesh() = default;
  ~CreateCutDiskMesh() override;

  kvxSetObjectMacro(DiskMesh, TriangleMesh);
  kvxSetObjectMacro(Correspondences, DataArray<Vector2>);
  int CutTheMeshAndSetOutput(TriangleMesh *mesh, DataArray<Vector2> *correspondences);

  TriangleMesh *m_Output = nullptr;
  TriangleMesh *m_DiskMesh = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;
  int m_NumSubdivisions = -1;
  float m_XAxisRadius = 1.0f;
  float m_YAxisRadius = 1.0f;
  Rectangle m_AngleBBox{-1.5707964f, -1.5707964f, 1.5707964f, 1.5707964f};

  kvxNoCopyMacro(CreateCutDiskMesh);
};
} // namespace kvx

#endif
