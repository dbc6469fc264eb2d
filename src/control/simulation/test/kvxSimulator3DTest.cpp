#include "kvxSimulator3D.h"
#include "kvxModeledQuaywardAWTScene.h"
#include "kvxModeledQuaywardAWTScreen.h"
#include "kvxSimulatorTestRig.h"

#include "kvxDataArrayOfObjects.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxImageContainer.h"
#include "kvxProjectorChooser.h"
#include "kvxProjectorConnection.h"
#include "kvxSimulatorCamera.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using kvx::MakeNew;
using kvx::SimulatorCameraGroup;
using kvx::SimulatorDisplay;
using kvx::SmartPointer;
using kvx::Vector2;
using kvx::Vector3;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
// The simulated run with the Quayward scene.
struct Rig : kvx::testing::SimulatorRig
{
  SmartPointer<kvx::Simulator3D> Simulator;

  explicit Rig(int cameras, SmartPointer<kvx::Simulator3D> simulator = MakeNew<kvx::Simulator3D>())
      : SimulatorRig(cameras, simulator.Get()), Simulator(simulator)
  {
  }
  // Updates with the scene's lines on standard output kept out of the log.
  int Update()
  {
    ::testing::internal::CaptureStdout();
    int const err = Group->Update();
    Output += ::testing::internal::GetCapturedStdout();
    return err;
  }
  std::string Output;
};

double Distance(Vector3 const &a, Vector3 const &b)
{
  return std::sqrt((a - b).MagnitudeSquared());
}
} // namespace

TEST(ModeledQuaywardAWTScreen, MapsScreenPointsThroughTheShape)
{
  auto screen = MakeNew<kvx::ModeledQuaywardAWTScreen>();
  EXPECT_STREQ(screen->GetClassName(), "ModeledQuaywardAWTScreen");
  EXPECT_EQ(screen->m_Mesh, nullptr);
  screen->CreateScreenMesh();
  ASSERT_NE(screen->m_Mesh, nullptr);
  EXPECT_GT(screen->m_Mesh->GetNumTriangles(), 1000);
  EXPECT_LT(Distance(screen->ScreenCoordinatesTo3D(Vector2(0, 0)), Vector3(0, 0, -96)), 1e-6);
  EXPECT_LT(Distance(screen->ScreenCoordinatesTo3D(Vector2(0, 12)), Vector3(0, 12, -96)), 1e-6);
  // A point the shape does not map stays at the unset mark.
  Vector3 const unmapped = screen->ScreenCoordinatesTo3D(Vector2(1000, 0));
  EXPECT_DOUBLE_EQ(unmapped.Getx(), -7.777);
  EXPECT_DOUBLE_EQ(unmapped.Gety(), -7.777);
  EXPECT_DOUBLE_EQ(unmapped.Getz(), -7.777);
  EXPECT_FALSE(screen->IsOccluded(Vector2(0, 0), Vector3(0, 0, -96), Vector3(0, 0, 0)));
}

TEST(ModeledQuaywardAWTScene, PlacesObjectsAtTheTablePoses)
{
  kvx::testing::ScopedSettings settings("");
  auto scene = MakeNew<kvx::ModeledQuaywardAWTScene>();
  ASSERT_NE(scene->GetScreen(), nullptr);
  ASSERT_NE(scene->GetScreen()->m_Mesh, nullptr);
  EXPECT_DOUBLE_EQ(scene->GetProjectorFocalLengthInPixels(), 600.0);

  auto projector = MakeNew<kvx::SimulatorOpticalObject>();
  projector->m_Width = 1024;
  projector->m_Height = 768;
  scene->PlaceProjector(1, projector.Get());
  kvx::PinHoleProjection const *p = projector->GetProjection();
  ASSERT_TRUE(p->IsInitialized());
  EXPECT_LT(Distance(p->GetPinHole(), Vector3(0, 0, 0)), 1e-9);
  EXPECT_DOUBLE_EQ(p->GetFocalLengthInPixels(), 600.0);
  EXPECT_DOUBLE_EQ(p->GetCenterX(), 511.5);
  EXPECT_DOUBLE_EQ(p->GetCenterY(), 383.5);
  Vector3 view;
  p->GetRotationMatrix()->GetRow(2, view);
  Vector3 expected(0, -7.6697, -95.6347);
  expected.Normalize();
  EXPECT_LT(Distance(view, expected), 1e-9);
  // The same pose without an optical object, for callers that only look.
  auto alone = SmartPointer<kvx::PinHoleProjection>::Take(
      kvx::ModeledQuaywardAWTScene::CreateProjectorProjection(1, 1024, 768));
  ASSERT_NE(alone.Get(), nullptr);
  Vector3 aloneView;
  alone->GetRotationMatrix()->GetRow(2, aloneView);
  EXPECT_LT(Distance(aloneView, view), 1e-12);
  EXPECT_DOUBLE_EQ(alone->GetCenterX(), 511.5);
  EXPECT_EQ(kvx::ModeledQuaywardAWTScene::CreateProjectorProjection(7, 1024, 768), nullptr);

  auto camera = MakeNew<kvx::SimulatorOpticalObject>();
  camera->m_Width = 10;
  camera->m_Height = 10;
  ::testing::internal::CaptureStdout();
  scene->PlaceCamera(0, camera.Get());
  std::string const out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(camera->m_Width, 4272);
  EXPECT_EQ(camera->m_Height, 2848);
  EXPECT_NE(out.find("Camera 0\nRotation:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Translation:\n"), std::string::npos) << out;
  EXPECT_LT(Distance(camera->GetProjection()->GetPinHole(), Vector3(-50, 50, -20)), 1e-9);

  // Outside the tables nothing is placed.
  kvx::testing::LogCapture log;
  auto other = MakeNew<kvx::SimulatorOpticalObject>();
  kvx::PinHoleProjection *before = other->GetProjection();
  scene->PlaceProjector(7, other.Get());
  scene->PlaceCamera(4, other.Get());
  EXPECT_EQ(other->GetProjection(), before);
  EXPECT_EQ(other->m_Width, -1);
  EXPECT_TRUE(log.Contains("No projector pose 7"));
  EXPECT_TRUE(log.Contains("No camera pose 4"));
}

TEST(Simulator3D, CameraPosesComeFromTheTable)
{
  kvx::testing::ScopedSettings settings("");
  auto two = SmartPointer<kvx::PinHoleProjection>::Take(kvx::Simulator3D::CreateCameraPose(2));
  auto three = SmartPointer<kvx::PinHoleProjection>::Take(kvx::Simulator3D::CreateCameraPose(3));
  ASSERT_TRUE(two && three);
  EXPECT_EQ(kvx::Simulator3D::CreateCameraPose(4), nullptr);
  EXPECT_EQ(kvx::Simulator3D::CreateCameraPose(-1), nullptr);
  // One position, two directions.
  EXPECT_LT(Distance(two->GetPinHole(), Vector3(0, 40, -30)), 1e-9);
  EXPECT_LT(Distance(three->GetPinHole(), Vector3(0, 40, -30)), 1e-9);
  Vector3 view2;
  Vector3 view3;
  two->GetRotationMatrix()->GetRow(2, view2);
  three->GetRotationMatrix()->GetRow(2, view3);
  EXPECT_GT(Distance(view2, view3), 0.1);
  // A 10 mm lens on the XSi, principal point in the middle of 4272 x 2848.
  EXPECT_NEAR(two->GetFocalLengthInPixels(), 2073.0, 1e-3);
  EXPECT_DOUBLE_EQ(two->GetCenterX(), 2135.5);
  EXPECT_DOUBLE_EQ(two->GetCenterY(), 1423.5);
  // The up hint is made perpendicular to the view.
  Vector3 up3;
  three->GetRotationMatrix()->GetRow(1, up3);
  EXPECT_NEAR(up3.Dot(view3), 0.0, 1e-12);
}

TEST(Simulator3D, CamerasTakeTheScenesSizeWhateverTheyHad)
{
  kvx::testing::ScopedSettings settings("");
  Rig rig(2);
  rig.Camera(0)->m_Width = 100;
  rig.Camera(0)->m_Height = 80;
  kvx::testing::LogCapture log;
  ASSERT_EQ(rig.Update(), 0) << log.Text();
  EXPECT_NE(rig.Output.find("Simulating QV-AWT Screen."), std::string::npos);
  EXPECT_NE(rig.Output.find("Camera 1\nRotation:\n"), std::string::npos);
  EXPECT_FALSE(log.Contains("Simulator Camera Resolution"));
  for (int i = 0; i < 2; ++i)
  {
    EXPECT_EQ(rig.Camera(i)->m_Width, 4272);
    EXPECT_EQ(rig.Camera(i)->m_Height, 2848);
    ASSERT_NE(rig.Camera(i)->m_Picture, nullptr);
    EXPECT_EQ(rig.Camera(i)->m_Picture->GetWidth(), 4272);
    EXPECT_EQ(rig.Camera(i)->m_Picture->GetHeight(), 2848);
  }
  ASSERT_NE(rig.Simulator->GetScene(), nullptr);
  EXPECT_EQ(rig.Simulator->GetScene()->GetNumProjectors(), 2);
  EXPECT_EQ(rig.Simulator->GetScene()->GetNumCameras(), 2);
  EXPECT_EQ(rig.Simulator->GetEngine()->GetNumCameras(), 2);
}

TEST(Simulator3D, AWhiteMonitorLightsTheCameraWhereTheEngineMapsItsProjector)
{
  kvx::testing::ScopedSettings settings("FakeDisplayNumComponentDisplay = 3\n"
                                        "NumMonitorPerRow = 3\n");
  Rig rig(1);
  ASSERT_EQ(rig.Display->GetNumComponentDisplays(), 3);
  std::vector<unsigned char> white(1024 * 768 * 3, 255);
  int projectorsSeen = 0;
  for (int j = 0; j < 3; ++j)
  {
    SCOPED_TRACE(j);
    rig.Display->Clear();
    ASSERT_EQ(rig.Display->PushBytes(j * 1024, 0, j * 1024 + 1024, 768, white.data()), 0);
    ASSERT_EQ(rig.Update(), 0);
    Picture const *picture = rig.Camera(0)->m_Picture;
    ASSERT_NE(picture, nullptr);

    // Only white (lit), black (screen in the dark) and the room's grey.
    std::vector<int> lit;
    std::vector<int> dark;
    int const numPixels = picture->GetNumTuple();
    unsigned char const *data = picture->GetDataPointer();
    int others = 0;
    for (int k = 0; k < numPixels; ++k)
    {
      unsigned char const v = data[size_t(k) * 3];
      others += v != 255 && v != 0 && v != 50;
      // Every 9973rd pixel is checked below.
      if (k % 9973 == 0 && (v == 255 || v == 0))
      {
        (v == 255 ? lit : dark).push_back(k);
      }
    }
    EXPECT_EQ(others, 0);
    projectorsSeen += lit.empty() ? 0 : 1;

    // Lit pixels sample projector j inside its picture, dark ones do not.
    auto sampled = [&](int k, Vector2 &q)
    {
      Vector2 const pixel(float(k % picture->GetWidth()), float(k / picture->GetWidth()));
      return rig.Simulator->MapCameraPixelToProjector(0, j, pixel, q) && q.Getx() >= 0 &&
             q.Gety() >= 0 && q.Getx() <= 1023 && q.Gety() <= 767;
    };
    for (std::vector<int> const *list : {&lit, &dark})
    {
      for (size_t n = 0; n < list->size(); ++n)
      {
        Vector2 q;
        EXPECT_EQ(sampled((*list)[n], q), list == &lit) << (*list)[n];
      }
    }

    // The forward map is the engine's, read the other way.
    for (int y = 24; y < 768; y += 120)
    {
      for (int x = 32; x < 1024; x += 160)
      {
        Vector2 c;
        if (!rig.Simulator->MapProjectorPixelToCamera(j, 0, Vector2(float(x), float(y)), c))
        {
          continue;
        }
        Vector2 back;
        ASSERT_TRUE(rig.Simulator->MapCameraPixelToProjector(0, j, c, back));
        EXPECT_NEAR(back.Getx(), x, 0.05);
        EXPECT_NEAR(back.Gety(), y, 0.05);
        int const cx = int(std::lround(c.Getx()));
        int const cy = int(std::lround(c.Gety()));
        if (cx > 0 && cy > 0 && cx < picture->GetWidth() - 1 && cy < picture->GetHeight() - 1)
        {
          EXPECT_EQ(picture->GetPixel(cx, cy)[1], 255) << x << " " << y;
        }
      }
    }
  }
  EXPECT_GT(projectorsSeen, 0);
  Vector2 none;
  EXPECT_FALSE(rig.Simulator->MapProjectorPixelToCamera(3, 0, Vector2(10, 10), none));
  EXPECT_FALSE(rig.Simulator->MapProjectorPixelToCamera(0, 1, Vector2(10, 10), none));
}

TEST(Simulator3D, TheCamerasGainScalesTheLightUntilItClipsAndSixteenBitsAreDeliveredWhenAsked)
{
  kvx::testing::ScopedSettings settings("FakeDisplayNumComponentDisplay = 1\n"
                                        "SimulatedCameraGain = 1\n");
  Rig rig(1);
  std::vector<unsigned char> grey(1024 * 768 * 3, 150);
  ASSERT_EQ(rig.Display->PushBytes(0, 0, 1024, 768, grey.data()), 0);
  ASSERT_EQ(rig.Update(), 0);
  // A pixel lit by the projector: the brightest (the room is 50).
  Picture const *first = rig.Camera(0)->m_Picture;
  ASSERT_NE(first, nullptr);
  int brightest = 0;
  for (int k = 0; k < first->GetNumTuple(); ++k)
  {
    if (first->GetDataPointer()[size_t(k) * 3 + 1] >
        first->GetDataPointer()[size_t(brightest) * 3 + 1])
    {
      brightest = k;
    }
  }
  int const x = brightest % first->GetWidth();
  int const y = brightest / first->GetWidth();
  kvx::SimulatorCamera *camera = rig.Group->GetSimulatorCamera(0);
  auto value = [&]
  {
    EXPECT_EQ(rig.Update(), 0);
    return int(rig.Camera(0)->m_Picture->GetPixel(x, y)[1]);
  };
  int const base = value();
  EXPECT_NEAR(base, 255.0 * std::pow(150.0 / 255.0, 2.4), 1.0);

  // Three steps are a stop: twice the light.
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_EQ(camera->IncreaseGain(), 0);
  }
  EXPECT_NEAR(value(), 2 * base, 2.0);
  while (camera->GetGainStep() < kvx::SimulatorCamera::MaxGainStep)
  {
    EXPECT_EQ(camera->IncreaseGain(), 0);
  }
  EXPECT_EQ(camera->IncreaseGain(), kvx::KVX_MAX_REACHED);
  EXPECT_EQ(value(), 255) << "eight times the light clips";
  while (camera->GetGainStep() > -kvx::SimulatorCamera::MaxGainStep)
  {
    EXPECT_EQ(camera->DecreaseGain(), 0);
  }
  EXPECT_EQ(camera->DecreaseGain(), kvx::KVX_MIN_REACHED);
  int const low = value();
  EXPECT_NEAR(low, base / 8.0, 1.0);

  // The same picture in 16 bits when asked for.
  EXPECT_EQ(camera->GetOutputImageContainer()->GetImageType(), kvx::ImageContainer::TriColor8bit);
  camera->SetDesired16bit(1);
  ASSERT_EQ(rig.Update(), 0);
  kvx::ImageContainer *out = camera->GetOutputImageContainer();
  ASSERT_EQ(out->GetImageType(), kvx::ImageContainer::TriColor16bit);
  EXPECT_EQ(out->GetTriColor16bitImageData()->GetPixel(x, y)[1], low * 257);
  camera->SetDesired16bit(0);
  ASSERT_EQ(rig.Update(), 0);
  EXPECT_EQ(camera->GetOutputImageContainer()->GetImageType(), kvx::ImageContainer::TriColor8bit);
}

TEST(Simulator3D, EachProjectorHasItsOwnLightAndItsConnectionsGains)
{
  kvx::testing::ScopedSettings settings("FakeDisplayNumComponentDisplay = 1\n"
                                        "SimulatedProjectorGamma = 1\n"
                                        "SimulatedProjectorLight0 = 1.2 1 0.8\n");
  Rig rig(1);
  std::vector<unsigned char> grey(1024 * 768 * 3, 100);
  ASSERT_EQ(rig.Display->PushBytes(0, 0, 1024, 768, grey.data()), 0);
  ASSERT_EQ(rig.Update(), 0);
  // A pixel lit by the projector: the greenest (the room is 50 everywhere).
  Picture const *picture = rig.Camera(0)->m_Picture;
  ASSERT_NE(picture, nullptr);
  int lit = 0;
  for (int k = 0; k < picture->GetNumTuple(); ++k)
  {
    if (picture->GetDataPointer()[size_t(k) * 3 + 1] == 100)
    {
      lit = k;
      break;
    }
  }
  // The pictures hold blue, green, red.
  auto rgb = [&]
  {
    EXPECT_EQ(rig.Update(), 0);
    unsigned char const *p = rig.Camera(0)->m_Picture->GetDataPointer() + size_t(lit) * 3;
    return std::vector<int>{p[2], p[1], p[0]};
  };
  EXPECT_EQ(rgb(), (std::vector<int>{120, 100, 80}));

  auto connection = SmartPointer<kvx::ProjectorConnection>::Take(
      kvx::ProjectorChooser::GetProjectorConnection("SimulatedProjector"));
  ASSERT_STREQ(connection->GetClassName(), "SimulatedProjectorConnection");
  kvx::DeprecatedSerialPort *(*noPort)(std::string) = nullptr;
  char bad[] = "first";
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(
                connection->InitializeProjector(bad, noPort)),
            kvx::KVX_INVALID_PARAMETERS);
  char address[] = "0";
  ASSERT_EQ(connection->InitializeProjector(address, noPort), 0);
  EXPECT_EQ(rgb(), (std::vector<int>{120, 100, 80})) << "contrasts start in the middle";
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::ColorBlue, 192), 0);
  EXPECT_EQ(rgb(), (std::vector<int>{120, 100, 120}));
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::AllChannels, 64), 0);
  EXPECT_EQ(rgb(), (std::vector<int>{60, 50, 60}));

  // Above its full light a projector brightens no further: white at a
  // doubled blue gain stays the blue of white.
  std::vector<unsigned char> white(1024 * 768 * 3, 255);
  ASSERT_EQ(rig.Display->PushBytes(0, 0, 1024, 768, white.data()), 0);
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::AllChannels, 128), 0);
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::ColorBlue, 128), 0);
  std::vector<int> const full = rgb();
  ASSERT_LT(full[2], 255);
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::ColorBlue, 255), 0);
  EXPECT_EQ(rgb(), full);
  ASSERT_EQ(connection->SetGain(kvx::ProjectorConnection::ColorBlue, 64), 0);
  EXPECT_LT(rgb()[2], full[2]);
  EXPECT_EQ(rgb()[1], full[1]);
}

TEST(Simulator3D, TheFlatWallShowsEveryProjectorWholeToOneCamera)
{
  for (int const n : {2, 3, 4})
  {
    SCOPED_TRACE(n);
    std::string const text =
        "SimulatedScene = FlatWall\nFakeDisplayNumComponentDisplay = " + std::to_string(n) +
        "\nNumMonitorPerRow = " + std::to_string(n) + "\n";
    kvx::testing::ScopedSettings settings(text);
    Rig rig(1);
    ASSERT_EQ(rig.Display->GetNumComponentDisplays(), n);
    ASSERT_EQ(rig.Update(), 0);
    EXPECT_NE(rig.Output.find("Simulating a flat wall."), std::string::npos);
    Picture const *picture = rig.Camera(0)->m_Picture;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 3000);
    double previousRight = -1;
    for (int j = 0; j < n; ++j)
    {
      SCOPED_TRACE(j);
      Vector2 corners[4];
      Vector2 const pixels[4] = {Vector2(0, 0), Vector2(1023, 0), Vector2(0, 767),
                                 Vector2(1023, 767)};
      for (int k = 0; k < 4; ++k)
      {
        ASSERT_TRUE(rig.Simulator->MapProjectorPixelToCamera(j, 0, pixels[k], corners[k]));
        EXPECT_GT(corners[k].Getx(), 0);
        EXPECT_LT(corners[k].Getx(), 2999);
        EXPECT_GT(corners[k].Gety(), 0);
        EXPECT_LT(corners[k].Gety(), 1999);
      }
      // Not mirrored: the camera sees the pictures the way up they are shown.
      EXPECT_LT(corners[0].Getx(), corners[1].Getx());
      EXPECT_LT(corners[0].Gety(), corners[2].Gety());
      // A row left to right, each picture overlapping the one before.
      if (j > 0)
      {
        EXPECT_LT(corners[0].Getx(), previousRight);
      }
      previousRight = corners[1].Getx();
    }
  }
  kvx::testing::ScopedSettings twoCameras("SimulatedScene = FlatWall\n");
  Rig rig(2);
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(rig.Update()),
            kvx::KVX_INVALID_PARAMETERS);
}

TEST(Simulator3D, SetUpsOutsideThePoseTablesGive149)
{
  struct Case
  {
    char const *settings;
    int cameras;
  };
  for (Case const &c : {Case{"FakeDisplayNumComponentDisplay = 8\nFakeDisplayComponentWidth = 64\n"
                             "FakeDisplayComponentHeight = 48\n",
                             1},
                        Case{"", 5}})
  {
    SCOPED_TRACE(c.settings);
    kvx::testing::ScopedSettings settings(c.settings);
    Rig rig(c.cameras);
    kvx::testing::LogCapture log;
    for (int k = 0; k < 2; ++k)
    {
      int const err = rig.Update();
      EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
                kvx::KVX_INVALID_PARAMETERS);
      EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(err));
    }
    EXPECT_EQ(log.CountContaining("at most 7 monitors and 4 cameras"), 3);
    EXPECT_EQ(rig.Simulator->GetScene(), nullptr);
    EXPECT_EQ(rig.Output.find("Simulating QV-AWT Screen."), std::string::npos);
  }
}
