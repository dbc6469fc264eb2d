// Inputs of the warp-data writer tests: a texture mesh over the unit square,
// per-projector input positions, negators and alphas, and a flat screen.
#ifndef kvxWarpDataTestInputs_h
#define kvxWarpDataTestInputs_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxDataArray.h"
#include "kvxFlatScreenParameters.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTriangleMesh.h"
#include "kvxVector2.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx
{
namespace testing
{
// n x n points over the unit square, two triangles a cell: 2 (n - 1)^2.
inline SmartPointer<TriangleMesh> UnitSquareMesh(int n)
{
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(n * n);
  mesh->SetNumTriangles(2 * (n - 1) * (n - 1));
  EXPECT_EQ(mesh->Allocate(), 0);
  for (int j = 0; j < n; ++j)
  {
    for (int i = 0; i < n; ++i)
    {
      mesh->AddPoint(j * n + i, float(i) / float(n - 1), float(j) / float(n - 1));
    }
  }
  int t = 0;
  for (int j = 0; j + 1 < n; ++j)
  {
    for (int i = 0; i + 1 < n; ++i)
    {
      int const k = j * n + i;
      mesh->AddTriangle(t++, k, k + 1, k + n + 1);
      mesh->AddTriangle(t++, k, k + n + 1, k + n);
    }
  }
  return mesh;
}

template <class T> SmartPointer<DataArray<T>> Filled(int n, T const &value)
{
  auto a = MakeNew<DataArray<T>>();
  a->SetNumElements(static_cast<unsigned>(n));
  EXPECT_EQ(a->Allocate(), 0);
  a->Fill(value);
  return a;
}

// A flat screen 4 wide and 2 high at depth 1 (texture (0, 0) to (1, 1)).
inline SmartPointer<ScreenRegion> FlatRegion()
{
  auto region = MakeNew<ScreenRegion>();
  region->SetScreenType(ScreenRegion::Flat);
  region->SetScreenSpaceRec(Rectangle(0, 0, 1, 1));
  FlatScreenParameters flat;
  flat.SetWidth(4);
  flat.SetHeight(2);
  flat.SetZ(1);
  region->SetFlatScreen(flat);
  return region;
}

// Fills `writer` with `projectors` copies of the mesh: projector p's input
// position of texture point (u, v) is (offset + p * step + u * width,
// v * height), every alpha 0.5 + 0.1 p, every triangle drawn.
inline void FillInputs(CreateWarpingRepresentation &writer, TriangleMesh *mesh, int projectors,
                       float width = 100.0f, float height = 80.0f, float step = 100.0f)
{
  writer.SetNumInputTriangleMesh(projectors);
  writer.Allocate();
  writer.SetTextureMapTriMesh(mesh);
  int const P = mesh->GetNumPoints();
  for (int p = 0; p < projectors; ++p)
  {
    auto xy = Filled<Vector2>(P, Vector2());
    for (int j = 0; j < P; ++j)
    {
      Vector2 const &t = mesh->GetPoint(j);
      (*xy)[j] = Vector2(float(p) * step + t.Getx() * width, t.Gety() * height);
    }
    writer.SetInputSpaceCorrespondences(p, xy.Get());
    writer.SetTriangleNegator(p, Filled<unsigned char>(mesh->GetNumTriangles(), 0).Get());
    writer.SetTriangleMeshAlphas(p, Filled<float>(P, 0.5f + 0.1f * float(p)).Get());
  }
}
// Projector p lights monitor p (1024 x 768, side by side) and covers the
// screen strip 0.4 p .. 0.4 p + 0.6 across, 0.1 .. 0.9 down.
inline SmartPointer<ProjectorCalibrationData> StripCalibration(int p)
{
  auto mesh = MakeNew<RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(3);
  mesh->SetNumy(3);
  mesh->SetNumPoints(9);
  mesh->SetNumTriangles(8);
  EXPECT_EQ(mesh->Allocate(), 0);
  auto screen = testing::Filled<Vector2>(9, Vector2());
  for (int j = 0; j < 3; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      mesh->AddPoint(j * 3 + i, 1024.0f * float(p) + 512.0f * float(i), 384.0f * float(j));
      (*screen)[j * 3 + i] = Vector2(0.4f * float(p) + 0.3f * float(i), 0.1f + 0.4f * float(j));
    }
  }
  mesh->FillInTriangles();
  auto data = MakeNew<ProjectorCalibrationData>();
  data->SetProjectorNum(p);
  data->SetInputSpaceMesh(mesh);
  data->AllocateCameraSpaceCorrespondences(1);
  data->SetCameraSpaceCorrespondences(0, screen);
  return data;
}

} // namespace testing
} // namespace kvx

#endif
