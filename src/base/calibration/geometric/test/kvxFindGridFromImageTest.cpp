#include "kvxFindGridFromImage.h"

#include "kvxDetectGridRPTV.h"
#include "kvxDisplayOrientation.h"
#include "kvxGridContainer.h"
#include "kvxImageWriter.h"
#include "kvxSpotPatternPictures.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using kvx::FindGridFromImage;
using kvx::Vector2;
using kvx::testing::SpotScene;

namespace
{
// Opens the protected steps to the tests.
class Finder : public FindGridFromImage
{
public:
  static Finder *New() { return new Finder; }
  using FindGridFromImage::TryToFitPartialPattern;
  using FindGridFromImage::WorkExtraHardOnEdgeSpots;
  using FindGridFromImage::WorkExtraHardOnEdgeSpotsB;
};

// A finder set up as the calibration sets it up for the scene.
kvx::SmartPointer<Finder> MakeFinder(SpotScene const &scene,
                                     kvx::RunLengthEncodedImage<unsigned char> *bright)
{
  auto f = kvx::SmartPointer<Finder>::Take(Finder::New());
  f->SetBrightImage(bright);
  f->SetBrightAverageIntensity(630);
  f->SetLowIntensityThresholdMultiplier(1.0f);
  f->SetOverrideLowIntensityThresholdMultiplier(-1.0f);
  f->SetIgnoreEdgeSpots(0);
  f->SetColorChannelUsed(-1);
  f->SetBrightColorChannelUsed(-1);
  f->SetStepX(1);
  f->SetStepY(1);
  f->SetExpectedPixelX(scene.SpotSize + 1);
  f->SetExpectedPixelY(scene.SpotSize + 1);
  f->SetDesiredSpotSpacing(float(scene.Pitch) / float(scene.SpotSize + 1) - 1.0f);
  f->SetLowSizeFractionalThreshold(0.5f);
  f->SetHighSizeFractionalThreshold(2.0f);
  f->SetGridDetectorMaxAngleThreshold(0.2617994f);
  return f;
}

std::vector<Vector2> Unset(int n)
{
  return std::vector<Vector2>(size_t(n), Vector2(-5, -5));
}

bool IsUnset(Vector2 const &v)
{
  return v.Getx() == -5.0f && v.Gety() == -5.0f;
}

// A detector whose cells hold the given ids, row by row.
kvx::SmartPointer<kvx::DetectGridRPTV> Detector(int numx, int numy, std::vector<int> const &ids)
{
  auto d = kvx::MakeNew<kvx::DetectGridRPTV>();
  d->SetGridSize(numx, numy);
  kvx::GridContainer *c = d->GetGridContainer();
  c->SetDetectEntireGrid();
  for (int y = 0; y < numy; ++y)
  {
    for (int x = 0; x < numx; ++x)
    {
      c->SetGridSpotId(c->GetGridSpot(x, y), ids[size_t(y * numx + x)]);
    }
  }
  return d;
}

int Cell(kvx::DetectGridRPTV *d, int x, int y)
{
  kvx::GridContainer *c = d->GetGridContainer();
  return c->GetGridSpotId(c->GetGridSpot(x, y));
}
} // namespace

TEST(FindGridFromImage, FillsTheOutputAsTheOrientationTableSays)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  kvx::testing::ScopedTempDirectory temp;
  int const n = 4;
  // Output index of detected cell (i, j): start + i * inc + j * rowInc.
  struct Row
  {
    int inc, rowInc, start;
  } const table[8] = {{1, n, 0},      {n, -1, n - 1}, {-1, -n, n * n - 1},  {-n, 1, (n - 1) * n},
                      {-1, n, n - 1}, {n, 1, 0},      {1, -n, (n - 1) * n}, {-n, -1, n * n - 1}};
  for (int o = 0; o < 8; ++o)
  {
    auto f = MakeFinder(scene, bright.Get());
    f->SetDetectAllSpots(n, n, o, false);
    auto out = Unset(n * n);
    ASSERT_EQ(f->FindGrid(picture.Get(), 16, 16, 16, out.data(), 1, 0), 0) << o;
    for (int j = 0; j < n; ++j)
    {
      for (int i = 0; i < n; ++i)
      {
        Vector2 const &v = out[size_t(table[o].start + i * table[o].inc + j * table[o].rowInc)];
        EXPECT_NEAR(v.Getx(), scene.CentreX(i), 0.3) << o << " " << i << " " << j;
        EXPECT_NEAR(v.Gety(), scene.CentreY(j), 0.3) << o << " " << i << " " << j;
      }
    }
    f->CleanUp();
    EXPECT_EQ(f->GetGridDetector(), nullptr);
    EXPECT_EQ(f->GetBrightImage(), nullptr);
  }
  EXPECT_FALSE(kvx::testing::ReadFile(temp.File("imagechecker6_p01_c00.tif")).empty());
}

// Pictures written in the background are the bytes the finder writes at
// once; given under one name one after another, the last one stays, and
// the finder's end waits for them.
TEST(FindGridFromImage, PicturesInTheBackgroundAreThoseWrittenAtOnce)
{
  SpotScene scene;
  auto picture = scene.Draw();
  // The same spots with one dim pixel more in a corner: another picture.
  auto marked = scene.Draw();
  marked->GetDataPointer()[0] = 7;
  auto bright = scene.Bright();
  kvx::testing::ScopedTempDirectory temp;
  int const n = 4;
  auto find = [&](FindGridFromImage *f, kvx::Data2D<unsigned char, 3> *p, int projector)
  {
    f->SetBrightImage(bright.Get());
    f->SetDetectAllSpots(n, n, 0, false);
    auto out = Unset(n * n);
    EXPECT_EQ(f->FindGrid(p, 16, 16, 16, out.data(), projector, 0), 0);
    f->CleanUp();
    return out;
  };
  auto read = [&](int projector)
  {
    char name[64];
    std::snprintf(name, sizeof(name), "imagechecker6_p%02d_c00.tif", projector);
    return kvx::testing::ReadFile(temp.File(name));
  };
  std::vector<Vector2> atOnce;
  {
    auto f = MakeFinder(scene, bright.Get());
    EXPECT_FALSE(f->GetDiagnosticPicturesInBackground());
    atOnce = find(f.Get(), picture.Get(), 1);
    find(f.Get(), marked.Get(), 2);
  }
  std::string const plain = read(1);
  std::string const other = read(2);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(other.empty());
  ASSERT_TRUE(plain != other);
  {
    auto f = MakeFinder(scene, bright.Get());
    f->SetDiagnosticPicturesInBackground(true);
    EXPECT_TRUE(f->GetDiagnosticPicturesInBackground());
    auto const later = find(f.Get(), picture.Get(), 3);
    for (size_t i = 0; i < atOnce.size(); ++i)
    {
      EXPECT_EQ(later[i].Getx(), atOnce[i].Getx()) << i;
      EXPECT_EQ(later[i].Gety(), atOnce[i].Gety()) << i;
    }
  }
  // The finder is gone: its picture is on disk.
  EXPECT_TRUE(read(3) == plain);

  auto f = MakeFinder(scene, bright.Get());
  f->SetDiagnosticPicturesInBackground(true);
  for (int round = 0; round < 7; ++round)
  {
    find(f.Get(), round % 2 == 0 ? marked.Get() : picture.Get(), 4);
  }
  find(f.Get(), marked.Get(), 4);
  FindGridFromImage::WaitForDiagnosticPictures();
  EXPECT_TRUE(read(4) == other);
  // A picture written at once comes after those of the background.
  find(f.Get(), picture.Get(), 4);
  f->SetDiagnosticPicturesInBackground(false);
  find(f.Get(), marked.Get(), 4);
  EXPECT_TRUE(read(4) == other);

  // Held pictures wait until let go or waited for.
  f->SetDiagnosticPicturesInBackground(true);
  FindGridFromImage::HoldDiagnosticPictures(true);
  find(f.Get(), picture.Get(), 5);
  EXPECT_TRUE(read(5).empty());
  FindGridFromImage::HoldDiagnosticPictures(false);
  FindGridFromImage::WaitForDiagnosticPictures();
  EXPECT_TRUE(read(5) == plain);
  FindGridFromImage::HoldDiagnosticPictures(true);
  find(f.Get(), marked.Get(), 6);
  FindGridFromImage::WaitForDiagnosticPictures();
  FindGridFromImage::HoldDiagnosticPictures(false);
  EXPECT_TRUE(read(6) == other);
}

// The grid's picture is the camera picture with the detector's own marks,
// though copied and marked in bands of rows on several threads: lines
// running from band to band included, at once or in the background.
TEST(FindGridFromImage, GridPictureIsThePictureWithTheDetectorsMarks)
{
  SpotScene scene;
  scene.Width = 1400;
  scene.Height = 1100;
  scene.X0 = 40;
  scene.Y0 = 40;
  scene.X1 = 1360;
  scene.Y1 = 1060;
  scene.Numx = 6;
  scene.Numy = 5;
  scene.Pitch = 200;
  scene.FirstX = 150;
  scene.FirstY = 120;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  kvx::testing::ScopedTempDirectory temp;
  int const n = scene.Numx * scene.Numy;
  for (int background = 0; background < 2; ++background)
  {
    auto f = MakeFinder(scene, bright.Get());
    f->SetDiagnosticPicturesInBackground(background == 1);
    f->SetDetectAllSpots(scene.Numx, scene.Numy, 0, false);
    auto out = Unset(n);
    ASSERT_EQ(f->FindGrid(picture.Get(), n, n, n, out.data(), 7, background), 0);
    FindGridFromImage::WaitForDiagnosticPictures();
    // The regions the cells name, at the centres found.
    kvx::DetectGridRPTV *d = f->GetGridDetector();
    int cells = 0;
    kvx::Stack<kvx::ConnectedRegion> regions(n);
    for (int i = 0; i < n; ++i)
    {
      regions.Push(kvx::ConnectedRegion());
    }
    for (int y = 0; y < scene.Numy; ++y)
    {
      for (int x = 0; x < scene.Numx; ++x)
      {
        int const id = Cell(d, x, y);
        if (id >= 0 && id < n)
        {
          Vector2 const &v = out[size_t(y * scene.Numx + x)];
          regions[id].Center[0] = v.Getx();
          regions[id].Center[1] = v.Gety();
          ++cells;
        }
      }
    }
    EXPECT_EQ(cells, n);
    auto expected = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
    ASSERT_EQ(expected->DeepCopy(*picture), 0);
    d->SetRegions(&regions);
    d->DepictOutput(expected.Get());
    d->SetRegions(nullptr);
    std::string const file = temp.File("expected.tif");
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), expected.Get()), 0);
    char name[64];
    std::snprintf(name, sizeof(name), "imagechecker6_p07_c%02d.tif", background);
    std::string const written = kvx::testing::ReadFile(temp.File(name));
    ASSERT_FALSE(written.empty());
    EXPECT_TRUE(written == kvx::testing::ReadFile(file)) << background;
    ASSERT_EQ(kvx::ImageWriter::Write(file.c_str(), picture.Get()), 0);
    EXPECT_FALSE(written == kvx::testing::ReadFile(file)); // marks were drawn
    f->CleanUp();
  }
}

TEST(FindGridFromImage, OddOrientationsSwapTheGridSize)
{
  auto f = kvx::SmartPointer<Finder>::Take(Finder::New());
  f->SetDetectAllSpots(5, 3, 3, false);
  EXPECT_EQ(f->GetGridDetector()->GetNumx(), 3);
  EXPECT_EQ(f->GetGridDetector()->GetNumy(), 5);
  f->CleanUp();
  f->SetDetectAllSpots(5, 3, 4, false);
  EXPECT_EQ(f->GetGridDetector()->GetNumx(), 5);
  EXPECT_EQ(f->GetGridDetector()->GetNumy(), 3);
  EXPECT_EQ(f->GetDisplayOrientationToUse(), 4);
}

TEST(FindGridFromImage, CountCheckLogsItsLinesAndCodes)
{
  struct Case
  {
    unsigned found, expected, minimum, maximum;
    int code;
    char const *line;
  } const cases[] = {
      {16, 16, 20, 10, 0, nullptr}, // exactly expected passes whatever the bounds say
      {12, 16, 10, 20, 0, nullptr},
      {21, 16, 10, 20, kvx::KVX_TOO_MANY_SPOTS_FOUND,
       "ERROR:.\\kvxFindGridFromImage, 579: Detected 21 which is more than 16regions"},
      {9, 16, 10, 20, kvx::KVX_TOO_FEW_SPOTS_FOUND,
       "ERROR:.\\kvxFindGridFromImage, 587: Detected 9 which is less than 16regions"},
  };
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    EXPECT_EQ(FindGridFromImage::CheckForGettingGoodNumberOfSpots(c.found, c.expected, c.minimum,
                                                                  c.maximum),
              c.code);
    EXPECT_TRUE(log.Contains(", 570: Range of Num Spots: " + std::to_string(c.minimum) + " " +
                             std::to_string(c.expected) + " " + std::to_string(c.maximum) +
                             " and found " + std::to_string(c.found)));
    if (c.line)
    {
      EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    }
  }
}

TEST(FindGridFromImage, TooFewSpotsInThePictureLeaveTheOutputAlone)
{
  SpotScene scene;
  scene.Missing = {{1, 1}, {2, 2}};
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  auto f = MakeFinder(scene, bright.Get());
  f->SetDetectAllSpots(4, 4, 0, false);
  auto out = Unset(16);
  EXPECT_EQ(f->FindGrid(picture.Get(), 16, 16, 16, out.data(), -1, -1),
            kvx::KVX_TOO_FEW_SPOTS_FOUND);
  for (Vector2 const &v : out)
  {
    EXPECT_TRUE(IsUnset(v));
  }
}

TEST(FindGridFromImage, EdgeSpotAtSevenTenthsOfItsNeighbourStays)
{
  // 3 x 3 grid, all present; the middle-left spot is compared with the
  // centre one.
  for (unsigned edge : {70u, 69u})
  {
    kvx::Stack<kvx::ConnectedRegion> regions(9);
    for (int k = 0; k < 9; ++k)
    {
      regions.Push(kvx::testing::MakeRegion(float(k % 3) * 10, float(k / 3) * 10, 100));
    }
    regions[3].NumPixels = edge;
    auto d = Detector(3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    auto f = kvx::SmartPointer<Finder>::Take(Finder::New());
    kvx::testing::LogCapture log;
    f->WorkExtraHardOnEdgeSpots(d.Get(), regions);
    EXPECT_EQ(Cell(d.Get(), 0, 1), edge == 70u ? 3 : FindGridFromImage::IgnoredEdgeSpot);
    EXPECT_EQ(Cell(d.Get(), 1, 1), 4);
    EXPECT_TRUE(log.Contains(", 282: size edge, interior: " + std::to_string(edge) + " 100: 1 0:"));
    // The other edge spots match their neighbours and stay.
    for (int k : {0, 1, 2, 5, 6, 7, 8})
    {
      EXPECT_EQ(Cell(d.Get(), k % 3, k / 3), k);
    }
  }
}

TEST(FindGridFromImage, IsolatedSpotsDropEvenWhenGood)
{
  // Row 0: a spot alone in its row; column 3: a spot alone in its column.
  std::vector<int> ids = {-1, 0, -1, -1, //
                          1,  2, 3,  -1, //
                          4,  5, 6,  7};
  auto d = Detector(4, 3, ids);
  kvx::Stack<kvx::ConnectedRegion> regions(8);
  auto f = kvx::SmartPointer<Finder>::Take(Finder::New());
  f->WorkExtraHardOnEdgeSpotsB(d.Get(), regions);
  EXPECT_EQ(Cell(d.Get(), 1, 0), FindGridFromImage::IgnoredEdgeSpot);
  EXPECT_EQ(Cell(d.Get(), 3, 2), FindGridFromImage::IgnoredEdgeSpot);
  EXPECT_EQ(Cell(d.Get(), 1, 1), 2);
  EXPECT_EQ(Cell(d.Get(), 0, 2), 4);
  // -11 cells stay out of the output.
  auto out = Unset(12);
  kvx::Stack<kvx::ConnectedRegion> many(8);
  for (int k = 0; k < 8; ++k)
  {
    many.Push(kvx::testing::MakeRegion(float(k), float(k)));
  }
  kvx::DisplayOrientation::SetRectGridData(0, d.Get(), many, out.data());
  EXPECT_TRUE(IsUnset(out[1]));
  EXPECT_TRUE(IsUnset(out[11]));
  EXPECT_FALSE(IsUnset(out[5]));
}

TEST(FindGridFromImage, FiveSpotPatternAndItsMirror)
{
  // Three spots in a row, two under the first two; mirrored, the second row
  // lies above. FlippedState 0 takes the best fit whichever side, 1 only an
  // unflipped reading, which fails when it is more than four pitches off.
  auto fill = [](kvx::Stack<kvx::ConnectedRegion> &s, float side)
  {
    // Not in reading order: the fit has to find it.
    s.Push(kvx::testing::MakeRegion(120, 100));
    s.Push(kvx::testing::MakeRegion(100, 100 + side));
    s.Push(kvx::testing::MakeRegion(100, 100));
    s.Push(kvx::testing::MakeRegion(110, 100 + side));
    s.Push(kvx::testing::MakeRegion(110, 100));
  };
  struct Case
  {
    float side;
    int state;
    float pitch;
    int code;
    bool exact;
  } const cases[] = {
      {10, 1, 10, 0, true},
      {-10, 0, 10, 0, true},
      {-10, 2, 10, 0, true},
      {-10, 1, 10, 0, false},
      {-10, 1, 1, kvx::KVX_UNABLE_TO_DETECT_GRID_FROM_SPOTS, false},
      {10, 2, 10, 0, false},
  };
  for (Case const &c : cases)
  {
    kvx::testing::ScopedSettings settings("FlippedState = " + std::to_string(c.state) + "\n");
    kvx::Stack<kvx::ConnectedRegion> s(5);
    fill(s, c.side);
    auto f = kvx::SmartPointer<Finder>::Take(Finder::New());
    auto out = Unset(6);
    EXPECT_EQ(f->TryToFitPartialPattern(&s, c.pitch, out.data()), c.code)
        << c.side << " " << c.state << " " << c.pitch;
    Vector2 const want[5] = {
        {100, 100}, {110, 100}, {120, 100}, {100, 100 + c.side}, {110, 100 + c.side}};
    bool exact = true;
    for (int k = 0; k < 5; ++k)
    {
      exact = exact && out[size_t(k)].Getx() == want[k].Getx() &&
              out[size_t(k)].Gety() == want[k].Gety();
    }
    if (c.code == 0)
    {
      EXPECT_EQ(exact, c.exact) << c.side << " " << c.state;
    }
    else
    {
      EXPECT_TRUE(IsUnset(out[0]));
    }
    EXPECT_TRUE(IsUnset(out[5]));
  }
}

TEST(FindGridFromImage, NoBrightAverageTakesTheBackCameraPath)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  auto f = MakeFinder(scene, bright.Get());
  f->SetBrightAverageIntensity(-1);
  f->SetLowIntensityThreshold(300);
  f->SetSpotLocationRange(kvx::Rectangle(0, 0, float(scene.Width), float(scene.Height)));
  f->SetDetectAllSpots(4, 4, 0, false);
  auto out = Unset(16);
  kvx::testing::LogCapture log;
  ASSERT_EQ(f->FindGrid(picture.Get(), 16, 16, 16, out.data(), 0, 0), 0);
  // The back-camera path selects no regions by size or brightness.
  EXPECT_FALSE(log.Contains("Expected Size x,y"));
  EXPECT_NEAR(out[5].Getx(), scene.CentreX(1), 0.3);
  EXPECT_NEAR(out[5].Gety(), scene.CentreY(1), 0.3);
  // Spots outside the range are left out.
  f->SetSpotLocationRange(kvx::Rectangle(0, 0, float(scene.CentreX(2)), float(scene.Height)));
  EXPECT_EQ(f->FindGrid(picture.Get(), 16, 16, 16, out.data(), 0, 0), kvx::KVX_TOO_FEW_SPOTS_FOUND);
}

TEST(FindGridFromImage, BackCameraSpotsKeepTheLargestWhenTheCountIsFixed)
{
  kvx::Stack<kvx::ConnectedRegion> s(4);
  s.Push(kvx::testing::MakeRegion(1, 1, 30));
  s.Push(kvx::testing::MakeRegion(2, 2, 50));
  s.Push(kvx::testing::MakeRegion(3, 3, 40));
  s.Push(kvx::testing::MakeRegion(50, 50, 90));
  kvx::Rectangle range(0, 0, 10, 10);
  std::unique_ptr<kvx::Stack<kvx::ConnectedRegion>> two(
      FindGridFromImage::SelectBackCameraSpots(&s, range, 2));
  ASSERT_EQ(two->GetNumElements(), 2);
  EXPECT_EQ((*two)[0].NumPixels, 50u);
  EXPECT_EQ((*two)[1].NumPixels, 40u);
  std::unique_ptr<kvx::Stack<kvx::ConnectedRegion>> all(
      FindGridFromImage::SelectBackCameraSpots(&s, range, 0));
  EXPECT_EQ(all->GetNumElements(), 3);
}

TEST(FindGridFromImage, WithoutADeclaredGridNothingIsSearched)
{
  SpotScene scene;
  auto picture = scene.Draw();
  auto bright = scene.Bright();
  auto f = MakeFinder(scene, bright.Get());
  auto out = Unset(16);
  EXPECT_EQ(f->FindGrid(picture.Get(), 16, 16, 16, out.data(), 0, 0), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(f->FindGrid(nullptr, 16, 16, 16, out.data(), 0, 0), kvx::KVX_INVALID_PARAMETERS);
}
