#include "kvxCreateDiskMesh.h"

#include "kvxData2D.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxImageWriter.h"
#include "kvxSubdivideMesh.h"

#include <cmath>
#include <string>

namespace kvx
{
namespace
{
double const Pi = 2.0 * std::atan2(1.0, 0.0);

int Round(double v)
{
  return static_cast<int>(std::floor(v + 0.5));
}
} // namespace

CreateDiskMesh::~CreateDiskMesh()
{
  ReleaseCountedObject(m_Output);
}

void CreateDiskMesh::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "Output ", m_Output);
}

int CreateDiskMesh::Update()
{
  int const sectors = 4;
  TriangleMesh *fan = TriangleMesh::New();
  if (!fan)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  fan->SetNumPoints(sectors + 1);
  fan->SetNumTriangles(sectors);
  if (int const err = fan->Allocate())
  {
    fan->Release();
    return err;
  }
  fan->AddPoint(0, 0.0f, 0.0f);
  for (int k = 1; k <= sectors; ++k)
  {
    double const a = 2.0 * Pi * (k - 1) / sectors;
    fan->AddPoint(k, static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a)));
  }
  for (int k = 0; k < sectors; ++k)
  {
    fan->AddTriangle(k, 0, k + 1, k + 1 < sectors ? k + 2 : 1);
  }
  SetOutput(fan);
  fan->Release();
  int n = sectors;
  for (int s = 0; s < m_NumSubdivisions; ++s)
  {
    if (int const err = Subdivide(n))
    {
      return err;
    }
    n *= 2;
  }
  return KVX_SUCCESS;
}

int CreateDiskMesh::Subdivide(int const &n)
{
  SubdivideMesh *subdivide = SubdivideMesh::New();
  if (!subdivide)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  subdivide->SetInputTriangleMesh(m_Output);
  subdivide->SetNumSubdivide(1);
  int const err = subdivide->Update();
  if (err == KVX_SUCCESS)
  {
    SetOutput(subdivide->GetOutputTriangleMesh());
    ProjectPointsTowardsEdge(n, m_Output);
  }
  subdivide->Release();
  return err;
}

void CreateDiskMesh::Stretch(TriangleMesh *mesh, float const &a, float const &b, float const &c,
                             float const &d)
{
  if (!mesh || !mesh->GetPoints())
  {
    return;
  }
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    Vector2 &p = mesh->SetPoint(i);
    p.Set2Vec(a * p.Getx() + c, b * p.Gety() + d);
  }
}

void CreateDiskMesh::ProjectPointsTowardsEdge(int const &n, TriangleMesh *mesh)
{
  if (!mesh || !mesh->GetPoints() || n < 3)
  {
    return;
  }
  double const h = 2.0 * Pi / n;
  // The distance from the centre to an edge of the polygon is cos(h / 2);
  // d = cot(h / 2).
  double const d = std::tan((Pi - 2.0 * Pi / n) / 2.0);
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    Vector2 &p = mesh->SetPoint(i);
    // A single-argument arc tangent: with n a multiple of 4 it gives the same
    // angle within a sector as the full-circle one.
    double g = p.Getx() != 0.0f ? std::atan(static_cast<double>(p.Gety()) / p.Getx())
                                : (p.Gety() > 0.0f ? Pi / 2.0 : -Pi / 2.0);
    if (g < 0.0)
    {
      g += 2.0 * Pi;
    }
    while (g > h)
    {
      g -= h;
    }
    float const factor = static_cast<float>(std::cos(g) * (std::tan(g) / d + 1.0));
    p *= factor;
  }
}

int CreateDiskMesh::VisualizeMesh(TriangleMesh const *mesh, float const &scale, int const &size)
{
  if (!mesh || !mesh->GetPoints() || size < 1 || scale == 0.0f)
  {
    kvxErrorMacro(<< "Cannot draw a mesh in a picture of size " << size << " at scale " << scale);
    return KVX_INVALID_PARAMETERS;
  }
  auto *picture = Data2D<unsigned char, 3>::New();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  picture->SetWidth(size);
  picture->SetHeight(size);
  if (int const err = picture->Allocate())
  {
    picture->Release();
    return err;
  }
  picture->Zero();
  float const c = (size - 1) / 2.0f;
  float const centre = static_cast<float>(Round(c));
  picture->FillEllipse(100, 0, centre, centre, c, c);
  unsigned char const colour[3] = {50, 50, 255};
  auto at = [&](Vector2 const *p, int &x, int &y)
  {
    x = Round(p->Getx() * c / scale + c);
    y = Round(p->Gety() * c / scale + c);
  };
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int x[3];
    int y[3];
    for (int k = 0; k < 3; ++k)
    {
      at(mesh->GetTriangle(t).GetCorner(k), x[k], y[k]);
    }
    picture->DrawTriangle(colour, x[0], y[0], x[1], y[1], x[2], y[2]);
  }
  std::string const name = std::string(DirectoryInitializer::GetTempDirectoryName()) + "circle.tif";
  int const err = ImageWriter::Write(name.c_str(), picture);
  picture->Release();
  return err;
}
} // namespace kvx
