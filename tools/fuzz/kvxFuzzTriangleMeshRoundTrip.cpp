// Fuzz target: a mesh made from the input (points as raw floats, corners as
// indices into them, optional correspondences and bytes) is written, text or
// binary, and read back; what the writer accepts must read back to a mesh
// that writes the same block again.
// The input: a flag byte (bit 0 binary, bits 1-3 the optional arrays), a
// point count byte, a triangle count byte, then the points (8 bytes each),
// the corners (one byte each) and the rest for the optional arrays.
// Links: kvxFilters
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"
#include "kvxWriteTriangleMesh.h"

#include <cstring>
#include <sstream>

namespace
{
struct Bytes
{
  std::uint8_t const *Data;
  std::size_t Size;
  std::size_t At = 0;
  std::uint8_t Byte() { return At < Size ? Data[At++] : 0; }
  float Float()
  {
    std::uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
    float f;
    std::memcpy(&f, b, 4);
    return f;
  }
};

template <class T> kvx::SmartPointer<kvx::DataArray<T>> Array(int n)
{
  auto a = kvx::SmartPointer<kvx::DataArray<T>>::Take(kvx::DataArray<T>::New());
  a->SetNumElements(static_cast<unsigned>(n));
  a->Allocate();
  return a;
}

std::string Written(kvx::WriteTriangleMesh *writer, int &result)
{
  std::ostringstream os;
  result = writer->Write(&os);
  return os.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::WriteInput(nullptr, 0, "unused"); // keeps the log bounded
  Bytes in{data, size};
  unsigned const flags = in.Byte();
  // The format cannot hold a mesh without points or triangles.
  int const p = 1 + in.Byte() % 64;
  int const t = 1 + in.Byte() % 64;
  auto mesh = kvx::SmartPointer<kvx::TriangleMesh>::Take(kvx::TriangleMesh::New());
  mesh->SetNumPoints(p);
  mesh->SetNumTriangles(t);
  if (mesh->Allocate() != 0)
  {
    return 0;
  }
  for (int i = 0; i < p; ++i)
  {
    float const x = in.Float();
    mesh->AddPoint(i, x, in.Float());
  }
  for (int k = 0; k < t; ++k)
  {
    int const a = in.Byte() % p;
    int const b = in.Byte() % p;
    mesh->AddTriangle(k, a, b, in.Byte() % p);
  }
  auto writer = kvx::MakeNew<kvx::WriteTriangleMesh>();
  writer->SetTriMesh(mesh);
  writer->SetIsBinary(flags & 1);
  if (flags & 2)
  {
    int const n = 1 + in.Byte() % 64;
    auto c = Array<kvx::Vector2>(n);
    for (int i = 0; i < n; ++i)
    {
      float const x = in.Float();
      c->GetDataPointer()[i] = kvx::Vector2(x, in.Float());
    }
    writer->SetCorrespondences(c);
  }
  if (flags & 4)
  {
    int const n = 1 + in.Byte() % 64;
    auto d = Array<unsigned char>(n);
    for (int i = 0; i < n; ++i)
    {
      d->GetDataPointer()[i] = in.Byte();
    }
    writer->SetPointData(d);
  }
  if (flags & 8)
  {
    int const n = 1 + in.Byte() % 64;
    auto d = Array<unsigned char>(n);
    for (int i = 0; i < n; ++i)
    {
      d->GetDataPointer()[i] = in.Byte();
    }
    writer->SetCellData(d);
  }

  int result = 0;
  std::string const first = Written(writer, result);
  if (result != 0)
  {
    if (!first.empty())
    {
      kvx::fuzz::Fail("a refused mesh was written in part");
    }
    return 0;
  }
  // The block is followed by more text, as when it is embedded in a file.
  std::istringstream is(first + "after the block\n");
  auto reader = kvx::MakeNew<kvx::WriteTriangleMesh>();
  reader->SetIsBinary(flags & 1);
  if (reader->Read(&is) != 0)
  {
    kvx::fuzz::Fail("a written mesh does not read back");
  }
  std::string rest;
  std::getline(is >> std::ws, rest);
  if (rest != "after the block")
  {
    kvx::fuzz::Fail("the reader does not stop where the block ends");
  }
  std::string const second = Written(reader, result);
  if (second != first)
  {
    kvx::fuzz::Fail("a mesh reads back different");
  }
  return 0;
}
