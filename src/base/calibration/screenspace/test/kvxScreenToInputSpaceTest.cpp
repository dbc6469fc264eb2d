#include "kvxScreenToInputSpace.h"

#include "fusion/test/kvxFusionTestSupport.h"
#include "kvxCameraToGenericScreenWarp.h"
#include "kvxCreatePinHoleProjectionFromPosition.h"
#include "kvxErrorHelper.h"
#include "kvxFlatScreenParameters.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"
#include "kvxTriangleMesh.h"
#include "kvxWindowsReadImageFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using kvx::CameraToScreenTransform;
using kvx::ProjectorCalibrationBase;
using kvx::ScreenRegion;
using kvx::ScreenToTextureSpace;
using kvx::Vector2;

namespace
{
int const CameraWidth = 640;
int const CameraHeight = 480;
using FlatWarp = kvx::CameraToGenericScreenWarp<kvx::FlatScreenParameters>;

// The transform's run steps, opened for the tests: the warps are the
// test's own instead of fitted ones.
class OpenScreenToInputSpace : public kvx::ScreenToInputSpace
{
public:
  static OpenScreenToInputSpace *New() { return new OpenScreenToInputSpace; }
  int Run(std::vector<kvx::Object *> warps)
  {
    if (int const e = SetupCameras())
    {
      return e;
    }
    kvx::Object **w = warps.data();
    return TransformCameraSpaceToScreenSpace(w);
  }
  // Only the camera positions of the sampling as it stands, with their
  // pictures.
  int PlaceInCameras(std::vector<kvx::Object *> warps)
  {
    if (int const e = SetupCameras())
    {
      return e;
    }
    return CreateCameraSpaceCorrespondencesFromScreen(warps.data());
  }
};

// A camera at the origin looking along +z at a flat screen 4 units away:
// screen (-10 .. 10)^2 spans (-1 .. 1)^2 of the plane.
kvx::SmartPointer<FlatWarp> Camera(double focal)
{
  auto pin = kvx::MakeNew<kvx::CreatePinHoleProjectionFromPosition>();
  pin->GetProjection()->SetFocalLengthInPixels(focal);
  pin->GetProjection()->SetCameraCenterFromCameraSize(CameraWidth, CameraHeight);
  pin->SetPosition(kvx::Vector3(0, 0, 0));
  pin->SetViewDirection(kvx::Vector3(0, 0, 1));
  pin->SetUpDirection(kvx::Vector3(0, 1, 0));
  pin->ComputeRotation();
  pin->ComputeTranslation();
  auto warp = kvx::SmartPointer<FlatWarp>::Take(FlatWarp::New());
  kvx::FlatScreenParameters flat;
  flat.SetMinX(-10);
  flat.SetMaxX(10);
  flat.SetMinY(-10);
  flat.SetMaxY(10);
  flat.SetWidth(2);
  flat.SetHeight(2);
  flat.SetZ(2);
  warp->SetScreenParameters(flat);
  warp->SetPinHoleProjection(pin->GetProjection());
  return warp;
}

// A projector of input range (x0, 0) .. (x0 + 99, 99) with a 2 x 2 mesh,
// seen by each camera whose box is given: input (0, 0) .. (99, 99) maps
// linearly onto the box's camera pixels. A camera without a box does not
// see it.
struct Seen
{
  bool seen;
  float x0, y0, x1, y1;
};
kvx::SmartPointer<ProjectorCalibrationBase> Projector(float x0, std::vector<Seen> const &cameras)
{
  std::vector<kvx::SmartPointer<kvx::fusiontest::Mask>> masks;
  std::vector<kvx::fusiontest::Mask *> raw;
  for (size_t c = 0; c < cameras.size(); ++c)
  {
    masks.push_back(kvx::fusiontest::BrightBox(CameraWidth, CameraHeight, 0, 0, 10, 10));
    raw.push_back(masks.back());
  }
  auto p = kvx::fusiontest::Projector(raw);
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
  p->AllocateCameraSpaceCorrespondences(int(cameras.size()));
  for (size_t c = 0; c < cameras.size(); ++c)
  {
    Seen const &s = cameras[c];
    if (!s.seen)
    {
      continue;
    }
    auto points = kvx::MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(4);
    EXPECT_EQ(points->Allocate(), 0);
    points->GetDataPointer()[0] = Vector2(s.x0, s.y0);
    points->GetDataPointer()[1] = Vector2(s.x1, s.y0);
    points->GetDataPointer()[2] = Vector2(s.x0, s.y1);
    points->GetDataPointer()[3] = Vector2(s.x1, s.y1);
    p->SetCameraSpaceCorrespondences(int(c), points);
  }
  return p;
}

struct Rig
{
  kvx::SmartPointer<ScreenRegion> region = kvx::MakeNew<ScreenRegion>();
  kvx::SmartPointer<ScreenToTextureSpace> sampling =
      kvx::SmartPointer<ScreenToTextureSpace>::Take(ScreenToTextureSpace::New());
  kvx::SmartPointer<OpenScreenToInputSpace> t =
      kvx::SmartPointer<OpenScreenToInputSpace>::Take(OpenScreenToInputSpace::New());
  std::vector<kvx::SmartPointer<ProjectorCalibrationBase>> projectors;

  Rig(int type, std::vector<kvx::SmartPointer<ProjectorCalibrationBase>> all)
      : projectors(std::move(all))
  {
    region->SetScreenType(type);
    sampling->SetScreenRegion(region);
    sampling->SetNumxMeshPoint(21);
    sampling->SetNumyMeshPoint(21);
    t->SetScreenRegion(region);
    t->SetScreenToTextureSpace(sampling);
    std::vector<ProjectorCalibrationBase *> raw;
    for (auto &p : projectors)
    {
      raw.push_back(p);
    }
    t->SetAllProjectorCalibration(int(raw.size()), raw.data());
  }
};

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}
} // namespace

TEST(ScreenToInputSpace, SamplesTakeTheInputPixelThatLightsThem)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  kvx::testing::LogCapture log;
  // The camera sees the screen 10 times larger than its picture: only the
  // middle lies inside the picture widened by 30 %. Projector 0 covers the
  // whole view; projector 1 is seen by no camera.
  auto warp = Camera(4000);
  Rig s(ScreenRegion::Flat,
        {Projector(0, {{true, -3000, -3000, 3000, 3000}}), Projector(100, {{false, 0, 0, 0, 0}})});
  ASSERT_EQ(s.t->Run({warp.Get()}), 0) << log.Text();
  EXPECT_TRUE(log.Contains("Camera Expansion Range might cause errors"));
  ASSERT_FALSE(s.sampling->UseTriangleMesh());
  std::vector<Vector2> screen(21 * 21);
  s.sampling->GetScreenSpaceGrid()->FillInPoints(screen.data());
  EXPECT_TRUE(screen.front() == Vector2(-10, -10));

  kvx::DataArray<Vector2> const *got = s.projectors[0]->GetScreenToInputSpaceCorrespondences();
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->GetNumElements(), 21u * 21u);
  int inside = 0;
  int outside = 0;
  for (size_t j = 0; j < screen.size(); ++j)
  {
    double u = 0;
    double v = 0;
    warp->Forward(screen[j].Getx(), screen[j].Gety(), u, v);
    Vector2 const q = got->GetDataPointer()[j];
    bool const inPicture = u >= -0.3 * CameraWidth && u <= 1.3 * CameraWidth &&
                           v >= -0.3 * CameraHeight && v <= 1.3 * CameraHeight;
    if (!inPicture)
    {
      EXPECT_TRUE(q == Vector2(-5, -5)) << j;
      ++outside;
      continue;
    }
    ++inside;
    // Camera pixel back through the projector's linear correspondences.
    EXPECT_NEAR(q.Getx(), (u + 3000) / 6000 * 99, 0.01) << j;
    EXPECT_NEAR(q.Gety(), (v + 3000) / 6000 * 99, 0.01) << j;
  }
  EXPECT_GT(inside, 4);
  EXPECT_GT(outside, 100);
  // The unseen projector gets every sample undefined.
  kvx::DataArray<Vector2> const *none = s.projectors[1]->GetScreenToInputSpaceCorrespondences();
  ASSERT_NE(none, nullptr);
  for (unsigned j = 0; j < none->GetNumElements(); ++j)
  {
    ASSERT_TRUE(none->GetDataPointer()[j] == Vector2(-5, -5)) << j;
  }
  EXPECT_TRUE(std::filesystem::exists(temp.File("ScreenToCameraDebug_0.jpg")));
}

TEST(ScreenToInputSpace, MatchingAProjectorSamplesItsOwnMesh)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  Rig s(ScreenRegion::Cylinder,
        {Projector(0, {{true, 10, 10, 110, 110}}), Projector(100, {{true, 100, 10, 200, 110}})});
  kvx::CylinderParameters cylinder;
  cylinder.SetHeight(2);
  cylinder.SetRadius(5);
  cylinder.SetMaxAngleInRadians(1.5);
  s.region->SetCylinderInfo(cylinder);
  s.region->SetProjectorToWhichWeShouldMatch(1);
  s.t->SetFiducialChoice(CameraToScreenTransform::TransUseProjectorToMatch);
  ASSERT_EQ(s.t->Run({nullptr}), 0);
  ASSERT_TRUE(s.sampling->UseTriangleMesh());
  EXPECT_EQ(s.sampling->GetScreenSpaceGrid(), nullptr);
  kvx::TriangleMesh const *screen = s.sampling->GetScreenSpaceMesh();
  kvx::TriangleMesh const *texture = s.sampling->GetTextureSpaceMesh();
  ASSERT_EQ(screen->GetNumPoints(), 4);
  // The cylinder's rectangle is (0, 0, 1.5, 2).
  EXPECT_TRUE(screen->GetPoint(0) == Vector2(0, 0));
  EXPECT_TRUE(screen->GetPoint(3) == Vector2(1.5f, 2));
  EXPECT_TRUE(texture->GetPoint(1) == Vector2(1, 0));
  EXPECT_TRUE(texture->GetPoint(2) == Vector2(0, 1));
  // The matched projector's samples are its own mesh points.
  kvx::DataArray<Vector2> const *own = s.projectors[1]->GetScreenToInputSpaceCorrespondences();
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->GetNumElements(), 4u);
  EXPECT_NEAR(own->GetDataPointer()[3].Getx(), 199, 1e-3);
  EXPECT_NEAR(own->GetDataPointer()[3].Gety(), 99, 1e-3);
  // Projector 0 overlaps it on camera x 100 .. 110.
  kvx::DataArray<Vector2> const *other = s.projectors[0]->GetScreenToInputSpaceCorrespondences();
  ASSERT_NE(other, nullptr);
  EXPECT_NEAR(other->GetDataPointer()[0].Getx(), 89.1, 1e-2);
  EXPECT_TRUE(other->GetDataPointer()[1] == Vector2(-5, -5));
}

TEST(ScreenToInputSpace, MatchingNeedsOneCameraAndAProjectorInRange)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  struct
  {
    int cameras;
    int matched;
    char const *text;
  } const cases[] = {
      {1, 2, "The matching projector you selected is out of range."},
      {1, -1, "The matching projector you selected is out of range."},
      {2, 0,
       "If you are matching to a specific projector, you may only use one camera. You are "
       "currently using more than 1."},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.matched);
    std::vector<Seen> const seen(size_t(c.cameras), Seen{true, 10, 10, 110, 110});
    Rig s(ScreenRegion::Cylinder, {Projector(0, seen), Projector(100, seen)});
    kvx::CylinderParameters cylinder;
    cylinder.SetHeight(2);
    cylinder.SetRadius(5);
    cylinder.SetMaxAngleInRadians(1.5);
    s.region->SetCylinderInfo(cylinder);
    s.region->SetProjectorToWhichWeShouldMatch(c.matched);
    s.t->SetFiducialChoice(CameraToScreenTransform::TransUseProjectorToMatch);
    int const e = s.t->Run(std::vector<kvx::Object *>(size_t(c.cameras), nullptr));
    EXPECT_EQ(Plain(e), 149);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e), c.text);
    EXPECT_EQ(s.projectors[0]->GetScreenToInputSpaceCorrespondences(), nullptr);
  }
}

TEST(ScreenToInputSpace, FailedCameraWeightsChangeNoProjector)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  auto warp = Camera(400);
  std::vector<Seen> const seen(2, Seen{true, 0, 0, 640, 480});
  Rig s(ScreenRegion::Flat, {Projector(0, seen), Projector(100, seen)});
  auto connectivity = kvx::MakeNew<kvx::SpatialConnectivity>();
  ASSERT_FALSE(connectivity->IsInitialized());
  s.t->SetSpatialConnectivity(connectivity);
  int const e = s.t->Run({warp.Get(), warp.Get()});
  EXPECT_EQ(Plain(e), 149);
  for (auto &p : s.projectors)
  {
    EXPECT_EQ(p->GetScreenToInputSpaceCorrespondences(), nullptr);
  }
}

namespace
{
std::string Bytes(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 6 x 6 screen mesh over (-8 .. 8)^2 for the sampling, texture alike.
void MeshSampling(ScreenToTextureSpace &sampling)
{
  auto screen = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  screen->SetNumx(6);
  screen->SetNumy(6);
  screen->SetNumPoints(36);
  screen->SetNumTriangles(50);
  EXPECT_EQ(screen->Allocate(), 0);
  for (int i = 0; i < 36; ++i)
  {
    screen->AddPoint(i, -8.0f + 3.2f * float(i % 6), -8.0f + 3.2f * float(i / 6));
  }
  screen->FillInTriangles();
  sampling.SetScreenSpaceMesh(screen);
  sampling.SetTextureSpaceMesh(screen);
}
} // namespace

TEST(ScreenToInputSpace, PicturesLeftRunningDrawWhatTheyWereGiven)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  auto warp = Camera(400);
  std::string const file = temp.File("ScreenToCameraDebug_0.jpg");
  // Waited for: the reference picture.
  std::string waited;
  {
    Rig s(ScreenRegion::Flat, {Projector(0, {{true, 0, 0, 640, 480}})});
    MeshSampling(*s.sampling);
    ASSERT_EQ(s.t->PlaceInCameras({warp.Get()}), 0);
    s.t->FinishPictures();
    waited = Bytes(file);
    // The mesh's lines are on it.
    auto reader = kvx::MakeNew<kvx::WindowsReadImageFile>();
    reader->SetFileName(file.c_str());
    ASSERT_EQ(reader->Update(), 0);
    kvx::Data2D<unsigned char, 3> const *picture = reader->GetOutput();
    int lit = 0;
    for (int y = 0; y < picture->GetHeight(); ++y)
    {
      for (int x = 0; x < picture->GetWidth(); ++x)
      {
        lit += picture->GetPixel(x, y)[0] > 100 ? 1 : 0;
      }
    }
    EXPECT_GT(lit, 500);
    std::filesystem::remove(file);
  }
  // Left running: the sampling's mesh changes at once, and the picture
  // still shows the one it was started with.
  Rig s(ScreenRegion::Flat, {Projector(0, {{true, 0, 0, 640, 480}})});
  MeshSampling(*s.sampling);
  s.t->SetWaitForPictures(false);
  ASSERT_EQ(s.t->PlaceInCameras({warp.Get()}), 0);
  kvx::TriangleMesh *mesh = s.sampling->GetScreenSpaceMesh();
  for (int i = 0; i < mesh->GetNumPoints(); ++i)
  {
    mesh->SetPoint(i) = Vector2(0, 0);
  }
  s.t->FinishPictures();
  EXPECT_EQ(Bytes(file), waited);
}

TEST(ScreenToInputSpace, PicturesOverAGridAreWrittenBeforeTheTransformReturns)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("");
  auto warp = Camera(4000);
  Rig s(ScreenRegion::Flat, {Projector(0, {{true, -3000, -3000, 3000, 3000}})});
  s.t->SetWaitForPictures(false);
  ASSERT_EQ(s.t->Run({warp.Get()}), 0);
  ASSERT_FALSE(s.sampling->UseTriangleMesh());
  // The grid's picture read the camera positions in place: done already.
  EXPECT_GT(Bytes(temp.File("ScreenToCameraDebug_0.jpg")).size(), 100u);
}
