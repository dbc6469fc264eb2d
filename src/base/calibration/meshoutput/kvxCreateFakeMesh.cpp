#include "kvxCreateFakeMesh.h"

#include "kvxClassInitializer.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"

#include <fstream>
#include <locale>
#include <string>

namespace kvx
{
int CreateFakeMesh::Update()
{
  LoadTriangleMesh();
  LoadTriNegator();
  return KVX_SUCCESS;
}

void CreateFakeMesh::LoadTriangleMesh()
{
  std::string name;
  if (!ClassInitializer::Get("FakeMeshDataFile", name, ""))
  {
    LoadCompiledMesh();
    return;
  }
  std::ifstream in(name);
  if (!in)
  {
    kvxErrorMacro(<< "Unable to open file '" << name << "'");
    return;
  }
  in.imbue(std::locale::classic());
  int P = -1;
  int T = -1;
  in >> P >> T;
  // Counts are checked before anything is allocated from them.
  if (!in || P < 0 || T < 0 || P > MaxFileCount || T > MaxFileCount)
  {
    kvxErrorMacro(<< "Bad point or triangle count in '" << name << "'");
    return;
  }
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(P);
  mesh->SetNumTriangles(T);
  if (mesh->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  for (int i = 0; i < P; ++i)
  {
    double x = 0.0;
    double y = 0.0;
    in >> x >> y;
    if (!in)
    {
      kvxErrorMacro(<< "failed to read mesh point! i = " << i);
      return;
    }
    mesh->AddPoint(i, static_cast<float>(x), static_cast<float>(y));
  }
  for (int i = 0; i < T; ++i)
  {
    int a = -1;
    int b = -1;
    int c = -1;
    in >> a >> b >> c;
    if (!in)
    {
      kvxErrorMacro(<< "failed to read mesh triangle! i = " << i);
      return;
    }
    // The writers index the points with these without checking.
    if (a < 0 || b < 0 || c < 0 || a >= P || b >= P || c >= P)
    {
      kvxErrorMacro(<< "mesh triangle " << i << " names a point outside the mesh");
      return;
    }
    mesh->AddTriangle(i, a, b, c);
  }
  SetTextureMapTriMesh(mesh);
  kvxMessageMacro(<< "read in mesh, " << P << " " << T);
}

void CreateFakeMesh::LoadTriNegator()
{
  std::string name;
  if (!ClassInitializer::Get("FakeMeshNegatorFile", name, ""))
  {
    LoadCompiledNegator();
    return;
  }
  std::ifstream in(name);
  if (!in)
  {
    kvxErrorMacro(<< "Unable to open file '" << name << "'");
    return;
  }
  in.imbue(std::locale::classic());
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    int L = 0;
    in >> L;
    if (!in)
    {
      L = 0;
    }
    if (L < 0 || L > MaxFileCount)
    {
      kvxErrorMacro(<< "Bad negator count " << L << " for projector " << i);
      return;
    }
    auto negator = MakeNew<DataArray<unsigned char>>();
    negator->SetNumElements(static_cast<unsigned>(L));
    if (negator->Allocate() != KVX_SUCCESS)
    {
      return;
    }
    for (int t = 0; t < L; ++t)
    {
      char value = '0';
      // Once the stream has failed the rest are drawn.
      if (in && !(in >> value))
      {
        value = '0';
      }
      (*negator)[t] = value == '0' ? 0 : 1;
    }
    SetTriangleNegator(i, negator);
    kvxMessageMacro(<< "read in negator[" << i << "]: " << L);
  }
}

void CreateFakeMesh::LoadCompiledMesh()
{
  float const xs[4] = {0.0f, 0.33f, 0.66f, 1.0f};
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(8);
  mesh->SetNumTriangles(6);
  if (mesh->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  for (int i = 0; i < 8; ++i)
  {
    mesh->AddPoint(i, xs[i % 4], static_cast<float>(i / 4));
  }
  for (int k = 0; k < 3; ++k)
  {
    mesh->AddTriangle(2 * k, k, k + 1, k + 4);
    mesh->AddTriangle(2 * k + 1, k + 4, k + 1, k + 5);
  }
  SetTextureMapTriMesh(mesh);
}

void CreateFakeMesh::LoadGridMesh()
{
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(16);
  mesh->SetNumTriangles(18);
  if (mesh->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  for (int i = 0; i < 16; ++i)
  {
    mesh->AddPoint(i, static_cast<float>(i % 4) / 3.0f, static_cast<float>(i / 4) / 3.0f);
  }
  int t = 0;
  for (int r = 0; r < 3; ++r)
  {
    for (int c = 0; c < 3; ++c)
    {
      int const k = 4 * r + c;
      mesh->AddTriangle(t++, k, k + 1, k + 4);
      mesh->AddTriangle(t++, k + 4, k + 1, k + 5);
    }
  }
  SetTextureMapTriMesh(mesh);
}

void CreateFakeMesh::LoadCompiledMesh2()
{
  LoadGridMesh();
}

void CreateFakeMesh::LoadCompiledMesh3()
{
  LoadGridMesh();
}

template <class Draws> void CreateFakeMesh::FillNegators(Draws const &draws)
{
  int const T = m_TextureMapTriMesh ? m_TextureMapTriMesh->GetNumTriangles() : 0;
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    auto negator = MakeNew<DataArray<unsigned char>>();
    negator->SetNumElements(static_cast<unsigned>(T));
    if (negator->Allocate() != KVX_SUCCESS)
    {
      return;
    }
    for (int t = 0; t < T; ++t)
    {
      (*negator)[t] = draws(i, t, T) ? 0 : 1;
    }
    SetTriangleNegator(i, negator);
  }
}

void CreateFakeMesh::LoadCompiledNegator()
{
  FillNegators([](int i, int t, int T) { return t == T - 1 - 2 * i || t == T - 2 - 2 * i; });
}

void CreateFakeMesh::LoadCompiledNegator2()
{
  FillNegators([](int i, int t, int) { return t >= 6 * i && t <= 6 * i + 5; });
}

void CreateFakeMesh::LoadCompiledNegator3()
{
  FillNegators([](int i, int t, int) { return t == 2 * i || t == 2 * i + 1; });
}
} // namespace kvx
