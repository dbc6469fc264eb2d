// kvx::CreateDirectXMesh writes one Direct3D mesh (.x file) for each cluster
// computer of the display: every projector of the cluster adds the
// correspondence points its triangles use, placed where the projector shows
// them relative to the cluster's first monitor, textured through the
// calibration's texture map and weighted by the blend alphas. The mesh is
// made in the Direct3D display's mesh object when the writer's display is
// one (so the display then draws it), else on a small device of the
// writer's own.
//
//   auto writer = kvx::MakeNew<kvx::CreateDirectXMesh>();
//   writer->DuplicateInputs(main);
//   if (int err = writer->Update()) return err;   // "QuorvaneData", or + 0, 1 ...
#ifndef kvxCreateDirectXMesh_h
#define kvxCreateDirectXMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxD3DDirect3D.h"
#include "kvxDirectXMesh.h"

namespace kvx
{
class DirectXDisplay;

class CreateDirectXMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateDirectXMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateDirectXMesh);

  // 0, 1 without a display or texture mesh or when no device can be made,
  // or the codes 4 to 8 of the mesh, its buffers and its file. Files of
  // earlier clusters stay written.
  int Update() override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  // The default mesh file.
  int GetLocalOutputFileNameBase(char *const name) override;

  // 1: binary .x files (the default); 0: text.
  void SetWriteBinary(int const &b) { m_WriteBinary = b; }
  int GetWriteBinary() const { return m_WriteBinary; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The custom texts of the failures to make a mesh.
  static char const *const MeshCreationText;
  static char const *const DisplayMeshCreationText;

protected:
  CreateDirectXMesh() = default;
  ~CreateDirectXMesh() override;

  // An empty mesh of the size: in the Direct3D display's mesh object, else
  // on a 3 x 3 device of the writer's own. 0, 1 or 4.
  int GetDirectXMesh(d3d::Mesh *&mesh, int const &faces, int const &vertices);
  // The vertices of projectors first to end - 1, relative to (left, top);
  // three placeholder vertices when none of them draws a triangle. The last
  // argument is not used.
  void FillInVertices(CUSTOMVERTEX *vertices, int const &first, int const &end, int const &left,
                      int const &top, int const &bound);
  // The triangles of projectors first to end - 1 in the mesh's index width,
  // at most `faces` of them; (0, 1, 2) when none.
  void FillInIndices(void *indices, bool indices32, int const &first, int const &end,
                     int const &faces);
  // Fills, names and saves the mesh of one cluster whose first monitor
  // follows `monitorsBefore` monitors of the earlier clusters; 0 or 5 to 8.
  int WriteClusterMesh(d3d::Mesh *mesh, int const &cluster, int const &clusters, int const &first,
                       int const &end, int const &faces, int const &vertices,
                       int const &monitorsBefore);
  // Releases the writer's own Direct3D object, its device and the mesh;
  // nothing when the mesh belongs to the display.
  void DirectXCleanup(d3d::Mesh *mesh);

  // The writer's display as the Direct3D display whose mesh object the
  // writers fill, or null.
  DirectXDisplay *GetDirectXDisplay() const;
  // Whether the projector keeps its triangles' winding (orientation 4 or
  // more).
  bool KeepsWinding(int const &projector) const;

  d3d::Direct3D *m_Direct3D = nullptr;
  d3d::Device *m_Device = nullptr;
  int *m_PointsPerCluster = nullptr;
  int *m_TrianglesPerCluster = nullptr;
  int m_WriteBinary = 1;

  kvxNoCopyMacro(CreateDirectXMesh);
};
} // namespace kvx

#endif
