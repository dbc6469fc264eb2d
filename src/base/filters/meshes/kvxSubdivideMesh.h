// kvx::SubdivideMesh refines a triangle mesh uniformly: every triangle is
// split into four at its edge midpoints, a given number of times, with the
// midpoints shared between neighbouring triangles. The output points are the
// input points followed by the midpoints in the order they were made.
//
//   auto s = kvx::MakeNew<kvx::SubdivideMesh>();
//   s->SetInputTriangleMesh(mesh);
//   s->SetNumSubdivide(2);              // 1 or less: one level
//   if (int err = s->Update()) return err;
//   kvx::TriangleMesh *fine = s->GetOutputTriangleMesh();
#ifndef kvxSubdivideMesh_h
#define kvxSubdivideMesh_h

#include "kvxMultiResMesh.h"

namespace kvx
{
class SubdivideMesh : public MultiResMesh
{
public:
  kvxTypeMacro(SubdivideMesh, MultiResMesh);
  kvxNewMacro(SubdivideMesh);

  using MultiResMesh::GetInputTriangleMesh;
  using MultiResMesh::SetInputTriangleMesh;

  void SetNumSubdivide(int const &n) { m_NumSubdivide = n; }
  int GetNumSubdivide() const { return m_NumSubdivide; }

  // 0, or 149 without an input mesh, or the error of preparing it.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SubdivideMesh() = default;
  ~SubdivideMesh() override = default;

  // Every root divided NumSubdivide levels, in order.
  void RepeatedlySubdivideMesh(DataArray<MultiResTriNode *> *roots);

  int m_NumSubdivide = 0;

  kvxNoCopyMacro(SubdivideMesh);
};
} // namespace kvx

#endif
