#include "kvxCreateDrawMesh.h"

#include "kvxImageTestSupport.h"
#include "kvxMemoryDisplay.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <filesystem>

using kvx::CreateDrawMesh;

namespace
{
kvx::SmartPointer<kvx::Data2D<unsigned char, 3>> Picture(int w, int h)
{
  auto picture = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  picture->SetWidth(w);
  picture->SetHeight(h);
  EXPECT_EQ(picture->Allocate(), 0);
  picture->Zero();
  return picture;
}

TEST(CreateDrawMesh, ProjectorColoursCycleThroughTheChannels)
{
  // Monitor 3 of four is drawn in channel 0 again.
  struct Case
  {
    int Projector;
    unsigned char Expected[3];
  } const cases[] = {{0, {255, 0, 0}}, {1, {0, 255, 0}}, {2, {0, 0, 255}}, {3, {255, 0, 0}}};
  for (auto const &c : cases)
  {
    unsigned char colour[3];
    CreateDrawMesh::GetProjectorColour(c.Projector, colour);
    for (int k = 0; k < 3; ++k)
    {
      EXPECT_EQ(colour[k], c.Expected[k]) << c.Projector << " channel " << k;
    }
  }
}

TEST(CreateDrawMesh, EdgesAreShadedByTheirEndWeightsAndClampedToThePicture)
{
  auto picture = Picture(8, 4);
  unsigned char const green[3] = {0, 255, 0};
  CreateDrawMesh::DrawEdge(picture.Get(), green, 0, 1, 0.0f, 4, 1, 1.0f);
  EXPECT_EQ(picture->GetPixel(0, 1)[1], 0);
  EXPECT_EQ(picture->GetPixel(2, 1)[1], 128); // floor(255 x 0.5 + 0.5)
  EXPECT_EQ(picture->GetPixel(4, 1)[1], 255);
  EXPECT_EQ(picture->GetPixel(4, 1)[0], 0);
  // Ends far outside land on the border; a single point is drawn too.
  CreateDrawMesh::DrawEdge(picture.Get(), green, -2000000000, 3, 1.0f, 2000000000, 3, 1.0f);
  EXPECT_EQ(picture->GetPixel(0, 3)[1], 255);
  EXPECT_EQ(picture->GetPixel(7, 3)[1], 255);
  EXPECT_EQ(picture->GetPixel(3, 3)[1], 255);
  CreateDrawMesh::DrawEdge(picture.Get(), green, 6, 0, 1.0f, 6, 0, 0.0f);
  EXPECT_EQ(picture->GetPixel(6, 0)[1], 255);
}

TEST(CreateDrawMesh, UpdateDrawsEveryUsedMonitorAndAlwaysSucceeds)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<CreateDrawMesh>();
  EXPECT_EQ(writer->Update(), 0); // no display: logged only
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0, down = 0;
  display->AddClusterMonitor(0, 0, 1024, 768, across, down);
  auto mesh = kvx::testing::UnitSquareMesh(2);
  kvx::testing::FillInputs(*writer, mesh, 1, 10.0f, 10.0f, 0.0f);
  writer->SetDisplay(display);
  EXPECT_EQ(writer->Update(), 0);
  EXPECT_TRUE(std::filesystem::exists(CreateDrawMesh::GetPictureFileName()));
  EXPECT_STREQ(writer->GetClassName(), "CreateDrawMesh");
}
} // namespace
