// The diagnostics of the connectivity filter: colours, pictures, chain lines.
#include "kvxCreateSpatialConnectivityFromGeometry.h"

#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using kvx::CreateSpatialConnectivityFromGeometry;
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;
using Image = CreateSpatialConnectivityFromGeometry::DebugImage;

namespace
{
class Diagnostics : public CreateSpatialConnectivityFromGeometry
{
public:
  kvxNewMacro(Diagnostics);
  using CreateSpatialConnectivityFromGeometry::DebugLogConnectivityEdgeChains;
  using CreateSpatialConnectivityFromGeometry::DrawDirection;
  using CreateSpatialConnectivityFromGeometry::NeighborProjectorInputSpaceToSourceAxisAlignedSpace;
  using CreateSpatialConnectivityFromGeometry::VisualizeNeighbors;
  using CreateSpatialConnectivityFromGeometry::VisualizeProjectorDescriptors;
  std::vector<ProjectorDescriptor> &Descriptors() { return m_Descriptors; }
};

class Connectivity : public kvx::SpatialConnectivity
{
public:
  static Connectivity *New() { return new Connectivity; }
  using kvx::SpatialConnectivity::AddCameraSpaceNeighbor;
  using kvx::SpatialConnectivity::AddProjectorInputSpaceNeighbor;
  using kvx::SpatialConnectivity::Reset;
};

// Projector i a 20 x 10 box at x = 30 i, seen by camera 0 one to one.
CreateSpatialConnectivityFromGeometry::ProjectorDescriptor Box(int i)
{
  CreateSpatialConnectivityFromGeometry::ProjectorDescriptor d;
  float const x = 30.0f * float(i);
  d.Corners = kvx::OrderedQuadrilateral(Vector2(x, 0), Vector2(x + 20, 0), Vector2(x, 10),
                                        Vector2(x + 20, 10));
  d.Center = Vector2(x + 10, 5);
  d.CameraCorners = {d.Corners};
  d.CameraCenters = {d.Center};
  return d;
}

std::vector<int> Colour(Image const *p, int x, int y)
{
  unsigned char const *c = p->GetPixel(x, y);
  return {c[2], c[1], c[0]};
}

std::vector<int> const White{255, 255, 255};
} // namespace

TEST(ConnectivityDiagnostics, ColoursRepeatEveryEight)
{
  struct Case
  {
    int Index, R, G, B;
  } const cases[] = {{0, 255, 0, 0},     {9, 0, 255, 0},   {7, 51, 178, 102},
                     {6, 255, 255, 255}, {3, 255, 0, 255}, {13, 0, 255, 255}};
  for (Case const &c : cases)
  {
    unsigned char r = 1, g = 1, b = 1;
    CreateSpatialConnectivityFromGeometry::Colorize(c.Index, r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{c.R, c.G, c.B})) << c.Index;
  }
}

TEST(ConnectivityDiagnostics, RecordsWithoutNeighbourGrowWhiteSquaresAroundTheCentre)
{
  kvx::testing::ScratchInstallation install;
  auto d = MakeNew<Diagnostics>();
  d->Descriptors() = {Box(0), Box(1)};
  auto c = SmartPointer<Connectivity>::Take(Connectivity::New());
  ASSERT_EQ(c->Reset(1, 2, 1), 0);
  int same = 0;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, -1, false, kvx::DIRECTION_MINUS_X, same), 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, -1, false, kvx::DIRECTION_PLUS_Y, same), 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  auto image = kvx::testing::MakePicture<Image>(60, 30);
  CreateSpatialConnectivityFromGeometry::DebugImageContext context;
  context.OffsetX = 5.4;
  context.OffsetY = 10.9;
  d->VisualizeNeighbors(image.Get(), context, c.Get(), 0, "t");
  // The centre (10, 5) lands on (15, 15): truncated, not rounded.
  EXPECT_EQ(Colour(image, 15 - 3, 15 - 2), White);
  EXPECT_EQ(Colour(image, 15 + 3, 15 + 3), White);
  EXPECT_EQ(Colour(image, 15 - 6, 15), White);
  EXPECT_EQ(Colour(image, 15 + 6, 15 - 6), White);
  EXPECT_NE(Colour(image, 15 + 4, 15 + 4), White);
  EXPECT_NE(Colour(image, 15 - 7, 15), White);
  // The neighbour on +x in the colour of its direction's slot, with the line
  // between the centres; the projector itself last in Colorize(0).
  unsigned char r = 0, g = 0, b = 0;
  CreateSpatialConnectivityFromGeometry::Colorize(
      kvx::SpatialConnectivity::MapDirectionToLocalRectilinearNeighborIndex(kvx::DIRECTION_PLUS_X),
      r, g, b);
  EXPECT_EQ(Colour(image, 5 + 30 + 20, 10 + 5), (std::vector<int>{r, g, b}));
  EXPECT_EQ(Colour(image, 30, 15), (std::vector<int>{r, g, b}));
  EXPECT_EQ(Colour(image, 5, 15), (std::vector<int>{255, 0, 0}));
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  EXPECT_TRUE(
      std::filesystem::exists(temp + "vix-connectivity-tprojectorInputSpaceNeighborsOf0.tif"));

  // Per camera: relations drawn between camera centres.
  d->VisualizeNeighbors(c.Get(), kvx::DIRECTION_PLUS_X, "-s");
  EXPECT_TRUE(std::filesystem::exists(temp + "neighbors-cam0-dir1-s.tif"));
}

TEST(ConnectivityDiagnostics, DescriptorsAndDirectionsArePictured)
{
  kvx::testing::ScratchInstallation install;
  auto d = MakeNew<Diagnostics>();
  d->Descriptors() = {Box(0), Box(1)};
  auto image = kvx::testing::MakePicture<Image>(80, 20);
  CreateSpatialConnectivityFromGeometry::DebugImageContext context;
  context.OffsetX = 5;
  context.OffsetY = 5;
  d->VisualizeProjectorDescriptors(image.Get(), context, 0);
  // Projector 1 in green, its corner 1 at (50, 0).
  EXPECT_EQ(Colour(image, 55, 5), (std::vector<int>{0, 255, 0}));
  EXPECT_TRUE(
      std::filesystem::exists(std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) +
                              "viz-connectivity-CameraSpace0.tif"));
  CreateSpatialConnectivityFromGeometry::CardinalDirectionStruct down;
  down.Direction = kvx::DIRECTION_PLUS_Y;
  down.DirectionVector = Vector2(0, 1);
  down.Angle = 0.5;
  image->Zero();
  d->DrawDirection(image.Get(), context, down, Vector2(0, 0), 20.0);
  // Half the length at half the angle, in Colorize(4).
  EXPECT_EQ(Colour(image, 5, 15), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ(Colour(image, 5, 16), (std::vector<int>{0, 0, 0}));
}

TEST(ConnectivityDiagnostics, EdgeChainsAreLoggedAndAMissingCameraKeepsThePoint)
{
  kvx::testing::LogCapture log;
  auto d = MakeNew<Diagnostics>();
  auto c = SmartPointer<Connectivity>::Take(Connectivity::New());
  ASSERT_EQ(c->Reset(1, 3, 1), 0);
  int same = 0;
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 0, 1, true, kvx::DIRECTION_PLUS_X, same), 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 1, 2, true, kvx::DIRECTION_PLUS_X, same), 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 1, 0, true, kvx::DIRECTION_MINUS_X, same), 0);
  ASSERT_EQ(c->AddProjectorInputSpaceNeighbor(0, 2, 1, true, kvx::DIRECTION_MINUS_X, same), 0);
  d->DebugLogConnectivityEdgeChains(c.Get(), kvx::DIRECTION_MINUS_X, kvx::DIRECTION_PLUS_X);
  EXPECT_TRUE(log.Contains("      0 ->    1 ->    2 -> ")) << log.Text();
  EXPECT_FALSE(log.Contains("[LOOP]"));

  Vector2 const p = d->NeighborProjectorInputSpaceToSourceAxisAlignedSpace(1, 0, Vector2(3, 4));
  EXPECT_EQ(p.Getx(), 3.0f);
  EXPECT_EQ(p.Gety(), 4.0f);
  EXPECT_TRUE(log.Contains("Could not find a camera which sees both projectors 0 and 1"));
}
