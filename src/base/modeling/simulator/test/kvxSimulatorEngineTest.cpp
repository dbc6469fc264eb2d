// The simulator: background, projector light through the screen mesh,
// occlusion, marks and glyphs.
#include "kvxSimulatorEngine.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxModeledCylinderScreen.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
int const Width = 160;
int const Height = 120;

// A pin-hole at `position` looking along `view` with up +y, f = 100.
void Aim(kvx::ModeledOpticalObject &o, kvx::Vector3 const &position, kvx::Vector3 const &view,
         int width = Width, int height = Height)
{
  auto b = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
  b->GetProjection()->SetFocalLengthInPixels(100.0);
  b->GetProjection()->SetCameraCenterFromCameraSize(width, height);
  b->SetPosition(position);
  b->SetViewDirection(view);
  b->SetUpDirection(kvx::Vector3(0, 1, 0));
  b->ComputeRotation();
  b->ComputeTranslation();
  o.SetProjection(b->GetProjection());
}

kvx::SmartPointer<kvx::SimulatorOpticalObject> MakeObject(kvx::Vector3 const &position,
                                                          kvx::Vector3 const &view,
                                                          int pictureWidth, int pictureHeight,
                                                          int fill)
{
  auto o = kvx::MakeNew<kvx::SimulatorOpticalObject>();
  o->m_Width = Width;
  o->m_Height = Height;
  Aim(*o, position, view);
  if (pictureWidth > 0)
  {
    auto picture = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    picture->SetWidth(pictureWidth);
    picture->SetHeight(pictureHeight);
    EXPECT_EQ(picture->Allocate(), 0);
    std::fill_n(picture->GetDataPointer(), pictureWidth * pictureHeight * 3,
                static_cast<unsigned char>(fill));
    o->SetPicture(picture);
  }
  return o;
}

kvx::SmartPointer<kvx::SimulatorOpticalObject> MakeCamera(kvx::Vector3 const &position,
                                                          kvx::Vector3 const &view)
{
  return MakeObject(position, view, Width, Height, 7);
}

kvx::SmartPointer<kvx::ModeledCylinderScreen> MakeCylinder()
{
  auto screen = kvx::MakeNew<kvx::ModeledCylinderScreen>();
  screen->CreateScreenMesh(); // concave, R 6, H 4, 140 degrees
  return screen;
}

unsigned char At(kvx::SimulatorOpticalObject const &camera, int x, int y, int c = 0)
{
  return camera.m_Picture->GetPixel(x, y)[c];
}

// The camera value of the light of one projector showing `signal` (the
// projectors' default response: the value as it is).
int Light(double const &signal)
{
  return static_cast<int>(std::floor(signal + 0.5));
}

// A flat screen z = 5 over [-1, 1] x [-1, 1] that reports its corner (1, 1)
// hidden from everyone.
class HidingPlane : public kvx::ModeledScreen
{
public:
  kvxTypeMacro(HidingPlane, kvx::ModeledScreen);
  kvxNewMacro(HidingPlane);
  void CreateScreenMesh() override { MeshGrid(3, 3, -1, -1, 1, 1); }
  kvx::Vector3 ScreenCoordinatesTo3D(kvx::Vector2 const &c) const override
  {
    return kvx::Vector3(c.Getx(), c.Gety(), 5.0);
  }
  bool IsOccluded(kvx::Vector2 const &c, kvx::Vector3 const &, kvx::Vector3 const &) const override
  {
    return c.Getx() == 1.0f && c.Gety() == 1.0f;
  }

protected:
  HidingPlane() = default;
};

kvx::Vector3 const Origin(0, 0, 0);
kvx::Vector3 const Ahead(0, 0, 1);
} // namespace

TEST(SimulatorEngine, CameraLookingAwaySeesTheRoom)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(MakeCylinder());
  auto projector = MakeObject(Origin, Ahead, Width, Height, 200);
  sim->AddAndCacheProjector(projector);
  auto camera = MakeCamera(Origin, kvx::Vector3(0, 0, -1));
  sim->AddAndCacheCamera(camera);
  kvx::testing::LogCapture log;
  sim->TakePicture();
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxSimulatorEngine, 209: Not doing per color stuff"), 1);
  unsigned char const *data = camera->m_Picture->GetDataPointer();
  EXPECT_TRUE(
      std::all_of(data, data + Width * Height * 3, [](unsigned char v) { return v == 50; }));
}

TEST(SimulatorEngine, LightOnlyWhereAProjectorPictureReaches)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(MakeCylinder());
  // The projector shares the camera's pin-hole but shows a picture only 80
  // wide: camera columns past 79 get no light.
  auto projector = MakeObject(Origin, Ahead, 80, Height, 200);
  sim->AddAndCacheProjector(projector);
  auto dark = MakeObject(Origin, Ahead, 0, 0, 0); // no picture: no light
  sim->AddAndCacheProjector(dark);
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  sim->TakePicture();
  // The screen (height +-2 at about z = 6) covers rows 60 +- 33.
  EXPECT_EQ(At(*camera, 40, 60), Light(200));
  EXPECT_EQ(At(*camera, 40, 60, 2), Light(200));
  EXPECT_EQ(At(*camera, 120, 60), 0);
  EXPECT_EQ(At(*camera, 40, 5), 50);
  EXPECT_EQ(At(*camera, 120, 115), 50);
}

TEST(SimulatorEngine, OverlappingLightSaturates)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(MakeCylinder());
  auto a = MakeObject(Origin, Ahead, Width, Height, 200);
  auto b = MakeObject(Origin, Ahead, Width, Height, 200);
  auto c = MakeObject(Origin, Ahead, Width, Height, 30);
  sim->AddAndCacheProjector(c);
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  sim->TakePicture();
  EXPECT_EQ(At(*camera, 80, 60), Light(30));
  sim->AddAndCacheProjector(a);
  sim->AddAndCacheProjector(b);
  sim->TakePicture();
  EXPECT_EQ(At(*camera, 80, 60), 255);
  // Pictures are read at every picture; poses only when added.
  std::fill_n(a->m_Picture->GetDataPointer(), Width * Height * 3, 0);
  std::fill_n(b->m_Picture->GetDataPointer(), Width * Height * 3, 100);
  Aim(*c, Origin, kvx::Vector3(0, 0, -1));
  sim->TakePicture();
  // The projectors' values add as they are.
  EXPECT_EQ(At(*camera, 80, 60), 130);
  // With a response curve their light adds.
  sim->SetProjectorGamma(2.4);
  sim->TakePicture();
  double const sum = 255.0 * (std::pow(100 / 255.0, 2.4) + std::pow(30 / 255.0, 2.4));
  EXPECT_EQ(At(*camera, 80, 60), static_cast<int>(std::floor(sum + 0.5)));
}

TEST(SimulatorEngine, ProjectorsRespondWithTheirGammaAndFallOff)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  EXPECT_DOUBLE_EQ(sim->GetProjectorGamma(), 1.0);
  EXPECT_EQ(sim->GetProjectorFallOff(), 0.0);
  sim->SetScreen(MakeCylinder());
  auto projector = MakeObject(Origin, Ahead, Width, Height, 128);
  sim->AddAndCacheProjector(projector);
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  sim->TakePicture();
  EXPECT_EQ(At(*camera, 80, 60), 128);
  sim->SetProjectorGamma(2.4);
  sim->TakePicture();
  // Half the signal gives about a fifth of the light; the frame's middle
  // and its edges alike without fall-off.
  EXPECT_EQ(At(*camera, 80, 60), 49);
  EXPECT_EQ(At(*camera, 5, 60), 49);
  {
    kvx::testing::LogCapture log;
    sim->SetProjectorGamma(0.0);
    EXPECT_EQ(log.CountContaining("The projector gamma must be positive"), 1);
  }
  sim->SetProjectorGamma(1.0);
  sim->TakePicture();
  EXPECT_EQ(At(*camera, 80, 60), 128);
  // Half the light lost at the corners: a quarter near the middle of the
  // left edge (the projector's pixel 5, 60 of 160 x 120), none at the centre.
  sim->SetProjectorFallOff(0.5);
  sim->TakePicture();
  EXPECT_NEAR(At(*camera, 80, 60), 128, 1);
  double const dx = (5 - 79.5) / 79.5;
  EXPECT_NEAR(At(*camera, 5, 60), 128 * (1.0 - 0.5 * dx * dx / 2.0), 1.0);
}

TEST(SimulatorEngine, ProjectorLightAndCameraSensitivityScaleTheLightUntilTheSensorClips)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(MakeCylinder());
  sim->SetProjectorGamma(1.0);
  auto projector = MakeObject(Origin, Ahead, Width, Height, 100);
  sim->AddAndCacheProjector(projector);
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  struct Case
  {
    float Red, Green, Blue, Sensitivity;
    int R, G, B;
  };
  for (Case const c :
       {Case{1.0f, 1.0f, 1.0f, 1.0f, 100, 100, 100}, Case{1.1f, 1.0f, 0.9f, 1.0f, 110, 100, 90},
        Case{1.0f, 1.0f, 1.0f, 2.0f, 200, 200, 200}, Case{1.1f, 1.0f, 0.9f, 2.5f, 255, 250, 225},
        Case{1.0f, 1.0f, 1.0f, 0.5f, 50, 50, 50}})
  {
    SCOPED_TRACE(c.Sensitivity);
    projector->m_Light[0] = c.Red;
    projector->m_Light[1] = c.Green;
    projector->m_Light[2] = c.Blue;
    std::fill_n(camera->m_Light, 3, c.Sensitivity);
    sim->TakePicture();
    EXPECT_EQ(At(*camera, 80, 60, 0), c.R);
    EXPECT_EQ(At(*camera, 80, 60, 1), c.G);
    EXPECT_EQ(At(*camera, 80, 60, 2), c.B);
  }
}

TEST(SimulatorEngine, TriangleWithAHiddenCornerIsNotDrawn)
{
  auto screen = kvx::MakeNew<HidingPlane>();
  screen->CreateScreenMesh();
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(screen);
  auto projector = MakeObject(Origin, Ahead, Width, Height, 200);
  sim->AddAndCacheProjector(projector);
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  sim->TakePicture();
  // The plane spans pixels 79.5 +- 20 by 59.5 +- 20; the cell next to the
  // hidden corner (x, y in (0, 1)) stays room.
  EXPECT_EQ(At(*camera, 70, 50), Light(200));
  EXPECT_EQ(At(*camera, 90, 50), Light(200));
  EXPECT_EQ(At(*camera, 70, 70), Light(200));
  EXPECT_EQ(At(*camera, 90, 70), 50);
}

TEST(SimulatorEngine, MarksAndGlyphs)
{
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  sim->SetScreen(MakeCylinder());
  auto camera = MakeCamera(Origin, kvx::Vector3(0, 0, -1));
  sim->AddAndCacheCamera(camera);
  // A second camera 3 in front of the first: its glyph is drawn; a
  // projector behind the first camera: not drawn.
  auto other = MakeCamera(kvx::Vector3(0, 0, -3), kvx::Vector3(0, 0, -1));
  sim->AddAndCacheCamera(other);
  auto behind = MakeObject(kvx::Vector3(0, 0, 3), Ahead, 0, 0, 0);
  sim->AddAndCacheProjector(behind);
  auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector3>>();
  points->SetNumElements(2);
  ASSERT_EQ(points->Allocate(), 0);
  (*points)[0] = kvx::Vector3(0.5, 0, -10); // in front of camera 0
  (*points)[1] = kvx::Vector3(100, 0, -10); // outside its picture
  sim->AddScreenPoints(points);
  sim->SetShowOpticalObjects(true);
  sim->TakePicture();
  auto const count = [&](kvx::SimulatorOpticalObject const &c, unsigned char const *colour)
  {
    int n = 0;
    for (int y = 0; y < Height; ++y)
    {
      for (int x = 0; x < Width; ++x)
      {
        unsigned char const *p = c.m_Picture->GetPixel(x, y);
        n += std::equal(p, p + 3, colour);
      }
    }
    return n;
  };
  // Camera 0 looks along -z with up +y: world +x is image -x.
  EXPECT_TRUE(std::equal(camera->m_Picture->GetPixel(75, 60),
                         camera->m_Picture->GetPixel(75, 60) + 3,
                         kvx::SimulatorEngine::Palette[0]));
  // The other camera's glyph: a square of 0.1 at depth 3 (about 3 pixels)
  // around the centre, in camera 0's colour.
  EXPECT_GT(count(*camera, kvx::SimulatorEngine::Palette[0]), 4);
  EXPECT_EQ(count(*camera, kvx::SimulatorEngine::Palette[1]), 0);
  // In camera 1, camera 0 and the projector stand behind: nothing drawn;
  // the point is drawn in set 0's colour.
  EXPECT_EQ(count(*other, kvx::SimulatorEngine::Palette[1]), 0);
  EXPECT_EQ(count(*other, kvx::SimulatorEngine::Palette[0]), 1);
}

TEST(SimulatorEngine, WithoutAScreenNothingIsDrawn)
{
  kvx::testing::LogCapture log;
  auto sim = kvx::MakeNew<kvx::SimulatorEngine>();
  auto camera = MakeCamera(Origin, Ahead);
  sim->AddAndCacheCamera(camera);
  sim->TakePicture();
  EXPECT_TRUE(log.Contains("ERROR:"));
  EXPECT_EQ(At(*camera, 80, 60), 7);
  EXPECT_EQ(sim->GetCamera(0), camera.Get());
  EXPECT_EQ(sim->GetCamera(1), nullptr);
}

namespace
{
// The engine with its cameras' pixels of the mesh open to change.
class OpenEngine : public kvx::SimulatorEngine
{
public:
  static OpenEngine *New() { return new (std::nothrow) OpenEngine; }
  void MoveCameraPixels(int camera, float dx, float dy)
  {
    kvx::DataArray<kvx::Vector2> &cache = *m_CameraPixelCaches[camera];
    for (unsigned i = 0; i < cache.GetNumElements(); ++i)
    {
      if (cache[i].Getx() != -5.0f || cache[i].Gety() != -5.0f)
      {
        cache[i] = kvx::Vector2(cache[i].Getx() + dx, cache[i].Gety() + dy);
      }
    }
  }
};

struct Rig
{
  Rig()
  {
    sim->SetScreen(MakeCylinder());
    sim->SetProjectorGamma(1.0);
    for (int y = 0; y < Height; ++y)
    {
      for (int x = 0; x < Width; ++x)
      {
        unsigned char *p = projector->m_Picture->GetPixel(x, y);
        p[0] = static_cast<unsigned char>(x);
        p[1] = static_cast<unsigned char>(2 * y);
        p[2] = static_cast<unsigned char>(x + y);
      }
    }
    sim->AddAndCacheProjector(projector);
    sim->AddAndCacheCamera(camera);
  }
  std::vector<unsigned char> Picture()
  {
    sim->TakePicture();
    unsigned char const *data = camera->m_Picture->GetDataPointer();
    return std::vector<unsigned char>(data, data + camera->m_Picture->GetNumTuple() * 3);
  }
  kvx::SmartPointer<OpenEngine> sim = kvx::MakeNew<OpenEngine>();
  kvx::SmartPointer<kvx::SimulatorOpticalObject> projector =
      MakeObject(Origin, Ahead, Width, Height, 0);
  kvx::SmartPointer<kvx::SimulatorOpticalObject> camera = MakeCamera(Origin, Ahead);
};
} // namespace

// What the engine keeps from one picture to the next follows the cameras'
// pixels, their picture sizes and the tolerance: each picture equals the one
// a new engine takes.
TEST(SimulatorEngine, APictureFollowsWhatItIsTakenThrough)
{
  Rig kept;
  std::vector<unsigned char> const first = kept.Picture();
  kept.sim->MoveCameraPixels(0, 7.25f, -3.5f);
  Rig moved;
  moved.sim->MoveCameraPixels(0, 7.25f, -3.5f);
  std::vector<unsigned char> const after = kept.Picture();
  EXPECT_NE(after, first);
  EXPECT_EQ(after, moved.Picture());

  float const tolerance = kvx::SimulatorEngine::m_Epsilon;
  kvx::SimulatorEngine::m_Epsilon = 0.4f;
  Rig wide;
  wide.sim->MoveCameraPixels(0, 7.25f, -3.5f);
  std::vector<unsigned char> const widened = kept.Picture();
  EXPECT_NE(widened, after);
  EXPECT_EQ(widened, wide.Picture());
  kvx::SimulatorEngine::m_Epsilon = tolerance;

  auto small = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  small->SetWidth(100);
  small->SetHeight(80);
  ASSERT_EQ(small->Allocate(), 0);
  kept.camera->SetPicture(small);
  Rig cut;
  cut.sim->MoveCameraPixels(0, 7.25f, -3.5f);
  auto other = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  other->SetWidth(100);
  other->SetHeight(80);
  ASSERT_EQ(other->Allocate(), 0);
  cut.camera->SetPicture(other);
  EXPECT_EQ(kept.Picture(), cut.Picture());
  kept.sim->MoveCameraPixels(0, -7.25f, 3.5f);
  auto whole = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  whole->SetWidth(Width);
  whole->SetHeight(Height);
  ASSERT_EQ(whole->Allocate(), 0);
  kept.camera->SetPicture(whole);
  Rig back;
  EXPECT_EQ(kept.Picture(), back.Picture());
  EXPECT_EQ(back.Picture(), first);
}

// The light kept from a projector's last picture does not outlive it: a
// picture of another shape, black where the last was bright, is sampled as
// it is.
TEST(SimulatorEngine, AProjectorsNewPictureIsSampledAsItIs)
{
  auto const halves = [](int width, int height, int firstBright, int lastBright)
  {
    auto p = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    p->SetWidth(width);
    p->SetHeight(height);
    EXPECT_EQ(p->Allocate(), 0);
    for (int y = 0; y < height; ++y)
    {
      std::fill_n(p->GetPixel(0, y), width * 3,
                  y >= firstBright && y <= lastBright ? static_cast<unsigned char>(200) : 0);
    }
    return p;
  };
  // 97 x 47 and 95 x 48 pictures: as many light values and rows of tiles,
  // rows of another length; the new one bright in one row of tiles, over
  // the last one's bright rows.
  Rig kept;
  kept.projector->SetPicture(halves(97, 47, 0, 31));
  kept.Picture();
  kept.projector->SetPicture(halves(95, 48, 28, 31));
  Rig fresh;
  fresh.projector->SetPicture(halves(95, 48, 28, 31));
  EXPECT_EQ(kept.Picture(), fresh.Picture());
}
