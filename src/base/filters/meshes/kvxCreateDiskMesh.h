// kvx::CreateDiskMesh makes a triangle mesh of the unit disk: a fan of four
// triangles around the centre, refined by uniform subdivision, each time
// pushing the points radially so that the refined polygon becomes the unit
// circle. Dome texture meshes are built from it (then scaled with Stretch).
//
//   auto disk = kvx::MakeNew<kvx::CreateDiskMesh>();
//   disk->SetNumSubdivisions(2);        // 41 points, 64 triangles
//   disk->Update();
//   kvx::CreateDiskMesh::Stretch(disk->GetOutput(), 0.5f, 0.5f, 0.5f, 0.5f);
#ifndef kvxCreateDiskMesh_h
#define kvxCreateDiskMesh_h

#include "kvxObject.h"
#include "kvxTriangleMesh.h"

namespace kvx
{
class CreateDiskMesh : public Object
{
public:
  kvxTypeMacro(CreateDiskMesh, Object);
  kvxNewMacro(CreateDiskMesh);

  kvxSetObjectMacro(Output, TriangleMesh);
  kvxGetObjectMacro(Output, TriangleMesh);
  void SetNumSubdivisions(int const &n) { m_NumSubdivisions = n; }
  int GetNumSubdivisions() const { return m_NumSubdivisions; }

  // Builds the output; 0 or the error of a refinement step (the output then
  // holds the mesh of the steps done).
  int Update();

  // Every point (x, y) becomes (a x + c, b y + d).
  static void Stretch(TriangleMesh *mesh, float const &a, float const &b, float const &c,
                      float const &d);
  // Scales every point of a regular n-gon of radius 1 (split into triangles)
  // radially so that the polygon becomes the unit circle.
  static void ProjectPointsTowardsEdge(int const &n, TriangleMesh *mesh);
  // The mesh drawn into a size x size picture (disc of radius (size - 1) / 2,
  // triangle outlines), written to "circle.tif" in the temporary directory.
  static int VisualizeMesh(TriangleMesh const *mesh, float const &scale, int const &size);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateDiskMesh() = default;
  ~CreateDiskMesh() override;

  // One refinement of the output, an n-gon, into a 2n-gon.
  int Subdivide(int const &n);

  TriangleMesh *m_Output = nullptr;
  int m_NumSubdivisions = -1;

  kvxNoCopyMacro(CreateDiskMesh);
};
} // namespace kvx

#endif
