#include "kvxTextureMesh.h"

#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxVector2.h"

#include <memory>
#include <new>
#include <vector>

namespace kvx
{
namespace
{
// The shift of every written y: the drawing program's origin lies this far
// below the mesh's.
constexpr double WrittenYShift = 46.996;
// Marks of a texture-mesh point that is not in use.
constexpr float UnusedX = -5.5f;
constexpr float UnusedY = -55.5f;
} // namespace

TextureMesh *TextureMesh::New()
{
  return new (std::nothrow) TextureMesh;
}

TextureMesh::~TextureMesh()
{
  FreeArrays();
}

void TextureMesh::FreeArrays()
{
  delete[] m_XYPoints;
  m_XYPoints = nullptr;
  delete[] m_UVPoints;
  m_UVPoints = nullptr;
  delete[] m_Alphas;
  m_Alphas = nullptr;
  delete[] m_Triangles;
  m_Triangles = nullptr;
}

void TextureMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << " NumTriangles: " << m_NumTriangles << "\n";
  os << indent << " NumPoints: " << m_NumPoints << "\n";
  PrintPointerField(os, indent, "XY Points: ", m_XYPoints);
  PrintPointerField(os, indent, "UV Points: ", m_UVPoints);
  PrintPointerField(os, indent, "Alphas: ", m_Alphas);
  PrintPointerField(os, indent, "Triangles: ", m_Triangles);
}

int TextureMesh::Allocate()
{
  FreeArrays();
  if (m_NumPoints < 0 || m_NumTriangles < 0)
  {
    kvxErrorMacro(<< "Cannot allocate a texture mesh of " << m_NumPoints << " points and "
                  << m_NumTriangles << " triangles");
    return KVX_INVALID_PARAMETERS;
  }
  size_t const np = static_cast<size_t>(m_NumPoints);
  m_Triangles = new (std::nothrow) Triple[static_cast<size_t>(m_NumTriangles)];
  m_XYPoints = new (std::nothrow) Vector2[np];
  m_UVPoints = new (std::nothrow) Vector2[np];
  m_Alphas = new (std::nothrow) float[np];
  if (!m_Triangles || !m_XYPoints || !m_UVPoints || !m_Alphas)
  {
    FreeArrays();
    kvxErrorMacro(<< "Unable to allocate a texture mesh of " << m_NumPoints << " points and "
                  << m_NumTriangles << " triangles");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  return KVX_SUCCESS;
}

void TextureMesh::AddPoint(int const &i, float const &x, float const &y, float const &u,
                           float const &v, float const &alpha)
{
  m_XYPoints[i].Set2Vec(x, y);
  m_UVPoints[i].Set2Vec(u, v);
  m_Alphas[i] = alpha;
}

void TextureMesh::AddTriangle(int const &t, int const &a, int const &b, int const &c)
{
  m_Triangles[t].a = a;
  m_Triangles[t].b = b;
  m_Triangles[t].c = c;
}

void TextureMesh::GetTriangle(int t, int &a, int &b, int &c) const
{
  a = m_Triangles[t].a;
  b = m_Triangles[t].b;
  c = m_Triangles[t].c;
}

void TextureMesh::Serialize(std::ostream &os) const
{
  os << "VERTICES " << m_NumPoints << "\n";
  os << "FACES " << m_NumTriangles << "\n";
  os << "MAPPING " << (m_Mapping == NORMALIZED ? "NORMALIZED" : "PIXELS") << "\n";
  os << "SAMPLING ";
  if (m_TextureType == LINEAR)
  {
    os << "LINEAR";
  }
  else
  {
    os << "ANISOTROPIC " << m_Anisotropy;
  }
  os << "\n";
  for (int i = 0; i < m_NumPoints; ++i)
  {
    Vector2 const &xy = m_XYPoints[i];
    Vector2 const &uv = m_UVPoints[i];
    os << xy.Getx() << " " << static_cast<double>(xy.Gety()) - WrittenYShift << " " << m_Alphas[i]
       << " " << uv.Getx() << " " << uv.Gety() << " "
       << "\n";
  }
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    Triple const &f = m_Triangles[t];
    os << "[ " << f.a << " " << f.b << " " << f.c << " ]"
       << "\n";
  }
}

bool TextureMesh::TestPointValid(Vector2 &p, float offset, float width) const
{
  float const x = p.Getx() - offset;
  return (0.0f <= x && x < width) || (p.Getx() != UnusedX && p.Gety() != UnusedY);
}

bool TextureMesh::TestTriangleValid(Triple &t, bool *valid) const
{
  return valid[t.a] && valid[t.b] && valid[t.c];
}

void TextureMesh::Serialize(std::ostream &os, float offset, float width) const
{
  size_t const n = static_cast<size_t>(m_NumPoints > 0 ? m_NumPoints : 0);
  // vector<bool> has no bool*, so the flags live in a plain array.
  std::unique_ptr<bool[]> valid(new (std::nothrow) bool[n + 1]);
  std::vector<int> newIndex(n, -1);
  if (!valid)
  {
    kvxErrorMacro(<< "Unable to allocate the strip of a texture mesh");
    return;
  }
  int numValid = 0;
  for (int i = 0; i < m_NumPoints; ++i)
  {
    valid[i] = TestPointValid(m_XYPoints[i], offset, width);
    if (valid[i])
    {
      newIndex[i] = numValid++;
    }
  }
  int numKept = 0;
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    if (TestTriangleValid(m_Triangles[t], valid.get()))
    {
      ++numKept;
    }
  }

  SmartPointer<TextureMesh> strip = SmartPointer<TextureMesh>::Take(TextureMesh::New());
  if (!strip)
  {
    kvxErrorMacro(<< "Unable to allocate the strip of a texture mesh");
    return;
  }
  strip->SetNumPoints(numValid);
  strip->SetNumTriangles(numKept);
  if (strip->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  for (int i = 0; i < m_NumPoints; ++i)
  {
    if (valid[i])
    {
      Vector2 const &xy = m_XYPoints[i];
      Vector2 const &uv = m_UVPoints[i];
      strip->AddPoint(newIndex[i], xy.Getx() - offset, xy.Gety(), uv.Getx(), uv.Gety(),
                      m_Alphas[i]);
    }
  }
  int kept = 0;
  for (int t = 0; t < m_NumTriangles; ++t)
  {
    Triple &f = m_Triangles[t];
    if (TestTriangleValid(f, valid.get()))
    {
      strip->AddTriangle(kept++, newIndex[f.a], newIndex[f.b], newIndex[f.c]);
    }
  }
  strip->Serialize(os);
}
} // namespace kvx
