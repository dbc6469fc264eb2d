// kvx::TriangleMesh is the 2-D triangle mesh that the warp, scene,
// calibration and Direct3D libraries build and pass to each other: an owned
// array of points and an owned array of triangles whose corners point into it.
//
//   kvx::TriangleMesh *m = kvx::TriangleMesh::New();
//   m->SetNumPoints(3); m->SetNumTriangles(1); m->Allocate();
//   m->AddPoint(0, 0, 0); m->AddPoint(1, 1, 0); m->AddPoint(2, 0, 1);
//   m->AddTriangle(0, 0, 1, 2);
//
// Indices are not checked: callers keep them within the counts.
#ifndef kvxTriangleMesh_h
#define kvxTriangleMesh_h

#include "kvxObject.h"
#include "kvxTriangle.h"
#include "kvxVector2.h"

namespace kvx
{
class TriangleMesh : public Object
{
public:
  kvxTypeMacro(TriangleMesh, Object);
  static TriangleMesh *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  void SetNumPoints(int const &n) { m_NumPoints = n; }
  void SetNumTriangles(int const &n) { m_NumTriangles = n; }
  int GetNumPoints() const { return m_NumPoints; }
  int GetNumTriangles() const { return m_NumTriangles; }

  // Fresh arrays for the counts set beforehand: undefined points, triangles
  // with null corners. 0, 149 for a negative count, 89 without memory (then
  // both arrays are absent).
  int Allocate();

  void AddPoint(int const &i, float const &x, float const &y);
  void AddTriangle(int const &t, int const &a, int const &b, int const &c);

  Vector2 const &GetPoint(int const &i) const { return m_Points[i]; }
  Vector2 &SetPoint(int const &i) { return m_Points[i]; }
  Vector2 const *GetPoints() const { return m_Points; }
  Vector2 *GetPoints() { return m_Points; }
  Vector2 *SetPoints() { return m_Points; }
  // Copies NumPoints points from src over the point array.
  void OverWritePoints(Vector2 const *src);

  Triangle const &GetTriangle(int const &t) const { return m_Triangles[t]; }
  Triangle &GetTriangle(int const &t) { return m_Triangles[t]; }
  void GetTriangleVerticiesInArray(int const &t, int out[3]) const;
  int DoesTriangleContainVertex(int const &t, int const &i) const;

  // Sum of the triangles' signed areas (accumulated in double).
  float TotalSignedArea() const;

  // A deep copy of other: counts, points and the triangles' point indices.
  void Copy(TriangleMesh const *other);
  // Appends other's points and triangles (its indices shifted past ours).
  void Concatenate(TriangleMesh const *other);

protected:
  TriangleMesh() = default;
  ~TriangleMesh() override;
  void FreeArrays();

  int m_NumPoints = 0;
  int m_NumTriangles = 0;
  Vector2 *m_Points = nullptr;
  Triangle *m_Triangles = nullptr;

  kvxNoCopyMacro(TriangleMesh);
};
} // namespace kvx

#endif
