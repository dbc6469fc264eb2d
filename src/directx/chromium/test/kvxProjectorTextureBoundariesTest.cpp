#include "kvxProjectorTextureBoundaries.h"

#include "kvxCreateWarpingRepresentation.h"
#include "kvxDataArray.h"
#include "kvxProjectorCalibrationData.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTestTriangleMesh.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace
{
class InputsOnly : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(InputsOnly, CreateWarpingRepresentation);
  kvxNewMacro(InputsOnly);
  int Update() override { return 0; }
};

// One projector whose covered texture area is the quadrilateral `area`
// (top-left, top-right, bottom-left, bottom-right) and whose pixels are the
// texture coordinates times 1000.
SmartPointer<InputsOnly> OneProjector(std::vector<Vector2> const &area,
                                      Rectangle const &inputRange = Rectangle(-9, -9, -8, -8))
{
  auto writer = MakeNew<InputsOnly>();
  auto mesh = testing::MakeTriangleMesh(area, {0, 1, 2, 1, 3, 2});
  writer->SetTextureMapTriMesh(mesh.Get());
  writer->SetNumInputTriangleMesh(1);
  writer->Allocate();
  auto input = MakeNew<DataArray<Vector2>>();
  input->SetNumElements(4);
  input->Allocate();
  for (int i = 0; i < 4; ++i)
  {
    (*input)[i] = Vector2(area[i].Getx() * 1000, area[i].Gety() * 1000);
  }
  writer->SetInputSpaceCorrespondences(0, input.Get());
  auto negator = MakeNew<DataArray<unsigned char>>();
  negator->SetNumElements(2);
  negator->Allocate();
  negator->Zero();
  writer->SetTriangleNegator(0, negator.Get());
  auto data = MakeNew<ProjectorCalibrationData>();
  data->SetInputSpaceRange(inputRange);
  writer->SetProjectorCalibrationData(0, data.Get());
  return writer;
}

void ExpectCorner(OrderedQuadrilateral const &q, int k, float u, float v)
{
  EXPECT_NEAR(q.GetPoint(k).Getx(), u, 0.011) << "corner " << k;
  EXPECT_NEAR(q.GetPoint(k).Gety(), v, 0.011) << "corner " << k;
}

TEST(ProjectorTextureBoundaries, AreaInsideTheTextureTakesTheNearestCoveredPoints)
{
  auto writer = OneProjector({{0.2f, 0.3f}, {0.8f, 0.3f}, {0.2f, 0.7f}, {0.8f, 0.7f}});
  ProjectorTextureBoundaries bounds(writer.Get());
  auto const coverage = bounds.BuildCoverage(0);
  EXPECT_EQ(coverage.N, 101);
  EXPECT_EQ(ProjectorTextureBoundaries::GetEdgesIntersected(coverage),
            std::vector<bool>({false, false, false, false}));
  OrderedQuadrilateral q;
  bounds.CalculateProjectorBoundaryInTexture(0, q);
  ExpectCorner(q, 0, 0.2f, 0.3f);
  ExpectCorner(q, 1, 0.8f, 0.3f);
  ExpectCorner(q, 2, 0.2f, 0.7f);
  ExpectCorner(q, 3, 0.8f, 0.7f);
}

TEST(ProjectorTextureBoundaries, LeftAndRightFlagsWalkThePairLinesToTheSideColumns)
{
  // A slanted band across the whole width: the corner search stops short of
  // the right edge at the top and the left edge at the bottom.
  auto writer = OneProjector({{0.0f, 0.3f}, {1.0f, 0.5f}, {0.0f, 0.6f}, {1.0f, 0.8f}});
  ProjectorTextureBoundaries bounds(writer.Get());
  auto const coverage = bounds.BuildCoverage(0);
  EXPECT_EQ(ProjectorTextureBoundaries::GetEdgesIntersected(coverage),
            std::vector<bool>({false, false, true, true}));
  int row = 0, column = 0;
  ProjectorTextureBoundaries::FindCorner(coverage, 0, 100, 1, 1, -1, row, column);
  // The search alone stops on the band's upper edge, far from the right edge.
  EXPECT_NEAR(row, 42, 1);
  EXPECT_LT(column, 70);
  OrderedQuadrilateral q;
  bounds.CalculateProjectorBoundaryInTexture(0, q);
  ExpectCorner(q, 0, 0.0f, 0.3f);
  ExpectCorner(q, 1, 1.0f, 0.5f);
  ExpectCorner(q, 2, 0.0f, 0.6f);
  ExpectCorner(q, 3, 1.0f, 0.8f);
}

TEST(ProjectorTextureBoundaries, OneFlagKeepsTheCornerSearch)
{
  auto writer = OneProjector({{0.0f, 0.3f}, {0.5f, 0.4f}, {0.0f, 0.6f}, {0.5f, 0.7f}});
  ProjectorTextureBoundaries bounds(writer.Get());
  auto const coverage = bounds.BuildCoverage(0);
  EXPECT_EQ(ProjectorTextureBoundaries::GetEdgesIntersected(coverage),
            std::vector<bool>({false, false, true, false}));
  OrderedQuadrilateral q;
  bounds.CalculateProjectorBoundaryInTexture(0, q);
  int const starts[4][4] = {{0, 0, 1, 1}, {0, 100, 1, -1}, {100, 0, -1, 1}, {100, 100, -1, -1}};
  for (int k = 0; k < 4; ++k)
  {
    int row = 0, column = 0;
    ProjectorTextureBoundaries::FindCorner(coverage, starts[k][0], starts[k][1], 1, starts[k][2],
                                           starts[k][3], row, column);
    EXPECT_FLOAT_EQ(q.GetPoint(k).Getx(), column / 100.0f);
    EXPECT_FLOAT_EQ(q.GetPoint(k).Gety(), row / 100.0f);
  }
}

TEST(ProjectorTextureBoundaries, ForwardCornersInsideTheMeshReplaceTheSearchedOnes)
{
  // Input area (300, 400)-(700, 900): its bottom corners lie outside the mesh.
  auto writer = OneProjector({{0.2f, 0.3f}, {0.8f, 0.3f}, {0.2f, 0.7f}, {0.8f, 0.7f}},
                             Rectangle(300, 400, 700, 900));
  ProjectorTextureBoundaries bounds(writer.Get());
  OrderedQuadrilateral q;
  EXPECT_EQ(bounds.GetProjectorBoundariesInTextureSpace(1, &q), 0);
  ExpectCorner(q, 0, 0.3f, 0.4f);
  ExpectCorner(q, 1, 0.7f, 0.4f);
  ExpectCorner(q, 2, 0.2f, 0.7f);
  ExpectCorner(q, 3, 0.8f, 0.7f);

  OrderedQuadrilateral projector;
  testing::LogCapture log;
  bounds.GetProjectorSpaceTextureBoundary(0, q, projector);
  EXPECT_NEAR(projector.GetPoint(0).Getx(), 300, 0.5);
  EXPECT_NEAR(projector.GetPoint(3).Gety(), 700, 12);
  EXPECT_FALSE(log.Contains("UNINT"));
  Vector2 xy;
  bounds.GetProjectorSpaceTexturePoint(0, Vector2(0.9f, 0.9f), xy);
  EXPECT_FALSE(xy.IsInitialized());
  EXPECT_TRUE(log.Contains("point not initialized"));
}

TEST(ProjectorTextureBoundaries, WalksEndAmongUncoveredPoints)
{
  ProjectorTextureBoundaries::Coverage empty;
  empty.N = 101;
  empty.Samples.assign(101 * 101, Vector2());
  int row = 0, column = 0;
  ProjectorTextureBoundaries::FollowEdgeToCorner(empty, -1, -1, 1, 1, row, column, 0, 50);
  ProjectorTextureBoundaries::FindCorner(empty, 0, 0, 1, 1, 1, row, column);
  EXPECT_EQ(row, -1);
  EXPECT_EQ(column, -1);
}

OrderedQuadrilateral Box(float x0, float y0, float x1, float y1)
{
  return OrderedQuadrilateral(Vector2(x0, y0), Vector2(x1, y0), Vector2(x0, y1), Vector2(x1, y1));
}

TEST(ProjectorTextureBoundaries, TotalResolutionIsTheUnionTimesTheSmallestDensity)
{
  auto writer = OneProjector({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  ProjectorTextureBoundaries bounds(writer.Get());
  OrderedQuadrilateral texture[2] = {Box(0, 0, 0.6f, 1), Box(0.4f, 0, 1, 1)};
  // Densities of just over 1000 and 1500 across (float boxes are not exact).
  OrderedQuadrilateral projector[2] = {Box(0, 0, 600.01f, 1000), Box(0, 0, 900, 1200)};
  int width = 0, height = 0;
  EXPECT_EQ(bounds.GetTotalTextureResolution(2, texture, projector, width, height), 0);
  EXPECT_EQ(width, 1000);
  EXPECT_EQ(height, 1000);

  testing::ScopedSettings settings(
      "ChromiumResolutionAlphaX = 0.5\nChromiumResolutionBetaX = 10\n");
  OrderedQuadrilateral wide = Box(0, 0, 1000.9f, 1000);
  OrderedQuadrilateral unit = Box(0, 0, 1, 1);
  EXPECT_EQ(bounds.GetTotalTextureResolution(1, &unit, &wide, width, height), 0);
  EXPECT_EQ(width, 510);
  EXPECT_EQ(height, 1000);
}

TEST(ProjectorTextureBoundaries, DegenerateTextureBoxesAreLeftOutOfTheDensity)
{
  auto writer = OneProjector({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
  ProjectorTextureBoundaries bounds(writer.Get());
  OrderedQuadrilateral texture[2] = {Box(0.5f, 0, 0.5f, 1), Box(0, 0, 1, 1)};
  OrderedQuadrilateral projector[2] = {Box(0, 0, 10, 10), Box(0, 0, 800, 600)};
  int width = -1, height = -1;
  testing::LogCapture log;
  bounds.GetTotalTextureResolution(2, texture, projector, width, height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_TRUE(log.Contains("left out"));

  bounds.GetTotalTextureResolution(1, texture, projector, width, height);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(height, 0);
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(ProjectorTextureBoundaries, BoundingBoxOfNoQuadrilateralIsUndefined)
{
  Rectangle const none = ProjectorTextureBoundaries::GetBoundingBox(0, nullptr);
  EXPECT_EQ(none.GetMinX(), -43.0f);
  EXPECT_EQ(none.GetMaxY(), -43.0f);
  OrderedQuadrilateral quads[2] = {Box(0, 0, 0.6f, 1), Box(0.4f, 0.2f, 1, 0.5f)};
  Rectangle const both = ProjectorTextureBoundaries::GetBoundingBox(2, quads);
  EXPECT_FLOAT_EQ(both.GetMaxX(), 1.0f);
  EXPECT_FLOAT_EQ(both.GetMaxY(), 1.0f);
}
} // namespace
} // namespace kvx
