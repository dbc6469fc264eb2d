// kvx::WriteTriangleMesh writes and reads the triangle-mesh text file: one 2-D
// kvx::TriangleMesh with, optionally, one correspondence per point, one byte
// per point and one byte per triangle (geometric calibration keeps its
// triangle negator there). The block is used as a whole file (Update, Read())
// and embedded in other files (Write, Read on the caller's stream, which ends
// where the block's final empty line ends).
//
//   auto w = kvx::MakeNew<kvx::WriteTriangleMesh>();
//   w->SetTriMesh(mesh);
//   w->SetCellData(negator);            // optional
//   w->SetFileName(name);
//   if (int err = w->Update()) return err;
//
//   w->Read();                          // 0, 24, 100, ...
//   kvx::TriangleMesh *m = w->GetTriMesh();
//
// Point and cell bytes are written as the characters themselves, one a line;
// with the binary flag set the point, correspondence and byte blocks are raw
// little-endian data instead (triangles stay text).
#ifndef kvxWriteTriangleMesh_h
#define kvxWriteTriangleMesh_h

#include "kvxDataArray.h"
#include "kvxIOBase.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <istream>
#include <ostream>
#include <vector>

namespace kvx
{
class WriteTriangleMesh : public IOBase
{
public:
  kvxTypeMacro(WriteTriangleMesh, IOBase);
  kvxNewMacro(WriteTriangleMesh);

  kvxSetObjectMacro(TriMesh, TriangleMesh);
  kvxGetObjectMacro(TriMesh, TriangleMesh);
  kvxSetObjectMacro(Correspondences, DataArray<Vector2>);
  kvxGetObjectMacro(Correspondences, DataArray<Vector2>);
  kvxSetObjectMacro(PointData, DataArray<unsigned char>);
  kvxGetObjectMacro(PointData, DataArray<unsigned char>);
  kvxSetObjectMacro(CellData, DataArray<unsigned char>);
  kvxGetObjectMacro(CellData, DataArray<unsigned char>);
  void SetIsBinary(int const &b) { m_IsBinary = b; }
  int GetIsBinary() const { return m_IsBinary; }

  // The whole block at the stream's position; 0, or 149 without a mesh or,
  // in text mode, for a point or correspondence that is not finite (nothing
  // is written then).
  int Write(std::ostream *stream);
  // One block from the stream's position: mesh, correspondences, point and
  // cell data replace what was held. 0; 24 for a missing header, a zero
  // count, a vertex-index count other than three times the "Triangles :"
  // count, a vertex index outside the points or a malformed line; 1 for a
  // count that cannot be read; 100 for a value that cannot be read or a
  // block cut short.
  int Read(std::istream *stream);
  // Writes the file named by the file name; 0 or 23.
  int Update();
  // Reads the file named by the file name; 25 when it cannot be opened.
  int Read();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WriteTriangleMesh() = default;
  ~WriteTriangleMesh() override;

  // The "Triangles" header, the index count, one line per triangle and the
  // first empty line.
  void WriteTriangles(std::ostream *stream) const;
  // The held mesh from 3 indices per triangle (left-over indices ignored) and
  // the points; 24 when an index is not a point, 89 without memory.
  int CreateTriangleMesh(std::vector<int> const &indices, std::vector<Vector2> const &points);

  TriangleMesh *m_TriMesh = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;
  DataArray<unsigned char> *m_PointData = nullptr;
  DataArray<unsigned char> *m_CellData = nullptr;
  int m_IsBinary = 0;

  kvxNoCopyMacro(WriteTriangleMesh);
};
} // namespace kvx

#endif
