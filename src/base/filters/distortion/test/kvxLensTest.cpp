// Lens distortion: the grid measurement and its resampling filter, the
// undoing of camera warps, the line-collinearity search and the radial and
// keystone decoupling, on synthetic distortions of known coefficients.
#include "kvxCalibrateCamera.h"
#include "kvxDecoupleRadialKeystone.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxFindRadialDistortion.h"
#include "kvxPlotterSource.h"
#include "kvxRadialWarpTransform.h"
#include "kvxSecantRootFinder.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxUndoCameraWarping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;

using ColourImage = kvx::Data2D<unsigned char, 3>;

SmartPointer<ColourImage> Picture(int width, int height)
{
  auto p = MakeNew<ColourImage>();
  p->SetWidth(width);
  p->SetHeight(height);
  p->Allocate();
  p->Zero();
  return p;
}

SmartPointer<kvx::RadialLensWarp> Lens(float cx, float cy, float k0, float k1, float k2)
{
  auto lens = MakeNew<kvx::RadialLensWarp>();
  lens->SetCenterX(cx);
  lens->SetCenterY(cy);
  lens->Setk0(k0);
  lens->Setk1(k1);
  lens->Setk2(k2);
  return lens;
}

// The text of a log line after its "KIND:.\source, line: " head.
std::string LogText(std::string const &line)
{
  std::string::size_type const comma = line.find(", ");
  std::string::size_type const colon = line.find(": ", comma);
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

// --- Radial distortion from an image grid ---------------------------------

struct GridMeasurement
{
  SmartPointer<kvx::RectilinearGrid> grid = MakeNew<kvx::RectilinearGrid>();
  SmartPointer<kvx::DataArray<Vector2>> seen = MakeNew<kvx::DataArray<Vector2>>();
  GridMeasurement(int nx, int ny, float spacing)
  {
    grid->SetOffsetx(0.0f);
    grid->SetOffsety(0.0f);
    grid->SetSpacex(spacing);
    grid->SetSpacey(spacing);
    grid->SetNumx(nx);
    grid->SetNumy(ny);
    seen->SetNumElements(static_cast<unsigned>(nx * ny));
    seen->Allocate();
  }
  Vector2 Node(int k) const
  {
    return Vector2(grid->GetPointx(k % grid->GetNumx()), grid->GetPointy(k / grid->GetNumx()));
  }
};

TEST(FindRadialDistortion, PureScaleAboutANodeHasNoDistortion)
{
  // 641 x 481 puts the optical centre at (320, 240), where node (4, 3) is seen.
  auto picture = Picture(641, 481);
  GridMeasurement m(9, 7, 10.0f);
  for (int k = 0; k < 63; ++k)
  {
    (*m.seen)[static_cast<size_t>(k)] =
        Vector2(320.0f, 240.0f) + (m.Node(k) - Vector2(40, 30)) * 2.0f;
  }
  // Unseen nodes take no part and write no line.
  for (int k : {0, 8, 20, 54, 62})
  {
    (*m.seen)[static_cast<size_t>(k)] = Vector2();
  }
  auto find = MakeNew<kvx::FindRadialDistortion>();
  find->SetCameraImage(picture);
  find->SetInputSpaceGrid(m.grid);
  find->SetCameraSpacePoints(m.seen);
  kvx::testing::LogCapture log;
  ASSERT_EQ(find->Update(), 0);
  EXPECT_FLOAT_EQ(find->GetInputCenter().Getx(), 40.0f);
  EXPECT_FLOAT_EQ(find->GetInputCenter().Gety(), 30.0f);
  EXPECT_NEAR(find->GetScaleFactor(), 2.0f, 1e-5f);
  EXPECT_NEAR(find->GetCameraCalibration()->Getk1(), 0.0f, 1e-9f);
  EXPECT_NEAR(find->GetCameraCalibration()->Getk2(), 0.0f, 1e-13f);
  EXPECT_FLOAT_EQ(find->GetCameraCalibration()->GetCenterX(), 320.0f);
  // Two passes: one line per seen node and one of the coefficients.
  EXPECT_EQ(log.CountContaining("Message:.\\kvxFindRadialDistortion"), 2 * (63 - 5 + 1));
}

TEST(FindRadialDistortion, SelfTestRecoversTheSyntheticLens)
{
  auto picture = Picture(640, 480);
  kvx::testing::LogCapture log;
  kvx::FindRadialDistortion::Test(picture);
  // The last line holds a0, a1 and a2 of the second pass.
  std::vector<std::string> const lines = log.Lines();
  ASSERT_FALSE(lines.empty());
  std::istringstream last(LogText(lines.back()));
  double a0 = 0.0, a1 = 0.0, a2 = 0.0;
  last >> a0 >> a1 >> a2;
  EXPECT_NEAR(a0, 1.0, 1e-4);
  EXPECT_NEAR(a1 / a0, 2e-7, 2e-9);
  EXPECT_NEAR(a2 / a0, 2e-11, 2e-13);
}

TEST(FindRadialDistortion, OffCentreLensIsMeasured)
{
  // A 12 x 10 grid whose optical centre falls between nodes.
  auto picture = Picture(800, 600);
  GridMeasurement m(12, 10, 60.0f);
  auto truth = Lens(399.5f, 299.5f, 1.0f, 1.5e-7f, 3e-13f);
  Vector2 const shift(63.0f, 41.0f);
  for (int k = 0; k < 120; ++k)
  {
    truth->Forward(m.Node(k) + shift, (*m.seen)[static_cast<size_t>(k)]);
  }
  auto find = MakeNew<kvx::FindRadialDistortion>();
  find->SetCameraImage(picture);
  find->SetInputSpaceGrid(m.grid);
  find->SetCameraSpacePoints(m.seen);
  ASSERT_EQ(find->Update(), 0);
  EXPECT_NEAR(find->GetInputCenter().Getx(), 399.5f - shift.Getx(), 0.05f);
  EXPECT_NEAR(find->GetInputCenter().Gety(), 299.5f - shift.Gety(), 0.05f);
  EXPECT_NEAR(find->GetScaleFactor(), 1.0f, 1e-3f);
  EXPECT_NEAR(find->GetCameraCalibration()->Getk1(), 1.5e-7f, 3e-9f);
  EXPECT_NEAR(find->GetCameraCalibration()->Getk2(), 3e-13f, 3e-14f);
}

TEST(FindRadialDistortion, TooFewNodesGive149)
{
  auto picture = Picture(640, 480);
  GridMeasurement m(4, 4, 50.0f);
  m.seen->Fill(Vector2());
  (*m.seen)[0] = Vector2(10, 10);
  (*m.seen)[5] = Vector2(60, 60);
  auto find = MakeNew<kvx::FindRadialDistortion>();
  find->SetCameraImage(picture);
  find->SetInputSpaceGrid(m.grid);
  find->SetCameraSpacePoints(m.seen);
  kvx::testing::LogCapture log;
  EXPECT_EQ(find->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("at least three are needed"));
  // Three seen nodes on one line.
  (*m.seen)[10] = Vector2(110, 110);
  EXPECT_EQ(find->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("lie on one line"));
  auto empty = MakeNew<kvx::FindRadialDistortion>();
  EXPECT_EQ(empty->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
}

TEST(FindRadialDistortion, VisualizeHelperWritesTheWarpedPicture)
{
  std::string const file =
      std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "brightwarp.bmp";
  std::filesystem::remove(file);
  auto picture = Picture(64, 48);
  unsigned char const white[3] = {200, 200, 200};
  picture->FillRectangle(white, 10, 10, 50, 40);
  auto lens = Lens(31.5f, 23.5f, 1.0f, 1e-5f, 0.0f);
  kvx::FindRadialDistortion::VisualizeHelper(picture, lens);
  EXPECT_TRUE(std::filesystem::exists(file));
}

// --- Resampling through a lens ---------------------------------------------

SmartPointer<kvx::Data2D<unsigned char, 1>> Ramp(int width, int height)
{
  auto p = MakeNew<kvx::Data2D<unsigned char, 1>>();
  p->SetWidth(width);
  p->SetHeight(height);
  p->Allocate();
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      *p->GetPixel(x, y) = static_cast<unsigned char>(10 * x + 50 * y);
    }
  }
  return p;
}

using MaskTransform = kvx::RadialWarpTransform<kvx::Data2D<unsigned char, 1>>;

SmartPointer<MaskTransform> Resample(kvx::Data2D<unsigned char, 1> *input,
                                     kvx::RadialLensWarp *lens)
{
  auto t = SmartPointer<MaskTransform>::Take(MaskTransform::New());
  t->SetInput(input);
  EXPECT_EQ(t->SetOutputImageSizeToInputImageSize(), 0);
  t->SetRadialWarp(lens);
  EXPECT_EQ(t->Update(), 0);
  return t;
}

TEST(RadialWarpTransform, IdentityCopiesThePicture)
{
  auto input = Ramp(5, 4);
  auto lens = Lens(2.0f, 1.5f, 1.0f, 0.0f, 0.0f);
  auto t = Resample(input, lens);
  for (int y = 0; y < 4; ++y)
  {
    for (int x = 0; x < 5; ++x)
    {
      EXPECT_EQ(*t->GetOutput()->GetPixel(x, y), *input->GetPixel(x, y));
    }
  }
  EXPECT_STREQ(t->GetClassName(), "RadialWarpTransform");
}

TEST(RadialWarpTransform, EdgesAndBilinearSamples)
{
  auto input = Ramp(5, 4);
  // Source = 2 (x, y): output (2, 1) reads the last column exactly,
  // (3, 0) lies beyond it.
  auto twice = Lens(0.0f, 0.0f, 2.0f, 0.0f, 0.0f);
  auto t = Resample(input, twice);
  EXPECT_EQ(*t->GetOutput()->GetPixel(2, 1), *input->GetPixel(4, 2));
  EXPECT_EQ(*t->GetOutput()->GetPixel(2, 0), *input->GetPixel(4, 0));
  EXPECT_EQ(*t->GetOutput()->GetPixel(3, 0), 0);
  EXPECT_EQ(*t->GetOutput()->GetPixel(0, 2), 0); // row 4 does not exist
  // Source = 1 + 1.5 (x - 1, y - 1): (0, y) reads x = -0.5 (black); (2, 2)
  // reads (2.5, 2.5), the mean of four ramp values, rounded.
  auto oneHalf = Lens(1.0f, 1.0f, 1.5f, 0.0f, 0.0f);
  auto u = Resample(input, oneHalf);
  EXPECT_EQ(*u->GetOutput()->GetPixel(0, 1), 0);
  EXPECT_EQ(*u->GetOutput()->GetPixel(2, 2), 150);
  auto noWarp = SmartPointer<MaskTransform>::Take(MaskTransform::New());
  noWarp->SetInput(input);
  noWarp->SetOutputImageSizeToInputImageSize();
  EXPECT_EQ(noWarp->Update(), kvx::KVX_INVALID_PARAMETERS);
}

// --- Undoing camera warping -------------------------------------------------

SmartPointer<kvx::DataArray<Vector2>> Spots()
{
  auto p = MakeNew<kvx::DataArray<Vector2>>();
  p->SetNumElements(5);
  p->Allocate();
  (*p)[0] = Vector2(100.0f, 80.0f);
  (*p)[1] = Vector2(-5.0f, -5.0f);
  (*p)[2] = Vector2(600.0f, 420.0f);
  (*p)[3] = Vector2(-5.0f, 300.0f); // only one coordinate -5: an ordinary point
  (*p)[4] = Vector2(320.0f, 240.0f);
  return p;
}

SmartPointer<kvx::KeystoneWarp> Keystone()
{
  auto k = MakeNew<kvx::KeystoneWarp>();
  double const p[7] = {0.05, -0.04, 0.02, 10.0, -20.0, 900.0, 1000.0};
  k->SetParameters(p);
  k->SetCenterX(319.5);
  k->SetCenterY(239.5);
  return k;
}

TEST(UndoCameraWarping, RadialWarpRoundTrip)
{
  auto points = Spots();
  auto original = Spots();
  auto lens = Lens(319.5f, 239.5f, 1.0f, 3e-7f, 1e-12f);
  auto undo = MakeNew<kvx::UndoCameraWarping>();
  undo->SetPoints(points);
  undo->SetRadialWarp(lens);
  EXPECT_EQ(undo->Update(), 0);
  EXPECT_NE((*points)[0].Getx(), (*original)[0].Getx());
  EXPECT_EQ((*points)[1].Getx(), -5.0f);
  undo->SetUndoCameraWarping(0);
  EXPECT_EQ(undo->Update(), 0);
  // The inverse stops within 0.001 of the radius.
  Vector2 const c(319.5f, 239.5f);
  for (unsigned i = 0; i < 5; ++i)
  {
    float const tolerance = 0.0011f * std::sqrt((*original)[i].DistanceSquared(c)) + 1e-3f;
    EXPECT_NEAR((*points)[i].Getx(), (*original)[i].Getx(), tolerance) << i;
    EXPECT_NEAR((*points)[i].Gety(), (*original)[i].Gety(), tolerance) << i;
  }
  EXPECT_EQ((*points)[1], Vector2(-5.0f, -5.0f));
}

TEST(UndoCameraWarping, RedoAppliesKeystoneThenLens)
{
  auto points = Spots();
  auto lens = Lens(319.5f, 239.5f, 1.0f, 3e-7f, 0.0f);
  auto keystone = Keystone();
  auto undo = MakeNew<kvx::UndoCameraWarping>();
  undo->SetPoints(points);
  undo->SetRadialWarp(lens);
  undo->SetKeystoneWarp(keystone);
  undo->SetUndoCameraWarping(0);
  undo->Update();
  auto original = Spots();
  Vector2 planar;
  keystone->Forward((*original)[2], planar);
  Vector2 expected;
  lens->Forward(planar, expected);
  EXPECT_FLOAT_EQ((*points)[2].Getx(), expected.Getx());
  EXPECT_FLOAT_EQ((*points)[2].Gety(), expected.Gety());
  EXPECT_EQ((*points)[1], Vector2(-5.0f, -5.0f));
  // Undoing removes both again.
  undo->SetUndoCameraWarping(1);
  undo->Update();
  for (unsigned i : {0u, 2u, 3u, 4u})
  {
    EXPECT_NEAR((*points)[i].Getx(), (*original)[i].Getx(), 0.6f) << i;
    EXPECT_NEAR((*points)[i].Gety(), (*original)[i].Gety(), 0.6f) << i;
  }
}

TEST(UndoCameraWarping, NothingToApplyLeavesThePoints)
{
  auto points = Spots();
  auto undo = MakeNew<kvx::UndoCameraWarping>();
  EXPECT_EQ(undo->Update(), 0); // no points at all
  undo->SetPoints(points);
  undo->SetRadialWarp(MakeNew<kvx::RadialLensWarp>()); // not initialised
  EXPECT_EQ(undo->Update(), 0);
  auto original = Spots();
  for (unsigned i = 0; i < 5; ++i)
  {
    EXPECT_EQ((*points)[i], (*original)[i]);
  }
  std::ostringstream os;
  undo->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("RadialLensWarp:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("KeystoneWarp:  NULL"), std::string::npos);
  EXPECT_NE(os.str().find("UndoCameraWarping 1"), std::string::npos);
}

// --- Camera lens calibration from straight lines ---------------------------

class CalibrateCameraProbe : public kvx::CalibrateCamera
{
public:
  kvxNewMacro(CalibrateCameraProbe);
  using kvx::CalibrateCamera::CalculateDataSetError;
  using kvx::CalibrateCamera::CalculateError;
  using kvx::CalibrateCamera::SearchDirection;
  using kvx::CalibrateCamera::TestCalculateDataSetError;
};

TEST(CalibrateCamera, SelfTestAndCollinearity)
{
  EXPECT_EQ(CalibrateCameraProbe::TestCalculateDataSetError(), 0);
  float const x[3] = {2, 2, 2};
  float const y[3] = {1, 5, 9};
  EXPECT_TRUE(std::isnan(CalibrateCameraProbe::CalculateDataSetError(3, x, y)));
  float const bent[3] = {0, 1, 0};
  float const xs[3] = {0, 1, 2};
  EXPECT_NEAR(CalibrateCameraProbe::CalculateDataSetError(3, xs, bent), 2.0 / 3.0, 1e-12);
}

TEST(CalibrateCamera, SearchLowersTheErrorAndKeepsZeroParameters)
{
  auto calibrate = SmartPointer<CalibrateCameraProbe>::Take(CalibrateCameraProbe::New());
  kvx::testing::LogCapture log;
  EXPECT_EQ(calibrate->Update(), 0);
  std::vector<double> errors;
  for (std::string const &line : log.Lines())
  {
    std::string const text = LogText(line);
    if (text.rfind("Error: ", 0) == 0)
    {
      errors.push_back(std::stod(text.substr(7)));
    }
  }
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_LE(errors.back(), errors.front());
  // A parameter of value 0 has a step of 0 and stays.
  float p[4] = {320.0f, 240.0f, 2e-6f, 0.0f};
  calibrate->GetWarper()->OldSetParameters(p);
  calibrate->SearchDirection(3, 10);
  calibrate->GetWarper()->OldGetParameters(p);
  EXPECT_EQ(p[3], 0.0f);
  std::ostringstream os;
  calibrate->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Warper Not Null"), std::string::npos);
  kvx::testing::ScratchDir dir;
  EXPECT_EQ(calibrate->WriteCalibrationParameters(dir.File("lens.txt").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("lens.txt")));
}

// --- Radial and keystone decoupling ----------------------------------------

// A photographed grid: a square grid of spots on the projector's plane, seen
// through a known keystone and then a known lens about the image centre.
struct PhotographedGrid
{
  int width;
  int height;
  int nx = 11;
  int ny = 11;
  SmartPointer<kvx::KeystoneWarp> keystone = MakeNew<kvx::KeystoneWarp>();
  SmartPointer<kvx::RadialLensWarp> lens;
  SmartPointer<kvx::DataArray<Vector2>> spots = MakeNew<kvx::DataArray<Vector2>>();
  std::vector<Vector2> undistorted;

  // `scale` enlarges the picture, the focal length and the spots' radii
  // alike.
  PhotographedGrid(float k1, float k2, int scale = 1) : width(1280 * scale), height(960 * scale)
  {
    double const p[7] = {0.06, -0.05, 0.01, 15.0, -10.0, 400.0, 1500.0 * scale};
    keystone->SetParameters(p);
    keystone->SetCenterX((width - 1) / 2.0);
    keystone->SetCenterY((height - 1) / 2.0);
    lens = Lens(width * 0.5f - 0.5f, height * 0.5f - 0.5f, 1.0f, k1, k2);
    spots->SetNumElements(static_cast<unsigned>(nx * ny));
    spots->Allocate();
    for (int j = 0; j < ny; ++j)
    {
      for (int i = 0; i < nx; ++i)
      {
        // The plane spans +-100 like the keystone fit's rectangle.
        Vector2 const plane(-100.0f + 200.0f * i / (nx - 1), -100.0f + 200.0f * j / (ny - 1));
        Vector2 ideal;
        keystone->Forward(plane, ideal);
        undistorted.push_back(ideal);
        lens->Forward(ideal, (*spots)[static_cast<size_t>(j * nx + i)]);
      }
    }
  }

  SmartPointer<kvx::DecoupleRadialKeystone> Decoupler() const
  {
    auto d = MakeNew<kvx::DecoupleRadialKeystone>();
    d->SetImageSizeX(width);
    d->SetImageSizeY(height);
    d->SetGridWidth(nx);
    d->SetGridHeight(ny);
    d->SetImagePoints(spots);
    return d;
  }
};

struct LensCase
{
  int scale; // of the picture
  float k1;  // per squared pixel
  float k2;  // per pixel^4
};

class DecoupleLens : public ::testing::TestWithParam<LensCase>
{
};

// Radii of thousands of pixels (the larger picture) come out as well as
// those of a small one.
TEST_P(DecoupleLens, RecoversLensAndKeystone)
{
  LensCase const tc = GetParam();
  PhotographedGrid g(tc.k1, tc.k2, tc.scale);
  auto d = g.Decoupler();
  int const result = d->Update();
  EXPECT_EQ(result, 0);
  float p[4];
  d->GetRadialWarp()->OldGetParameters(p);
  EXPECT_FLOAT_EQ(p[0], g.width * 0.5f - 0.5f);
  EXPECT_FLOAT_EQ(p[1], g.height * 0.5f - 0.5f);
  EXPECT_NEAR(p[2], tc.k1, 0.005f * tc.k1);
  EXPECT_NEAR(p[3], tc.k2, 0.02f * tc.k2);
  // The lens removed, the keystone maps the plane onto the spots.
  kvx::KeystoneWarp *keystone = d->GetKeystoneWarp();
  ASSERT_TRUE(keystone);
  double worst = 0.0;
  for (int k = 0; k < g.nx * g.ny; ++k)
  {
    Vector2 corrected;
    d->GetRadialWarp()->Invert((*g.spots)[static_cast<size_t>(k)], corrected);
    Vector2 plane;
    keystone->Invert(corrected, plane);
    Vector2 back;
    keystone->Forward(plane, back);
    worst = std::max(worst, static_cast<double>(std::sqrt(back.DistanceSquared(corrected))));
    worst = std::max(worst,
                     static_cast<double>(std::sqrt(corrected.DistanceSquared(g.undistorted[k]))));
  }
  // Within the radial inverse's tolerance of 0.001 of the radius.
  EXPECT_LT(worst, tc.scale * 1.0);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DecoupleLens,
                         ::testing::Values(LensCase{1, 1.2e-7f, 2e-13f},
                                           LensCase{5, 1.2e-7f / 25, 2e-13f / 625}));

TEST(DecoupleRadialKeystone, LimitsEndAtOnce)
{
  PhotographedGrid g(1e-7f, 1e-13f);
  auto d = g.Decoupler();
  d->SetTolerance(100.0f);
  EXPECT_EQ(d->Update(), 0);
  EXPECT_EQ(d->GetKeystoneWarp(), nullptr); // nothing estimated
  ASSERT_TRUE(d->GetResultPicture());
  // The measured spots are painted.
  Vector2 const s = (*g.spots)[0];
  unsigned char const *pixel = d->GetResultPicture()->GetOutput()->GetPixel(
      static_cast<int>(std::floor(s.Getx() + 0.5f)), static_cast<int>(std::floor(s.Gety() + 0.5f)));
  EXPECT_EQ(pixel[0], 250);
  d->SetTolerance(0.001f);
  d->SetMaxIterations(0);
  EXPECT_EQ(d->Update(), 1);
  // Missing inputs.
  auto empty = MakeNew<kvx::DecoupleRadialKeystone>();
  EXPECT_EQ(empty->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
}

TEST(DecoupleRadialKeystone, RadialCorrectionLeavesTheCentre)
{
  // warpFunc is R (1 + a R^2 + b R^4) - ZERODIST of the static model; the
  // root finder inverts it within 0.01.
  PhotographedGrid g(1.2e-7f, 2e-13f);
  (*g.spots)[60] = Vector2(639.5f, 479.5f);
  auto d = g.Decoupler();
  d->SetMaxIterations(1);
  d->Update();
  kvx::DecoupleRadialKeystone::ResultPictureSource *picture = d->GetResultPicture();
  ASSERT_TRUE(picture);
  // The work points are the last correction: the centre spot stays.
  kvx::DataArray<Vector2> *work = picture->GetPoints();
  EXPECT_EQ((*work)[60], Vector2(639.5f, 479.5f));
  // Others moved towards the centre (barrel correction of a positive k).
  EXPECT_LT(std::fabs((*work)[0].Getx() - 639.5f), std::fabs((*g.spots)[0].Getx() - 639.5f));
}

TEST(DecoupleRadialKeystone, ShowResultsWritesThePicture)
{
  PhotographedGrid g(1.2e-7f, 2e-13f);
  auto d = g.Decoupler();
  kvx::testing::ScratchDir dir;
  EXPECT_EQ(d->ShowResults(dir.File("early.bmp").c_str()) & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
  d->Update();
  EXPECT_EQ(d->ShowResults(dir.File("decoupled.bmp").c_str()), 0);
  EXPECT_TRUE(std::filesystem::exists(dir.File("decoupled.bmp")));
}

TEST(DecoupleRadialKeystone, DegenerateGridGivesAnError)
{
  // Every spot at the image centre: no radius to fit a lens to.
  PhotographedGrid g(1.2e-7f, 2e-13f);
  g.spots->Fill(Vector2(639.5f, 479.5f));
  auto d = g.Decoupler();
  kvx::testing::LogCapture log;
  EXPECT_EQ(d->Update() & 0x7FFF, kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxDecoupleRadialKeystone"));
}

class DecoupleRadialKeystoneProbe : public kvx::DecoupleRadialKeystone
{
public:
  using kvx::DecoupleRadialKeystone::ClaimStaticModel;
  using kvx::DecoupleRadialKeystone::ReleaseStaticModel;
};

TEST(DecoupleRadialKeystone, SecondDecouplingWhileOneRunsFails)
{
  PhotographedGrid g(1.2e-7f, 2e-13f);
  auto d = g.Decoupler();
  // Another decoupling holds the static model.
  ASSERT_TRUE(DecoupleRadialKeystoneProbe::ClaimStaticModel());
  kvx::testing::LogCapture log;
  EXPECT_EQ(d->Update(), kvx::KVX_THREAD_NOT_FINISHED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_EQ(d->ShowResults("unused.bmp") & 0x7FFF, kvx::KVX_THREAD_NOT_FINISHED);
  EXPECT_TRUE(log.Contains("Another radial and keystone decoupling is running"));
  EXPECT_EQ(d->GetResultPicture(), nullptr);
  DecoupleRadialKeystoneProbe::ReleaseStaticModel();
  EXPECT_EQ(d->Update(), 0);
}

double Cubic(double x)
{
  return x * x * x - 8.0;
}

double Flat(double)
{
  return 1.0;
}

TEST(SecantRootFinder, FindsTheRootOrKeepsTheLastEstimate)
{
  EXPECT_NEAR(kvx::rtsec(&Cubic, 1.0, 3.0, 1e-10), 2.0, 1e-9);
  kvx::testing::LogCapture log;
  double const r = kvx::rtsec(&Flat, 1.0, 3.0, 1e-6);
  EXPECT_TRUE(std::isfinite(r));
  EXPECT_TRUE(log.Contains("Maximum number of iterations exceeded in rtsec"));
}

TEST(PlotterSource, DrawsFramePointsAndZeroLines)
{
  using Plot = kvx::PlotterSource<kvx::ColorImage<unsigned char>>;
  auto plot = SmartPointer<Plot>::Take(Plot::New());
  EXPECT_EQ(plot->SetSize(100, 50), 0);
  plot->SetRanges(-1.0, 1.0, 0.0, 2.0);
  unsigned char const frame[3] = {1, 1, 1};
  unsigned char const zero[3] = {2, 2, 2};
  unsigned char const dot[3] = {3, 3, 3};
  plot->SetFrameColor(frame);
  plot->SetZeroLineColor(zero);
  plot->SetForeground(dot);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(2);
  points->Allocate();
  (*points)[0] = Vector2(0.5f, 1.0f);
  (*points)[1] = Vector2(5.0f, 1.0f); // outside the range
  plot->SetPoints(points);
  plot->Update();
  auto *out = plot->GetOutput();
  EXPECT_EQ(out->GetPixel(10, 5)[0], 1);  // frame corner
  EXPECT_EQ(out->GetPixel(50, 25)[0], 2); // x = 0 line
  EXPECT_EQ(out->GetPixel(70, 25)[0], 3); // (0.5, 1)
  EXPECT_EQ(out->GetPixel(30, 20)[0], 0); // background
}
} // namespace
