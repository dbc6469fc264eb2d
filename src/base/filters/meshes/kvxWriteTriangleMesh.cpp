#include "kvxWriteTriangleMesh.h"

#include "kvxErrorCode.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

namespace kvx
{
namespace
{
// Reading never reserves more than this many elements ahead of the data
// actually read, so a huge count in a short file costs no memory.
constexpr size_t ReserveLimit = 1 << 16;

bool AllFinite(Vector2 const *v, long long n)
{
  for (long long i = 0; v && i < n; ++i)
  {
    if (!std::isfinite(v[i].Getx()) || !std::isfinite(v[i].Gety()))
    {
      return false;
    }
  }
  return true;
}

int Failure(int code, std::string const &text)
{
  kvxErrorMacro(<< text);
  return code;
}

void PutFloat(std::ostream *stream, float const &v)
{
  uint32_t const bits = std::bit_cast<uint32_t>(v);
  char bytes[4];
  for (int k = 0; k < 4; ++k)
  {
    bytes[k] = static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  stream->write(bytes, 4);
}

float GetFloat(unsigned char const *bytes)
{
  uint32_t bits = 0;
  for (int k = 0; k < 4; ++k)
  {
    bits |= static_cast<uint32_t>(bytes[k]) << (8 * k);
  }
  return std::bit_cast<float>(bits);
}

// A block count: 1 when no number can be extracted (or it is negative), 24
// for zero or a count beyond what an int holds.
int ReadCount(std::istream *stream, char const *block, int &count)
{
  long long value = 0;
  if (!(*stream >> value) || value < 0)
  {
    return Failure(KVX_FAILURE, std::string("Unable to read the count of ") + block);
  }
  if (value == 0 || value > INT_MAX)
  {
    return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                   std::string("Count of ") + block + " is " + std::to_string(value));
  }
  count = static_cast<int>(value);
  return KVX_SUCCESS;
}

// The rest of the current line, which may hold only blanks: 24 for anything
// else; the end of input counts as a line end.
int FinishLine(std::istream *stream, char const *block)
{
  while (stream->peek() == ' ' || stream->peek() == '\t')
  {
    stream->get();
  }
  if (stream->peek() == '\r')
  {
    stream->get();
  }
  int const c = stream->get();
  if (c == '\n' || c == std::char_traits<char>::eof())
  {
    stream->clear(stream->rdstate() & ~std::ios::failbit);
    return KVX_SUCCESS;
  }
  return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                 std::string("Unexpected text after the numbers of ") + block);
}

// Exactly one line end (LF or CR LF): 100 at the end of input, 24 for
// anything else.
int ReadLineEnd(std::istream *stream, char const *block)
{
  int c = stream->get();
  if (c == '\r')
  {
    c = stream->get();
  }
  if (c == '\n')
  {
    return KVX_SUCCESS;
  }
  if (c == std::char_traits<char>::eof())
  {
    return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE,
                   std::string("The ") + block + " are cut short");
  }
  return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                 std::string("A line of ") + block + " holds more than one byte");
}

// The empty line that closes a block, when there is one.
void SkipEmptyLine(std::istream *stream)
{
  if (stream->peek() == '\r')
  {
    stream->get();
  }
  if (stream->peek() == '\n')
  {
    stream->get();
  }
  stream->clear(stream->rdstate() & ~(std::ios::failbit | std::ios::eofbit));
}

// The next significant line, which must hold the keyword.
int ReadHeader(std::istream *stream, char const *keyword, std::string *read = nullptr)
{
  char line[IOBase::LineBufferSize];
  if (IOBase::ReadLineIgnoreIrrelevantLines(stream, line) != KVX_SUCCESS)
  {
    return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                   std::string("End of input while looking for ") + keyword);
  }
  if (!std::strstr(line, keyword))
  {
    return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                   std::string("Expected ") + keyword + " but read: " + line);
  }
  if (read)
  {
    *read = line;
  }
  return KVX_SUCCESS;
}

// The triangle count of a "Triangles : T" header line; false when the line
// holds no count after its colon.
bool HeaderCount(std::string const &line, long long &count)
{
  size_t const colon = line.find(':');
  if (colon == std::string::npos)
  {
    return false;
  }
  std::istringstream in(line.substr(colon + 1));
  return static_cast<bool>(in >> count) && count >= 0;
}

// A vector block after its count: n "x y" lines or n x 8 raw bytes, then the
// block's empty line.
int ReadVectors(std::istream *stream, int const &n, int const &binary, char const *block,
                std::vector<Vector2> &out)
{
  out.clear();
  out.reserve(std::min<size_t>(static_cast<size_t>(n), ReserveLimit));
  if (!binary)
  {
    for (int i = 0; i < n; ++i)
    {
      Vector2 v;
      if (!(*stream >> v))
      {
        return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE,
                       std::string("Unable to read vector ") + std::to_string(i) + " of " + block);
      }
      out.push_back(v);
    }
    if (int const err = FinishLine(stream, block))
    {
      return err;
    }
    SkipEmptyLine(stream);
    return KVX_SUCCESS;
  }
  if (int const err = FinishLine(stream, block))
  {
    return err;
  }
  unsigned char chunk[8 * 512];
  for (int done = 0; done < n;)
  {
    int const count = std::min(n - done, 512);
    if (!stream->read(reinterpret_cast<char *>(chunk), 8 * count))
    {
      return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE, std::string("The ") + block +
                                                           " are cut short after " +
                                                           std::to_string(done) + " vectors");
    }
    for (int i = 0; i < count; ++i)
    {
      out.emplace_back(GetFloat(chunk + 8 * i), GetFloat(chunk + 8 * i + 4));
    }
    done += count;
  }
  SkipEmptyLine(stream);
  return KVX_SUCCESS;
}

// A byte block after its count: n lines of one character each, or n raw
// bytes; the block's empty line is left to the caller.
int ReadBytes(std::istream *stream, int const &n, int const &binary, char const *block,
              std::vector<unsigned char> &out)
{
  out.clear();
  out.reserve(std::min<size_t>(static_cast<size_t>(n), ReserveLimit));
  if (int const err = FinishLine(stream, block))
  {
    return err;
  }
  for (int i = 0; i < n; ++i)
  {
    int const c = stream->get();
    if (c == std::char_traits<char>::eof())
    {
      return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE, std::string("The ") + block +
                                                           " are cut short after " +
                                                           std::to_string(i) + " bytes");
    }
    out.push_back(static_cast<unsigned char>(c));
    if (!binary)
    {
      if (int const err = ReadLineEnd(stream, block))
      {
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

template <class T> DataArray<T> *NewArray(std::vector<T> const &values)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(static_cast<unsigned>(values.size()));
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  std::copy(values.begin(), values.end(), a->GetDataPointer());
  return a;
}

void WriteVectorBlock(std::ostream *stream, char const *keyword, DataArray<Vector2> const &a,
                      int const &binary)
{
  unsigned const n = a.GetNumElements();
  Vector2 const *v = a.GetDataPointer();
  *stream << keyword << " : " << n << "\n" << n << "\n";
  for (unsigned i = 0; i < n && v; ++i)
  {
    if (binary)
    {
      PutFloat(stream, v[i].Getx());
      PutFloat(stream, v[i].Gety());
    }
    else
    {
      *stream << v[i] << "\n";
    }
  }
  *stream << "\n";
}

// The bytes themselves, one a line (text) or back to back (binary).
void WriteByteBlock(std::ostream *stream, char const *keyword, DataArray<unsigned char> const &a,
                    int const &binary)
{
  unsigned const n = a.GetNumElements();
  unsigned char const *b = a.GetDataPointer();
  *stream << keyword << " : " << n << "\n" << n << "\n";
  for (unsigned i = 0; i < n && b; ++i)
  {
    stream->put(static_cast<char>(b[i]));
    if (!binary)
    {
      *stream << "\n";
    }
  }
}

// A whole byte block: header, count and bytes.
int ReadByteArray(std::istream *stream, char const *keyword, int const &binary,
                  DataArray<unsigned char> *&result)
{
  result = nullptr;
  if (int const err = ReadHeader(stream, keyword))
  {
    return err;
  }
  int n = 0;
  if (int const err = ReadCount(stream, keyword, n))
  {
    return err;
  }
  std::vector<unsigned char> bytes;
  if (int const err = ReadBytes(stream, n, binary, keyword, bytes))
  {
    return err;
  }
  result = NewArray(bytes);
  return result ? KVX_SUCCESS : KVX_FAILED_TO_ALLOCATE_MEMORY;
}
} // namespace

WriteTriangleMesh::~WriteTriangleMesh()
{
  ReleaseCountedObject(m_TriMesh);
  ReleaseCountedObject(m_Correspondences);
  ReleaseCountedObject(m_PointData);
  ReleaseCountedObject(m_CellData);
}

void WriteTriangleMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "TriMesh ", m_TriMesh);
  PrintObjectField(os, indent, "Correspondences ", m_Correspondences);
  PrintObjectField(os, indent, "Point Data ", m_PointData);
  PrintObjectField(os, indent, "Cell Data ", m_CellData);
}

void WriteTriangleMesh::WriteTriangles(std::ostream *stream) const
{
  int const t = m_TriMesh->GetNumTriangles();
  Vector2 const *base = m_TriMesh->GetPoints();
  *stream << "Triangles : " << t << "\n" << 3 * t << "\n";
  for (int i = 0; i < t; ++i)
  {
    Triangle const &tri = m_TriMesh->GetTriangle(i);
    for (int k = 0; k < 3; ++k)
    {
      // An unset corner is written as -1, which no reader accepts.
      Vector2 const *c = tri.GetCorner(k);
      long const index = c && base ? static_cast<long>(c - base) : -1L;
      *stream << index << (k < 2 ? " " : "\n");
    }
  }
  *stream << "\n";
}

int WriteTriangleMesh::Write(std::ostream *stream)
{
  if (!stream || !m_TriMesh)
  {
    kvxErrorMacro(<< "A triangle mesh and a stream are needed to write a mesh");
    return KVX_INVALID_PARAMETERS;
  }
  // Text cannot carry a coordinate that is not a number: such a mesh would be
  // written but never read back.
  if (!m_IsBinary && (!AllFinite(m_TriMesh->GetPoints(), m_TriMesh->GetNumPoints()) ||
                      (m_Correspondences && !AllFinite(m_Correspondences->GetDataPointer(),
                                                       m_Correspondences->GetNumElements()))))
  {
    kvxErrorMacro(<< "A mesh point or correspondence is not finite: the text form cannot hold it");
    return KVX_INVALID_PARAMETERS;
  }
  *stream << "# A Triangle Mesh\n";
  WriteTriangles(stream);
  *stream << "\n";

  int const p = m_TriMesh->GetNumPoints();
  Vector2 const *points = m_TriMesh->GetPoints();
  *stream << "Points : " << p << "\n" << p << "\n";
  for (int i = 0; i < p && points; ++i)
  {
    if (m_IsBinary)
    {
      PutFloat(stream, points[i].Getx());
      PutFloat(stream, points[i].Gety());
    }
    else
    {
      *stream << points[i] << "\n";
    }
  }
  *stream << "\n";

  *stream << (m_Correspondences ? 1 : 0) << " " << (m_PointData ? 1 : 0) << " "
          << (m_CellData ? 1 : 0) << "\n";
  if (m_Correspondences)
  {
    WriteVectorBlock(stream, "Correspondences", *m_Correspondences, m_IsBinary);
  }
  if (m_PointData)
  {
    WriteByteBlock(stream, "PointData", *m_PointData, m_IsBinary);
    *stream << "\n";
  }
  if (m_CellData)
  {
    WriteByteBlock(stream, "CellData", *m_CellData, m_IsBinary);
  }
  *stream << "\n";
  return KVX_SUCCESS;
}

int WriteTriangleMesh::CreateTriangleMesh(std::vector<int> const &indices,
                                          std::vector<Vector2> const &points)
{
  int const numPoints = static_cast<int>(points.size());
  int const numTriangles = static_cast<int>(indices.size() / 3);
  for (int i = 0; i < 3 * numTriangles; ++i)
  {
    if (indices[i] < 0 || indices[i] >= numPoints)
    {
      kvxErrorMacro(<< "Vertex index " << indices[i] << " of triangle " << i / 3
                    << " is not one of the " << numPoints << " points");
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
  }
  TriangleMesh *mesh = TriangleMesh::New();
  if (!mesh)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  mesh->SetNumPoints(numPoints);
  mesh->SetNumTriangles(numTriangles);
  if (int const err = mesh->Allocate())
  {
    mesh->Release();
    return err;
  }
  std::copy(points.begin(), points.end(), mesh->GetPoints());
  for (int t = 0; t < numTriangles; ++t)
  {
    mesh->AddTriangle(t, indices[3 * t], indices[3 * t + 1], indices[3 * t + 2]);
  }
  SetTriMesh(mesh);
  mesh->Release();
  return KVX_SUCCESS;
}

int WriteTriangleMesh::Read(std::istream *stream)
{
  if (!stream)
  {
    kvxErrorMacro(<< "No stream to read a triangle mesh from");
    return KVX_INVALID_PARAMETERS;
  }
  std::string header;
  if (int const err = ReadHeader(stream, "Triangles", &header))
  {
    return err;
  }
  int numIndices = 0;
  if (int const err = ReadCount(stream, "vertex indices", numIndices))
  {
    return err;
  }
  // Three corners per triangle of the header: anything else is a damaged
  // file, not a mesh with some indices to spare.
  long long numTriangles = 0;
  if (!HeaderCount(header, numTriangles) || numTriangles > INT_MAX / 3 ||
      numTriangles * 3 != numIndices)
  {
    return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                   "The triangle header \"" + header + "\" does not fit " +
                       std::to_string(numIndices) + " vertex indices");
  }
  std::vector<int> indices;
  indices.reserve(std::min<size_t>(static_cast<size_t>(numIndices), ReserveLimit));
  for (int i = 0; i < numIndices; ++i)
  {
    int v = 0;
    if (!(*stream >> v))
    {
      return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE,
                     "Unable to read vertex index " + std::to_string(i));
    }
    indices.push_back(v);
  }

  if (int const err = ReadHeader(stream, "Points"))
  {
    return err;
  }
  int numPoints = 0;
  if (int const err = ReadCount(stream, "points", numPoints))
  {
    return err;
  }
  std::vector<Vector2> points;
  if (int const err = ReadVectors(stream, numPoints, m_IsBinary, "points", points))
  {
    return err;
  }
  if (int const err = CreateTriangleMesh(indices, points))
  {
    return err;
  }

  int present[3] = {0, 0, 0};
  for (int k = 0; k < 3; ++k)
  {
    if (!(*stream >> present[k]))
    {
      return Failure(KVX_UNABLE_TO_READ_NUM_FROM_FILE, "Unable to read the presence line");
    }
    if (present[k] != 0 && present[k] != 1)
    {
      return Failure(KVX_FILE_NOT_FORMATTED_PROPERLY,
                     "Presence value " + std::to_string(present[k]) + " is not 0 or 1");
    }
  }
  if (int const err = FinishLine(stream, "the presence line"))
  {
    return err;
  }

  SetCorrespondences(nullptr);
  SetPointData(nullptr);
  SetCellData(nullptr);
  if (present[0])
  {
    if (int const err = ReadHeader(stream, "Correspondences"))
    {
      return err;
    }
    int n = 0;
    if (int const err = ReadCount(stream, "correspondences", n))
    {
      return err;
    }
    std::vector<Vector2> vectors;
    if (int const err = ReadVectors(stream, n, m_IsBinary, "correspondences", vectors))
    {
      return err;
    }
    DataArray<Vector2> *a = NewArray(vectors);
    if (!a)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    SetCorrespondences(a);
    a->Release();
  }
  if (present[1])
  {
    DataArray<unsigned char> *a = nullptr;
    if (int const err = ReadByteArray(stream, "PointData", m_IsBinary, a))
    {
      return err;
    }
    SetPointData(a);
    a->Release();
    SkipEmptyLine(stream);
  }
  if (present[2])
  {
    DataArray<unsigned char> *a = nullptr;
    if (int const err = ReadByteArray(stream, "CellData", m_IsBinary, a))
    {
      return err;
    }
    SetCellData(a);
    a->Release();
  }
  // The final empty line ends the block.
  SkipEmptyLine(stream);
  return KVX_SUCCESS;
}

int WriteTriangleMesh::Update()
{
  std::ofstream *stream = nullptr;
  if (int const err = OpenFileForWriting(stream, m_FileName))
  {
    kvxErrorMacro(<< "Unable to Open " << m_FileName << " for writing");
    return err;
  }
  int const err = Write(stream);
  if (!FinishReplacingStream(stream) && err == KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Unable to write " << m_FileName);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return err;
}

int WriteTriangleMesh::Read()
{
  std::ifstream *stream = nullptr;
  if (int const err = OpenFileForReading(stream, m_FileName))
  {
    kvxErrorMacro(<< "Unable to Open " << m_FileName << " for reading");
    return err;
  }
  int const err = Read(stream);
  delete stream;
  return err;
}
} // namespace kvx
