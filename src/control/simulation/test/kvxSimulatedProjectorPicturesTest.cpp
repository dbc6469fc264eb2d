#include "kvxSimulatedProjectorPictures.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxImageCodecs.h"
#include "kvxModeledFlatWallScene.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace
{
using kvx::SimulatedProjectorPictures;

// A grey picture of w x h written as the simulated projector keeps it.
void WriteJpeg(std::string const &path, int w, int h, unsigned char level)
{
  std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3, level);
  kvx::codecs::Picture picture;
  picture.Width = w;
  picture.Height = h;
  picture.Pixels = pixels.data();
  std::string why;
  ASSERT_EQ(kvx::codecs::Encode(kvx::codecs::Encoding::Jpeg, path.c_str(), picture, 95, why), 0)
      << why;
}

struct Cameras
{
  kvx::SmartPointer<kvx::SimulatorCameraGroup> Group = kvx::MakeNew<kvx::SimulatorCameraGroup>();
  Cameras()
  {
    auto list = kvx::MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(1);
    list->Allocate();
    Group->SetCameras(list.Get());
    EXPECT_EQ(Group->Initialize(), 0);
  }
  ~Cameras() { kvx::SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr); }
  kvx::Simulator3D *Simulator() const
  {
    return dynamic_cast<kvx::Simulator3D *>(kvx::SimulatorCameraGroup::GetSimulator());
  }
  unsigned char const *Monitor(int i, int x, int y) const
  {
    return Simulator()
        ->GetSimulatorDisplay()
        ->GetComponentDisplay(i)
        ->GetOpticalObject()
        ->m_Picture->GetPixel(x, y);
  }
  // What the camera sees of projector j's pixel (x, y).
  int Seen(int j, float x, float y) const
  {
    kvx::Vector2 c;
    EXPECT_TRUE(Simulator()->MapProjectorPixelToCamera(j, 0, kvx::Vector2(x, y), c));
    auto *picture = Group->GetSimulatorCamera(0)->GetOpticalObject()->m_Picture;
    return picture->GetPixel(static_cast<int>(std::lround(c.Getx())),
                             static_cast<int>(std::lround(c.Gety())))[1];
  }
};

std::string const Stacked = "SimulatedScene = FlatWall\nSimulatedFlatWallLayout = Stacked\n"
                            "FakeDisplayNumComponentDisplay = 2\nNumMonitorPerRow = 2\n"
                            "FakeDisplayComponentWidth = 320\nFakeDisplayComponentHeight = 240\n";

TEST(SimulatedProjectorPictures, TheCamerasPhotographWhatEachSimulatedProjectorShows)
{
  kvx::testing::ScratchDir folder;
  {
    kvx::testing::ScopedSettings none(Stacked);
    EXPECT_FALSE(SimulatedProjectorPictures::Install());
  }
  kvx::testing::ScopedSettings settings(Stacked + "SimulatedProjectorPictures = " + folder.Path() +
                                        "\n");
  Cameras cameras;
  ASSERT_TRUE(SimulatedProjectorPictures::Install());
  // Nothing shown yet: black panels.
  ASSERT_EQ(cameras.Group->Update(), 0);
  ASSERT_NE(cameras.Simulator(), nullptr);
  EXPECT_EQ(cameras.Seen(0, 160, 120), 0);

  // Projector 1 shows a 100 x 60 picture: centred on its 320 x 240 panel.
  std::string const first = SimulatedProjectorPictures::PictureFile(folder.Path(), 0);
  WriteJpeg(first, 100, 60, 255);
  ASSERT_EQ(cameras.Group->Update(), 0);
  EXPECT_GT(cameras.Monitor(0, 160, 120)[1], 240);
  EXPECT_GT(cameras.Monitor(0, 111, 91)[1], 240);
  EXPECT_EQ(cameras.Monitor(0, 108, 88)[1], 0);
  EXPECT_EQ(cameras.Monitor(1, 160, 120)[1], 0);
  EXPECT_GT(cameras.Seen(0, 160, 120), 100);
  EXPECT_EQ(cameras.Seen(0, 20, 20), 0);

  // A new picture replaces it; a file that is no picture leaves the monitor
  // as it was.
  std::string const part = first + ".part";
  WriteJpeg(part, 320, 240, 0);
  ASSERT_EQ(std::rename(part.c_str(), first.c_str()), 0);
  ASSERT_EQ(cameras.Group->Update(), 0);
  EXPECT_EQ(cameras.Seen(0, 160, 120), 0);
  std::ofstream(SimulatedProjectorPictures::PictureFile(folder.Path(), 1)) << "no picture";
  kvx::testing::LogCapture log;
  EXPECT_FALSE(SimulatedProjectorPictures::Refresh(cameras.Simulator()->GetSimulatorDisplay(),
                                                   folder.Path()));
  EXPECT_EQ(log.CountContaining("cannot be read"), 1);
  EXPECT_EQ(cameras.Monitor(1, 160, 120)[1], 0);
}

TEST(SimulatedProjectorPictures, TheStackedWallLetsEveryProjectorLightAboutTheSameRegion)
{
  for (int const n : {2, 3, 4})
  {
    SCOPED_TRACE(n);
    kvx::testing::ScopedSettings settings(
        "SimulatedScene = FlatWall\nSimulatedFlatWallLayout = Stacked\n"
        "FakeDisplayNumComponentDisplay = " +
        std::to_string(n) + "\nNumMonitorPerRow = " + std::to_string(n) +
        "\nFakeDisplayComponentWidth = 320\nFakeDisplayComponentHeight = 240\n");
    auto display = kvx::MakeNew<kvx::SimulatorDisplay>();
    ASSERT_EQ(display->Initialize(nullptr), 0);
    auto simulator = kvx::MakeNew<kvx::Simulator3D>();
    simulator->SetSimulatorDisplay(display.Get());
    Cameras cameras;
    kvx::SimulatorCameraGroup::SetUpdateFunction(kvx::Simulator::TakePicture, simulator.Get());
    ASSERT_EQ(cameras.Group->Update(), 0);
    kvx::Vector2 centre0;
    ASSERT_TRUE(simulator->MapProjectorPixelToCamera(0, 0, kvx::Vector2(159.5f, 119.5f), centre0));
    for (int j = 0; j < n; ++j)
    {
      SCOPED_TRACE(j);
      kvx::Vector2 corners[4];
      kvx::Vector2 const pixels[4] = {kvx::Vector2(0, 0), kvx::Vector2(319, 0),
                                      kvx::Vector2(0, 239), kvx::Vector2(319, 239)};
      for (int k = 0; k < 4; ++k)
      {
        // Whole inside the camera's 3000 x 2000 pixels.
        ASSERT_TRUE(simulator->MapProjectorPixelToCamera(j, 0, pixels[k], corners[k]));
        EXPECT_GT(corners[k].Getx(), 0);
        EXPECT_LT(corners[k].Getx(), 2999);
        EXPECT_GT(corners[k].Gety(), 0);
        EXPECT_LT(corners[k].Gety(), 1999);
      }
      // As wide as a 1024-pixel picture of the flat wall, seen from 4.5 units.
      double const width = corners[1].Getx() - corners[0].Getx();
      EXPECT_NEAR(width, 1024 / 1200.0 * 6 / 4.5 * 1800, 20);
      kvx::Vector2 centre;
      ASSERT_TRUE(simulator->MapProjectorPixelToCamera(j, 0, kvx::Vector2(159.5f, 119.5f), centre));
      double const off = std::hypot(centre.Getx() - centre0.Getx(), centre.Gety() - centre0.Gety());
      // A few percent off the first picture's centre, never on it.
      EXPECT_LT(off, 0.15 * width);
      if (j > 0)
      {
        EXPECT_GT(off, 0.05 * width);
      }
    }
  }
}
} // namespace
