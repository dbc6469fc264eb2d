#include "kvxCameraImageWeightCalculator.h"

#include "kvxCameraSpaceToAndFromInputSpace.h"
#include "kvxErrorHelper.h"
#include "kvxFusionTestSupport.h"
#include "kvxManhattanDistance.h"
#include "kvxMemoryDisplay.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSpatialConnectivity.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::CameraImageWeightCalculator;
using kvx::CameraSpaceToAndFromInputSpace;
using namespace kvx::fusiontest;

namespace
{
using Weights = kvx::MonochromeImage<unsigned short>;

int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}

kvx::SmartPointer<Weights> Distances(kvx::SmartPointer<Gray> const &mask)
{
  auto d = kvx::MakeNew<kvx::ManhattanDistance<Gray>>();
  d->SetInput(mask);
  EXPECT_EQ(d->SetOutputImageSizeToInputImageSize(), 0);
  EXPECT_EQ(d->Update(), 0);
  return kvx::SmartPointer<Weights>(d->GetOutput());
}

unsigned short At(kvx::Data2D<unsigned short, 1> const *w, int x, int y)
{
  return *w->GetPixel(x, y);
}
} // namespace

TEST(ManhattanDistance, SquarePixelAndBorder)
{
  auto square = GrayPicture(9, 9);
  for (int y = 2; y < 7; ++y)
  {
    for (int x = 2; x < 7; ++x)
    {
      *square->GetPixel(x, y) = 1;
    }
  }
  auto d = Distances(square);
  for (int i = 2; i < 7; ++i)
  {
    // Every side of the edge ring is 0, whatever the pass direction.
    EXPECT_EQ(At(d, i, 2), 0);
    EXPECT_EQ(At(d, i, 6), 0);
    EXPECT_EQ(At(d, 2, i), 0);
    EXPECT_EQ(At(d, 6, i), 0);
  }
  EXPECT_EQ(At(d, 3, 3), 1);
  EXPECT_EQ(At(d, 5, 5), 1);
  EXPECT_EQ(At(d, 4, 3), 1);
  EXPECT_EQ(At(d, 4, 4), 2);
  EXPECT_EQ(At(d, 0, 0), 0);

  auto one = GrayPicture(5, 5);
  *one->GetPixel(2, 2) = 1;
  EXPECT_EQ(At(Distances(one), 2, 2), 0);

  auto full = GrayPicture(5, 5);
  full->Fill(1);
  auto f = Distances(full);
  EXPECT_EQ(At(f, 0, 2), 0);
  EXPECT_EQ(At(f, 4, 2), 0);
  EXPECT_EQ(At(f, 2, 4), 0);
  EXPECT_EQ(At(f, 1, 1), 1);
  EXPECT_EQ(At(f, 2, 2), 2);
}

TEST(CameraSpaceToAndFromInputSpace, InputSpaceIsTheMonitorSizeAndOutsideIsZero)
{
  auto display = TwoMonitors();
  auto p = Shifted(display, 1, {3});
  auto camera = GrayPicture(40, 20);
  for (int y = 0; y < 20; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      *camera->GetPixel(x, y) = static_cast<unsigned char>(x + 1);
    }
  }
  Gray *input = CameraSpaceToAndFromInputSpace::MapCameraSpaceImageToInputSpace(camera, p, 0, 1);
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->GetWidth(), 16);
  EXPECT_EQ(input->GetHeight(), 12);
  EXPECT_EQ(*input->GetPixel(5, 6), 5 + 3 + 1);

  // Back into a camera: nearest sampling copies values; outside the mesh 0.
  Gray *back = CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
      input, static_cast<kvx::ProjectorCalibrationData const *>(p), 0, 1, 40, 20);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(*back->GetPixel(8, 10), 9);
  EXPECT_EQ(*back->GetPixel(1, 10), 0);
  EXPECT_EQ(*back->GetPixel(30, 10), 0);
  EXPECT_EQ(*back->GetPixel(8, 1), 0);

  // The calibration overload takes the bright image's size.
  Gray *sized =
      CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(input, p.Get(), 0, 1);
  ASSERT_NE(sized, nullptr);
  EXPECT_EQ(sized->GetWidth(), 40);
  EXPECT_EQ(sized->GetHeight(), 20);
  sized->Release();
  back->Release();
  input->Release();
}

TEST(CameraSpaceToAndFromInputSpace, LensStepOnlyForCorrectedStateWithLens)
{
  auto display = TwoMonitors();
  auto camera = GrayPicture(40, 20);
  for (int y = 0; y < 20; ++y)
  {
    for (int x = 0; x < 40; ++x)
    {
      *camera->GetPixel(x, y) = static_cast<unsigned char>(4 * x + y);
    }
  }
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const parameters[6] = {20, 10, 0, 0, 0.3, 0.05};
  lens->SetParameters(parameters);

  auto map = [&](bool withLens, kvx::ProjectorCalibrationData::CameraCorrespondencesState state)
  {
    auto p = Shifted(display, 0, {3});
    if (withLens)
    {
      p->SetRadialLensWarp(0, lens);
    }
    p->SetCorrespondenceState(state);
    auto out = kvx::SmartPointer<Gray>::Take(
        CameraSpaceToAndFromInputSpace::MapCameraSpaceImageToInputSpace(camera, p, 0, 1));
    EXPECT_NE(out.Get(), nullptr);
    std::vector<unsigned char> v(out->GetDataPointer(), out->GetDataPointer() + 16 * 12);
    return v;
  };
  auto const plain = map(false, kvx::ProjectorCalibrationData::CameraCorrected);
  EXPECT_EQ(map(true, kvx::ProjectorCalibrationData::Raw), plain);
  EXPECT_NE(map(true, kvx::ProjectorCalibrationData::CameraCorrected), plain);
}

TEST(CameraImageWeightCalculator, RefusesOneCameraAndMissingConnectivity)
{
  auto display = TwoMonitors();
  auto p0 = Shifted(display, 0, {2});
  auto p1 = Shifted(display, 1, {12});
  kvx::ProjectorCalibrationBase *all[] = {p0, p1};
  kvx::testing::LogCapture log;
  {
    auto w = kvx::MakeNew<CameraImageWeightCalculator>();
    w->SetSpatialConnectivity(Seen({{0, 1}}));
    w->SetAllProjectorCalibration(2, all);
    int const e = w->Update();
    EXPECT_EQ(Plain(e), 149);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
                 "Should not calculate weights with only 1 camera");
  }
  {
    auto w = kvx::MakeNew<CameraImageWeightCalculator>();
    w->SetSpatialConnectivity(kvx::SmartPointer<Connectivity>::Take(Connectivity::New()));
    w->SetAllProjectorCalibration(2, all);
    int const e = w->Update();
    EXPECT_EQ(Plain(e), 149);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(e),
                 "CameraWeights depend on Spatial Connectivity, which was not provided");
    EXPECT_EQ(w->GetOutput(0), nullptr);
  }
}

TEST(CameraImageWeightCalculator, CameraSeeingNoProjectorIs181)
{
  auto display = TwoMonitors();
  auto p0 = Shifted(display, 0, {2, -1});
  auto p1 = Shifted(display, 1, {12, -1});
  kvx::ProjectorCalibrationBase *all[] = {p0, p1};
  auto w = kvx::MakeNew<CameraImageWeightCalculator>();
  w->SetSpatialConnectivity(Seen({{0, 1}, {1}}));
  w->SetAllProjectorCalibration(2, all);
  kvx::testing::LogCapture log;
  EXPECT_EQ(Plain(w->Update()), 181);
  EXPECT_EQ(w->GetOutput(0), nullptr);
  EXPECT_EQ(w->GetOutput(1), nullptr);
}

TEST(CameraImageWeightCalculator, SeamOfASingleCameraProjectorIsPrunedFromTheOthers)
{
  auto display = TwoMonitors();
  // Camera 0 sees 0 at x 2..17 and 1 at 12..27; camera 1 sees 1 at 10..25.
  auto p1 = Shifted(display, 1, {12, 10});
  struct Case
  {
    char const *name;
    std::vector<int> shift0;
    std::vector<std::vector<int>> seen;
    bool pruned;
  } const cases[] = {
      {"0 seen by camera 0 alone", {2, -1}, {{0, 1}, {1}}, true},
      {"0 seen by both cameras", {2, 24}, {{0, 1}, {0, 1}}, false},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.name);
    auto p0 = Shifted(display, 0, c.shift0);
    kvx::ProjectorCalibrationBase *all[] = {p0, p1};
    auto w = kvx::MakeNew<CameraImageWeightCalculator>();
    w->SetSpatialConnectivity(Seen(c.seen));
    w->SetAllProjectorCalibration(2, all);
    ASSERT_EQ(w->Update(), 0);
    auto const *w0 = w->GetOutput(0);
    auto const *w1 = w->GetOutput(1);
    ASSERT_NE(w0, nullptr);
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->GetWidth(), 40);
    // Camera 0 keeps the union of both projectors: x 2..27.
    EXPECT_EQ(At(w0, 2, 9), 0);
    EXPECT_EQ(At(w0, 14, 9), 5);
    if (c.pruned)
    {
      // The overlap x 10..15 of camera 1 is gone; 16 is the new edge.
      EXPECT_EQ(At(w1, 12, 9), 0);
      EXPECT_EQ(At(w1, 15, 9), 0);
      EXPECT_EQ(At(w1, 16, 9), 0);
      EXPECT_EQ(At(w1, 17, 9), 1);
    }
    else
    {
      EXPECT_EQ(At(w1, 12, 9), 2);
      EXPECT_EQ(At(w1, 16, 9), 5);
    }
  }
}
