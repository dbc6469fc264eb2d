#include "kvxCreateWarpingRepresentation.h"
#include "kvxCreateTestDisplayWarping.h"
#include "kvxFrustumTransform.h"
#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxTestDisplayData.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using kvx::testing::Filled;
using kvx::testing::FillInputs;
using kvx::testing::UnitSquareMesh;

namespace
{
// Opens the writers' protected operations to the tests.
class Probe : public kvx::CreateWarpingRepresentation
{
public:
  kvxTypeMacro(Probe, kvx::CreateWarpingRepresentation);
  kvxNewMacro(Probe);
  int Update() override { return 0; }
  int GetLocalOutputFileNameBase(char *const name) override
  {
    std::strcpy(name, m_Base.c_str());
    return m_Base.empty() ? 1 : 0;
  }
  using kvx::CreateWarpingRepresentation::CreateTriangleMesh;
  using kvx::CreateWarpingRepresentation::FillFrustumTransform;
  using kvx::CreateWarpingRepresentation::FindBoundingBox;
  using kvx::CreateWarpingRepresentation::FindNumElements;
  using kvx::CreateWarpingRepresentation::FindNumElementsForClusters;
  using kvx::CreateWarpingRepresentation::FindNumElementsForOneMesh;
  using kvx::CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  using kvx::CreateWarpingRepresentation::UpdateVerticiesInPlaceWithNewAssignments;
  std::string m_Base;

protected:
  Probe() = default;
};

TEST(CreateWarpingRepresentation, PointsAreNumberedInOrderOfFirstUse)
{
  // Points 0..5; triangle 1 is left out, point 5 only it uses.
  auto mesh = kvx::testing::MakeTriangleMesh({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}},
                                             {3, 1, 2, 4, 5, 1, 1, 4, 0});
  auto writer = kvx::MakeNew<Probe>();
  writer->SetNumInputTriangleMesh(2);
  writer->Allocate();
  writer->SetTextureMapTriMesh(mesh);
  auto negator = Filled<unsigned char>(3, 0);
  (*negator)[1] = 1;
  writer->SetTriangleNegator(0, negator);
  int used = -1, triangles = -1;
  std::vector<int> const numbers =
      writer->FindNewAssignmentsOfPointsUsedByTriangles(0, used, triangles);
  EXPECT_EQ(numbers, (std::vector<int>{4, 1, 2, 0, 3, -1}));
  EXPECT_EQ(used, 5);
  EXPECT_EQ(triangles, 2);
  int corner[3] = {1, 4, 0};
  Probe::UpdateVerticiesInPlaceWithNewAssignments(corner, numbers.data());
  EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}), (std::vector<int>{1, 3, 4}));

  // An empty negator, or none, uses nothing.
  writer->SetTriangleNegator(1, Filled<unsigned char>(0, 0));
  EXPECT_EQ(writer->FindNewAssignmentsOfPointsUsedByTriangles(1, used, triangles),
            std::vector<int>(6, -1));
  EXPECT_EQ(used, 0);
  EXPECT_EQ(triangles, 0);
}

TEST(CreateWarpingRepresentation, MergeKeepsThePointsOfAProjectorThatDrawsNothing)
{
  auto mesh = UnitSquareMesh(3); // 9 points, 8 triangles
  auto writer = kvx::MakeNew<Probe>();
  FillInputs(*writer, mesh, 3);
  writer->SetTriangleNegator(1, Filled<unsigned char>(8, 1));
  (*writer->GetTriangleNegator(2))[0] = 1;
  int points = 0, triangles = 0;
  writer->FindNumElementsForOneMesh(1, points, triangles);
  EXPECT_EQ(points, 9);
  EXPECT_EQ(triangles, 0);
  writer->FindNumElements(points, triangles);
  EXPECT_EQ(points, 27);
  EXPECT_EQ(triangles, 15);

  kvx::TriangleMesh *merged = nullptr;
  kvx::DataArray<float> *alphas = nullptr;
  kvx::DataArray<kvx::Vector2> *tuv = nullptr;
  ASSERT_EQ(writer->CreateTriangleMesh(merged, alphas, tuv, triangles, points), 0);
  auto holdMesh = kvx::SmartPointer<kvx::TriangleMesh>::Take(merged);
  auto holdAlpha = kvx::SmartPointer<kvx::DataArray<float>>::Take(alphas);
  auto holdTuv = kvx::SmartPointer<kvx::DataArray<kvx::Vector2>>::Take(tuv);
  ASSERT_EQ(merged->GetNumPoints(), 27);
  ASSERT_EQ(merged->GetNumTriangles(), 15);
  EXPECT_EQ(merged->GetReferenceCount(), 1);
  // Point 9 + 4 is projector 1's centre point (150, 40), half a pixel up-left.
  EXPECT_EQ(merged->GetPoint(13), kvx::Vector2(149.5f, 39.5f));
  EXPECT_EQ((*tuv)[13], kvx::Vector2(0.5f, 0.5f));
  EXPECT_FLOAT_EQ((*alphas)[13], 0.6f);
  EXPECT_FLOAT_EQ((*alphas)[26], 0.7f);
  // Projector 0's eight triangles, then projector 2's last seven, offset by 18.
  int corner[3];
  merged->GetTriangleVerticiesInArray(7, corner);
  EXPECT_LT(corner[0], 9);
  merged->GetTriangleVerticiesInArray(8, corner);
  int first[3];
  mesh->GetTriangleVerticiesInArray(1, first);
  EXPECT_EQ((std::vector<int>{corner[0], corner[1], corner[2]}),
            (std::vector<int>{first[0] + 18, first[1] + 18, first[2] + 18}));

  std::vector<int> used(9, 0);
  used[1] = used[5] = 1;
  kvx::Vector2 lo, hi;
  writer->FindBoundingBox(lo, hi, used.data());
  EXPECT_EQ(lo, kvx::Vector2(0.5f, 0.0f));
  EXPECT_EQ(hi, kvx::Vector2(1.0f, 0.5f));
}

TEST(CreateWarpingRepresentation, FileNamesAndNumbers)
{
  auto writer = kvx::MakeNew<Probe>();
  char name[kvx::CreateWarpingRepresentation::OutputFileNameSize];
  EXPECT_EQ(writer->GetNumberOfOutputFiles(), 1);
  EXPECT_EQ(writer->PreOutputOfWarpFilesCall(), 0);
  EXPECT_EQ(writer->PostOutputOfWarpFilesCall(), 0);
  EXPECT_EQ(writer->GetOutputFileNumber(1), 1);
  writer->SetMeshGroupNumber(2);
  EXPECT_EQ(writer->GetOutputFileNumber(0), 2);
  EXPECT_EQ(writer->GetOutputFileNumber(1), 5);

  // Without a name of its own the base form fails, yet the numbered form
  // gives its number and 0.
  EXPECT_EQ(writer->GetLocalOutputFileNameBase(name, 0), 1);
  EXPECT_EQ(writer->GetNumberedLocalOutputFileName(name, 7, 0), 0);
  EXPECT_STREQ(name, "7");
  writer->m_Base = "/data/warp-reverse";
  EXPECT_EQ(writer->GetRemoteFileName(name, 0), 0);
  EXPECT_STREQ(name, "/data/warp-reverse");
  EXPECT_EQ(writer->GetNumberedLocalOutputFileName(name, 5, 0), 0);
  EXPECT_STREQ(name, "/data/warp-reverse5");
  // A name that would not fit is cut, never written past the buffer.
  writer->m_Base = std::string(300, 'x').substr(0, 259);
  EXPECT_EQ(writer->GetNumberedLocalOutputFileName(name, 123456, 0), 0);
  EXPECT_EQ(std::strlen(name), size_t(kvx::CreateWarpingRepresentation::OutputFileNameSize - 1));
}

TEST(CreateWarpingRepresentation, DuplicatedInputsAreShared)
{
  auto mesh = UnitSquareMesh(3);
  auto main = kvx::MakeNew<Probe>();
  FillInputs(*main, mesh, 2);
  main->SetMeshGroupNumber(1);
  main->SetUseFrustumView(true);
  main->SetDisplaySignalResolutionAndOverlap(1024, 768, 10, 20);
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  auto region = kvx::testing::FlatRegion();
  main->SetDisplay(display);
  main->SetScreenRegion(region);

  auto copy = kvx::MakeNew<Probe>();
  copy->DuplicateInputs(main);
  EXPECT_EQ(copy->GetNumInputTriangleMesh(), 2);
  EXPECT_EQ(copy->GetMeshGroupNumber(), 1);
  EXPECT_TRUE(copy->GetUseFrustumView());
  EXPECT_EQ(copy->GetTextureMapTriMesh(), mesh.Get());
  EXPECT_EQ(copy->GetDisplay(), display.Get());
  EXPECT_EQ(copy->GetScreenRegion(), region.Get());
  EXPECT_EQ(copy->GetTriangleNegator(1), main->GetTriangleNegator(1));
  EXPECT_EQ(copy->GetTriangleMeshAlphas(0), main->GetTriangleMeshAlphas(0));
  EXPECT_EQ(copy->GetInputSpaceCorrespondences(1)->GetReferenceCount(), 2);
  int w, h, ox, oy;
  copy->GetDisplaySignalResolutionAndOverlap(w, h, ox, oy);
  EXPECT_EQ((std::vector<int>{w, h, ox, oy}), (std::vector<int>{1024, 768, 10, 20}));
  EXPECT_EQ(mesh->GetReferenceCount(), 3);
  copy.Reset();
  EXPECT_EQ(mesh->GetReferenceCount(), 2);
  EXPECT_EQ(main->GetInputSpaceCorrespondences(1)->GetReferenceCount(), 1);
}

TEST(CreateWarpingRepresentation, ClusterCountsTakeProjectorsInOrder)
{
  auto mesh = UnitSquareMesh(3);
  auto writer = kvx::MakeNew<Probe>();
  FillInputs(*writer, mesh, 3);
  (*writer->GetTriangleNegator(2))[3] = 1;
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(2);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 2048, 768, across, down);
  display->AddClusterMonitor(2048, 0, 3072, 768, across, down);
  writer->SetDisplay(display);
  ASSERT_EQ(display->GetNumClusterMonitor(), 2u);
  int points[2] = {-1, -1}, triangles[2] = {-1, -1};
  writer->FindNumElementsForClusters(points, triangles);
  EXPECT_EQ((std::vector<int>{points[0], points[1]}), (std::vector<int>{18, 9}));
  EXPECT_EQ((std::vector<int>{triangles[0], triangles[1]}), (std::vector<int>{16, 7}));
}

TEST(CreateWarpingRepresentation, FrustumViewAnglesAreReadForTheSelection)
{
  auto mesh = UnitSquareMesh(5);
  auto writer = kvx::MakeNew<Probe>();
  FillInputs(*writer, mesh, 4);
  writer->SetScreenRegion(kvx::testing::FlatRegion());
  // Projector p draws only the p-th column of cells.
  for (int p = 0; p < 4; ++p)
  {
    auto negator = writer->GetTriangleNegator(p);
    for (int t = 0; t < mesh->GetNumTriangles(); ++t)
    {
      (*negator)[t] = static_cast<unsigned char>((t / 2) % 4 != p);
    }
  }
  double const ten = 10.0 * 0.017453292519943295;
  {
    kvx::testing::ScopedSettings settings("FrustumViewAngleB1000 = 10\n");
    auto out = kvx::MakeNew<kvx::FrustumTransform>();
    ASSERT_EQ(writer->FillFrustumTransform(1, 2, out), 0);
    ASSERT_NE(out->GetFrustumView(), nullptr);
    // Its own angle: towards the second column, left of the centre.
    double const b = out->GetFrustumView()->GetViewAngleB();
    EXPECT_LT(b, 0.0);
    EXPECT_GT(std::fabs(b - ten), 1e-3);
  }
  {
    kvx::testing::ScopedSettings settings("FrustumViewAngleB0100 = 10\nFillFrustumIsSilent = 0\n");
    kvx::testing::LogCapture log;
    auto out = kvx::MakeNew<kvx::FrustumTransform>();
    ASSERT_EQ(writer->FillFrustumTransform(1, 2, out), 0);
    EXPECT_NEAR(out->GetFrustumView()->GetViewAngleB(), ten, 1e-9);
    EXPECT_NEAR(out->GetFrustumView()->GetViewAngleC(), 0.0, 1e-9);
    EXPECT_TRUE(log.Contains("Frustum [1]: "));
  }
  // Without a screen to map onto, the frustum computation's error comes back.
  writer->SetScreenRegion(nullptr);
  auto out = kvx::MakeNew<kvx::FrustumTransform>();
  kvx::testing::LogCapture quiet;
  EXPECT_NE(writer->FillFrustumTransform(1, 2, out), 0);
}

TEST(CreateTestDisplayWarping, FillsTheTestDisplaysMesh)
{
  auto mesh = UnitSquareMesh(3);
  auto writer = kvx::MakeNew<kvx::CreateTestDisplayWarping>();
  FillInputs(*writer, mesh, 2);
  (*writer->GetTriangleNegator(0))[2] = 1;
  ASSERT_EQ(writer->Update(), 0);
  ASSERT_NE(kvx::TestDisplayData::m_CalibrationMesh, nullptr);
  EXPECT_EQ(kvx::TestDisplayData::m_CalibrationMesh->GetNumPoints(), 18);
  EXPECT_EQ(kvx::TestDisplayData::m_CalibrationMesh->GetNumTriangles(), 15);
  EXPECT_EQ(kvx::TestDisplayData::m_Alpha->GetNumElements(), 18u);
  EXPECT_EQ(kvx::TestDisplayData::m_Tuv->GetNumElements(), 18u);
  EXPECT_EQ(kvx::TestDisplayData::m_CalibrationMesh->GetReferenceCount(), 1);
  // A second run replaces the mesh.
  writer->SetTriangleNegator(1, Filled<unsigned char>(8, 1));
  ASSERT_EQ(writer->Update(), 0);
  EXPECT_EQ(kvx::TestDisplayData::m_CalibrationMesh->GetNumTriangles(), 7);
  kvx::TestDisplayData::UninitializeMesh();
}
} // namespace
