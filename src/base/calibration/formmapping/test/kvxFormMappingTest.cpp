#include "kvxFormMapping.h"

#include "kvxCreateWarpingRepresentation.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxMultiResMesh.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTriangleMesh.h"

#include <gtest/gtest.h>

#include <vector>

using kvx::FormMapping;
using kvx::ProjectorCalibrationBase;
using kvx::Vector2;

namespace
{
// The smallest writer: it keeps what the form mapping loads.
class KeepingWriter : public kvx::CreateWarpingRepresentation
{
public:
  static KeepingWriter *New() { return new KeepingWriter; }
  int Update() override { return 0; }
};

// A projector of input range (x0, 0) .. (x0 + 99, 99) whose 2 x 2 mesh lies
// on the screen from (sx0, -10) to (sx1, 10).
kvx::SmartPointer<ProjectorCalibrationBase> Projector(float x0, float sx0, float sx1)
{
  auto p = kvx::MakeNew<ProjectorCalibrationBase>();
  p->SetInputSpaceRange(kvx::Rectangle(x0, 0, x0 + 99, 99));
  auto mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  EXPECT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, x0, 0);
  mesh->AddPoint(1, x0 + 99, 0);
  mesh->AddPoint(2, x0, 99);
  mesh->AddPoint(3, x0 + 99, 99);
  mesh->FillInTriangles();
  p->SetInputSpaceMesh(mesh);
  auto screen = kvx::MakeNew<kvx::DataArray<Vector2>>();
  screen->SetNumElements(4);
  EXPECT_EQ(screen->Allocate(), 0);
  screen->GetDataPointer()[0] = Vector2(sx0, -10);
  screen->GetDataPointer()[1] = Vector2(sx1, -10);
  screen->GetDataPointer()[2] = Vector2(sx0, 10);
  screen->GetDataPointer()[3] = Vector2(sx1, 10);
  p->SetProcessedCorrespondences(screen);
  return p;
}

struct Mapping
{
  kvx::SmartPointer<kvx::ScreenRegion> region = kvx::MakeNew<kvx::ScreenRegion>();
  kvx::SmartPointer<kvx::ScreenToTextureSpace> sampling =
      kvx::SmartPointer<kvx::ScreenToTextureSpace>::Take(kvx::ScreenToTextureSpace::New());
  kvx::SmartPointer<KeepingWriter> writer =
      kvx::SmartPointer<KeepingWriter>::Take(KeepingWriter::New());
  kvx::SmartPointer<FormMapping> mapping = kvx::MakeNew<FormMapping>();
  std::vector<kvx::SmartPointer<ProjectorCalibrationBase>> projectors{Projector(0, -10, 1),
                                                                      Projector(100, -1, 10)};

  explicit Mapping(int samples)
  {
    region->SetScreenType(kvx::ScreenRegion::Flat);
    region->SetScreenSpaceRec(kvx::Rectangle(-10, -10, 10, 10));
    sampling->SetNumxMeshPoint(samples);
    sampling->SetNumyMeshPoint(samples);
    mapping->SetScreenToTextureSpace(sampling);
    ProjectorCalibrationBase *all[] = {projectors[0], projectors[1]};
    mapping->SetAllProjectorCalibration(2, all);
    mapping->SetRepresentationCreator(writer);
    mapping->SetScreenRegion(region);
    mapping->ClassInitialize();
  }
};
} // namespace

TEST(FormMapping, DeadZoneShrinksEachShareOnItsNeighboursSides)
{
  struct
  {
    int projector;
    int overlapX;
    int z;
    float x0, x1, W;
  } const cases[] = {
      {0, 256, 10, 0, 1014, 1792},
      {1, 256, 10, 778, 1792, 1792},
      {0, 0, 10, 0, 2038, 2048},
      {1, 0, 10, 10, 2048, 2048},
      {2, 256, 10, 0, 1014, 1792}, // a second layer's projector sits
                                   // where projector 0 does
      {3, 0, 10, 10, 2048, 2048},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.projector);
    SCOPED_TRACE(c.overlapX);
    kvx::Rectangle range;
    float W = 0;
    float H = 0;
    ASSERT_TRUE(FormMapping::FindEdgeBlendInputRange(c.projector, 2, 1, false, 1024, 768,
                                                     c.overlapX, 0, c.z, range, W, H));
    EXPECT_EQ(W, c.W);
    EXPECT_EQ(H, 768);
    EXPECT_FLOAT_EQ(range.GetMinX() * W, c.x0);
    EXPECT_FLOAT_EQ(range.GetMaxX() * W, c.x1);
    EXPECT_FLOAT_EQ(range.GetMinY(), 0);
    EXPECT_FLOAT_EQ(range.GetMaxY(), 1);
  }
  // Column-major: projector 1 of a 1 x 2 column is the lower one.
  kvx::Rectangle range;
  float W = 0;
  float H = 0;
  ASSERT_TRUE(
      FormMapping::FindEdgeBlendInputRange(1, 1, 2, true, 1024, 768, 0, 100, 0, range, W, H));
  EXPECT_EQ(H, 1436);
  EXPECT_FLOAT_EQ(range.GetMinY() * H, 668);
  EXPECT_FLOAT_EQ(range.GetMaxX(), 1);
  // Nothing to set without overlaps and dead zone.
  EXPECT_FALSE(
      FormMapping::FindEdgeBlendInputRange(0, 2, 1, false, 1024, 768, 0, 0, 0, range, W, H));
}

TEST(FormMapping, RotationTurnsTextureCoordinates)
{
  auto mesher = kvx::MakeNew<kvx::MultiResMesh>();
  auto mesh = kvx::SmartPointer<kvx::TriangleMesh>::Take(kvx::TriangleMesh::New());
  mesh->SetNumPoints(1);
  mesh->SetNumTriangles(0);
  ASSERT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, 0.25f, 0.1f);
  mesher->SetOutputTriangleMesh(mesh);
  FormMapping::Rotate90Degrees(mesher);
  EXPECT_FLOAT_EQ(mesh->GetPoint(0).Getx(), 0.9f);
  EXPECT_FLOAT_EQ(mesh->GetPoint(0).Gety(), 0.25f);
}

TEST(FormMapping, WriterGetsTheMeshAndOneAlphaPerVertexAndProjector)
{
  kvx::testing::ScopedSettings settings("");
  Mapping m(11);
  ASSERT_EQ(m.mapping->Update(), 0);
  kvx::TriangleMesh const *mesh = m.writer->GetTextureMapTriMesh();
  ASSERT_NE(mesh, nullptr);
  ASSERT_GT(mesh->GetNumTriangles(), 0);
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    EXPECT_GE(mesh->GetPoint(i).Getx(), -1e-5f);
    EXPECT_LE(mesh->GetPoint(i).Getx(), 1 + 1e-5f);
  }
  EXPECT_EQ(m.writer->GetNumInputTriangleMesh(), 2);
  EXPECT_EQ(m.writer->GetScreenRegion(), m.region.Get());
  for (int p = 0; p < 2; ++p)
  {
    SCOPED_TRACE(p);
    ASSERT_NE(m.writer->GetTriangleMeshAlphas(p), nullptr);
    EXPECT_EQ(int(m.writer->GetTriangleMeshAlphas(p)->GetNumElements()), mesh->GetNumPoints());
    ASSERT_NE(m.writer->GetInputSpaceCorrespondences(p), nullptr);
    EXPECT_EQ(int(m.writer->GetInputSpaceCorrespondences(p)->GetNumElements()),
              mesh->GetNumPoints());
    EXPECT_NE(m.writer->GetTriangleNegator(p), nullptr);
    EXPECT_EQ(m.writer->GetProjectorCalibrationData(p), m.projectors[size_t(p)].Get());
  }
  // The sampling was handed over: the next run samples anew.
  EXPECT_FALSE(m.sampling->IsUpdated());
}

TEST(FormMapping, AskedForTheIntensityFactorsOfEveryProjector)
{
  kvx::testing::ScopedSettings settings("");
  Mapping m(11);
  ProjectorCalibrationBase *all[] = {m.projectors[0], m.projectors[1]};
  // Not measured: each projector's factors stay at 1, which it reports.
  auto measured = kvx::MakeNew<kvx::MeasureIntensityVariations>();
  measured->SetAllProjectorCalibration(2, all);
  m.mapping->SetSpatialIntensityVariations(measured.Get());
  EXPECT_EQ(m.mapping->GetSpatialIntensityVariations(), measured.Get());
  kvx::testing::LogCapture log;
  ASSERT_EQ(m.mapping->Update(), 0);
  EXPECT_EQ(log.CountContaining("No picture or bright region of projector 0"), 1);
  EXPECT_EQ(log.CountContaining("No picture or bright region of projector 1"), 1);
  for (int p = 0; p < 2; ++p)
  {
    EXPECT_NE(m.writer->GetTriangleMeshAlphas(p), nullptr);
  }
}

TEST(FormMapping, ComputedOrTakenOverScreenToInputCorrespondences)
{
  kvx::testing::ScopedSettings settings("");
  // Every projector holds them: they are taken over and cleared.
  {
    Mapping m(3);
    for (auto &p : m.projectors)
    {
      auto points = kvx::MakeNew<kvx::DataArray<Vector2>>();
      points->SetNumElements(9);
      ASSERT_EQ(points->Allocate(), 0);
      for (int j = 0; j < 9; ++j)
      {
        points->GetDataPointer()[j] = Vector2(float(p->GetInputSpaceRange().GetMinX()) + 10, 50);
      }
      p->SetScreenToInputSpaceCorrespondences(points);
    }
    ASSERT_EQ(m.mapping->Update(), 0);
    for (auto &p : m.projectors)
    {
      EXPECT_EQ(p->GetScreenToInputSpaceCorrespondences(), nullptr);
    }
  }
  // Only the first holds them: all are computed and the first keeps its own.
  {
    Mapping m(3);
    auto points = kvx::MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(9);
    ASSERT_EQ(points->Allocate(), 0);
    m.projectors[0]->SetScreenToInputSpaceCorrespondences(points);
    kvx::testing::LogCapture log;
    ASSERT_EQ(m.mapping->Update(), 0);
    EXPECT_TRUE(log.Contains("all are computed"));
    EXPECT_EQ(m.projectors[0]->GetScreenToInputSpaceCorrespondences(), points.Get());
    EXPECT_NE(m.writer->GetTextureMapTriMesh(), nullptr);
  }
}

TEST(FormMapping, FailingMesherLeavesTheWriterAlone)
{
  kvx::testing::ScopedSettings settings("");
  // One sample is no mesh.
  Mapping m(1);
  int const before = m.writer->GetNumInputTriangleMesh();
  int const e = m.mapping->Update();
  EXPECT_NE(e, 0);
  EXPECT_EQ(m.writer->GetTextureMapTriMesh(), nullptr);
  EXPECT_EQ(m.writer->GetNumInputTriangleMesh(), before);
}

TEST(FormMapping, DeadZoneWithoutTheWallLayoutIsAnError)
{
  kvx::testing::ScopedSettings settings("EdgeBlendDeadZone = 10\n");
  Mapping m(11);
  m.writer->SetDisplaySignalResolutionAndOverlap(1024, 768, 256, 0);
  int const e = m.mapping->Update();
  EXPECT_EQ(e & 0x7FFF, 149);
  EXPECT_EQ(m.writer->GetTextureMapTriMesh(), nullptr);
}
