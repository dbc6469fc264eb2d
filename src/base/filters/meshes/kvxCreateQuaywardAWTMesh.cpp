#include "kvxCreateQuaywardAWTMesh.h"

#include "kvxCreateDiskMesh.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxIOBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace kvx
{
CreateQuaywardAWTMesh::~CreateQuaywardAWTMesh()
{
  ReleaseCountedObject(m_Output);
}

TriangleMesh *CreateQuaywardAWTMesh::CreateLowerHalf() const
{
  auto disk = MakeNew<CreateDiskMesh>();
  if (!disk)
  {
    return nullptr;
  }
  disk->SetNumSubdivisions(m_NumSubdivisions);
  if (disk->Update() != KVX_SUCCESS)
  {
    return nullptr;
  }
  TriangleMesh const *mesh = disk->GetOutput();
  int const numPoints = mesh->GetNumPoints();
  std::vector<Vector2> points(mesh->GetPoints(), mesh->GetPoints() + numPoints);
  for (Vector2 &p : points)
  {
    if (std::fabs(p.Gety()) < 1e-8f)
    {
      p.Sety(0.0f);
    }
  }
  std::vector<int> order(static_cast<size_t>(numPoints));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&points](int a, int b)
                   {
                     return points[a].Gety() < points[b].Gety() ||
                            (points[a].Gety() == points[b].Gety() &&
                             points[a].Getx() < points[b].Getx());
                   });
  std::vector<int> renumber(static_cast<size_t>(numPoints), -1);
  std::vector<Vector2> kept;
  for (int i : order)
  {
    if (points[i].Gety() <= 0.0f)
    {
      renumber[i] = static_cast<int>(kept.size());
      kept.push_back(points[i]);
    }
  }
  std::vector<int> corners;
  for (int t = 0; t < mesh->GetNumTriangles(); ++t)
  {
    int v[3];
    mesh->GetTriangleVerticiesInArray(t, v);
    if (renumber[v[0]] >= 0 && renumber[v[1]] >= 0 && renumber[v[2]] >= 0)
    {
      corners.insert(corners.end(), {renumber[v[0]], renumber[v[1]], renumber[v[2]]});
    }
  }
  TriangleMesh *half = TriangleMesh::New();
  if (!half)
  {
    return nullptr;
  }
  half->SetNumPoints(static_cast<int>(kept.size()));
  half->SetNumTriangles(static_cast<int>(corners.size() / 3));
  if (half->Allocate() != KVX_SUCCESS)
  {
    half->Release();
    return nullptr;
  }
  std::copy(kept.begin(), kept.end(), half->GetPoints());
  for (int t = 0; t < half->GetNumTriangles(); ++t)
  {
    half->AddTriangle(t, corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
  }
  return half;
}

namespace
{
// The unit shape (x and y in -1 .. 1, the crown above y = 0) to the screen.
struct Scales
{
  float X, Crown, Lower, Down;
};
Scales ScalesFor(double const &major, double const &minor, double const &crown)
{
  return {static_cast<float>(1.5 * 0.9999 * major), static_cast<float>(1.5 * 0.9999 * crown),
          static_cast<float>(1.5 * 0.9999 * minor), static_cast<float>(0.5 * 0.9999 * crown)};
}
} // namespace

Rectangle CreateQuaywardAWTMesh::GetBounds(double const &major, double const &minor,
                                           double const &crown)
{
  Scales const s = ScalesFor(major, minor, crown);
  return Rectangle(-s.X, -s.Lower - s.Down, s.X, s.Crown - s.Down);
}

int CreateQuaywardAWTMesh::Update()
{
  if (m_NumSubdivisions < 1)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "Must set number subdivisions >= 1.");
  }
  // The diameter of the lower half has W points.
  int const width = (1 << (m_NumSubdivisions + 1)) + 1;
  double const rows = std::max(2.0, (m_CrownHeight * 0.5 / m_MajorRadius) * width);
  if (!(rows < 1e6) || width > (1 << 20))
  {
    kvxErrorMacro(<< "A crown of " << rows << " rows of " << width << " points cannot be made");
    return KVX_INVALID_PARAMETERS;
  }
  int const numRows = static_cast<int>(rows);

  auto half = SmartPointer<TriangleMesh>::Take(CreateLowerHalf());
  if (!half || half->GetNumPoints() < width)
  {
    kvxErrorMacro(<< "Unable to make the lower half of the Quayward mesh");
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  auto grid = MakeNew<RectilinearGrid>();
  auto crown = MakeNew<RectilinearConnectivityTriangleMesh>();
  if (!grid || !crown)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  grid->SetOffsetx(-1.0f);
  grid->SetOffsety(0.0f);
  grid->SetSpacex(2.0f / static_cast<float>(width - 1));
  grid->SetSpacey(1.0f / static_cast<float>(numRows - 1));
  grid->SetNumx(width);
  grid->SetNumy(numRows);
  if (int const err = crown->CreateTriangleMesh(grid.Get()))
  {
    return err;
  }

  // The crown's first row is the diameter that ends the lower half.
  int const lower = half->GetNumPoints();
  int const shift = lower - width;
  auto joined = MakeNew<TriangleMesh>();
  if (!joined)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  joined->SetNumPoints(lower + width * (numRows - 1));
  joined->SetNumTriangles(half->GetNumTriangles() + crown->GetNumTriangles());
  if (int const err = joined->Allocate())
  {
    return err;
  }
  std::copy_n(half->GetPoints(), lower, joined->GetPoints());
  std::copy_n(crown->GetPoints() + width, width * (numRows - 1), joined->GetPoints() + lower);
  int t = 0;
  for (int k = 0; k < half->GetNumTriangles(); ++k, ++t)
  {
    int v[3];
    half->GetTriangleVerticiesInArray(k, v);
    joined->AddTriangle(t, v[0], v[1], v[2]);
  }
  for (int k = 0; k < crown->GetNumTriangles(); ++k, ++t)
  {
    int v[3];
    crown->GetTriangleVerticiesInArray(k, v);
    joined->AddTriangle(t, v[0] + shift, v[1] + shift, v[2] + shift);
  }

  Scales const s = ScalesFor(m_MajorRadius, m_MinorRadius, m_CrownHeight);
  for (int i = 0; i < joined->GetNumPoints(); ++i)
  {
    Vector2 &p = joined->SetPoint(i);
    float const y = p.Gety() * (p.Gety() >= 0.0f ? s.Crown : s.Lower);
    p.Set2Vec(p.Getx() * s.X, y - s.Down);
  }
  SetOutput(joined);
  return KVX_SUCCESS;
}

int CreateQuaywardAWTMesh::PrintMATLAB(std::string const &fileName) const
{
  if (!m_Output || !m_Output->GetPoints())
  {
    kvxErrorMacro(<< "No Quayward mesh to write to " << fileName);
    return KVX_INVALID_PARAMETERS;
  }
  std::ofstream *stream = nullptr;
  if (int const err = IOBase::OpenFileForWriting(stream, fileName))
  {
    kvxErrorMacro(<< "Unable to Open " << fileName << " for writing");
    return err;
  }
  stream->precision(10);
  *stream << "p = [\n";
  for (int i = 0; i < m_Output->GetNumPoints(); ++i)
  {
    *stream << "  " << m_Output->GetPoint(i).Getx() << " " << m_Output->GetPoint(i).Gety() << "\n";
  }
  *stream << "];\n"
          << "t = [\n";
  for (int t = 0; t < m_Output->GetNumTriangles(); ++t)
  {
    int v[3];
    m_Output->GetTriangleVerticiesInArray(t, v);
    *stream << v[0] + 1 << " " << v[1] + 1 << " " << v[2] + 1 << " \n";
  }
  *stream << "];\n"
          << "triplot(t,p(:,1),p(:,2));\n";
  if (!IOBase::FinishReplacingStream(stream))
  {
    kvxErrorMacro(<< "Unable to write " << fileName);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
