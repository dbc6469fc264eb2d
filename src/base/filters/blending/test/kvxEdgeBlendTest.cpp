#include "kvxEdgeBlend.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxMultiResMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWriteLookupTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using kvx::EdgeBlend;
using kvx::MakeNew;
using kvx::Rectangle;
using kvx::SmartPointer;
using kvx::Vector2;

// The shared mesh of projectors whose output space is the texture space
// itself, each seeing the part of the texture inside its range.
struct Tiles
{
  SmartPointer<kvx::MultiResMesh> Mesher;
  std::vector<Rectangle> Ranges;
};

Tiles MakeTiles(int nx, int ny, std::vector<Rectangle> const &ranges)
{
  auto grid = MakeNew<kvx::NonUniformRectilinearGrid>();
  grid->CreateXCoord(nx, 0.0f, 1.0f);
  grid->CreateYCoord(ny, 0.0f, 1.0f);
  std::vector<Vector2> points(static_cast<size_t>(grid->GetNumPoints()));
  grid->FillInPoints(points.data());
  Tiles tiles{MakeNew<kvx::MultiResMesh>(), ranges};
  tiles.Mesher->SetNumMesh(static_cast<int>(ranges.size()));
  tiles.Mesher->Allocate();
  tiles.Mesher->SetDebugCheckIfEveryTriangleIsUsed(0);
  for (size_t i = 0; i < ranges.size(); ++i)
  {
    auto c = MakeNew<kvx::DataArray<Vector2>>();
    c->SetNumElements(static_cast<unsigned>(points.size()));
    EXPECT_EQ(c->Allocate(), 0);
    std::copy(points.begin(), points.end(), c->GetDataPointer());
    tiles.Mesher->SetCorrespondenceRange(static_cast<int>(i), ranges[i]);
    tiles.Mesher->SetCorrespondences(static_cast<int>(i), c);
  }
  tiles.Mesher->SetInput(grid);
  EXPECT_EQ(tiles.Mesher->Update(), 0);
  return tiles;
}

// Two projectors side by side over a 10 x 4 texture, overlapping in 4..6;
// each range reaches past the texture on its other sides.
Tiles SideBySide()
{
  return MakeTiles(11, 5, {Rectangle(-1, -1, 6, 5), Rectangle(4, -1, 11, 5)});
}

// Four projectors in a 2 x 2 layout over a 10 x 6 texture.
Tiles TwoByTwo()
{
  return MakeTiles(11, 7,
                   {Rectangle(-1, -1, 6, 3.5f), Rectangle(4, -1, 11, 3.5f),
                    Rectangle(-1, 2.5f, 6, 7), Rectangle(4, 2.5f, 11, 7)});
}

SmartPointer<EdgeBlend> Blend(Tiles const &tiles)
{
  auto blend = MakeNew<EdgeBlend>();
  int const n = static_cast<int>(tiles.Ranges.size());
  blend->SetNumSetsOfCorrespondences(n);
  blend->Allocate();
  blend->SetRegionSelection(0);
  blend->SetTextureMapTriMesh(tiles.Mesher->GetOutputTriangleMesh());
  for (int i = 0; i < n; ++i)
  {
    blend->SetOutputSpaceCorrespondenceRange(i, tiles.Ranges[i]);
    blend->SetOutputSpaceCorrespondences(i, tiles.Mesher->GetOutputCorrespondences(i));
    blend->SetTriangleNegator(i, tiles.Mesher->GetTriangleNegator(i));
  }
  return blend;
}

int PointAt(kvx::TriangleMesh const &mesh, Vector2 const &p)
{
  for (int i = 0; i < mesh.GetNumPoints(); ++i)
  {
    if (mesh.GetPoint(i).ApproximateEqualsLINF(p, 1e-5f))
    {
      return i;
    }
  }
  return -1;
}

float Alpha(EdgeBlend const &blend, int i, int v)
{
  return (*blend.GetAlpha(i))[v];
}

// The vertices drawn by more than one projector.
std::vector<int> Shared(Tiles const &tiles)
{
  kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
  std::vector<int> users(static_cast<size_t>(mesh.GetNumPoints()), 0);
  for (size_t i = 0; i < tiles.Ranges.size(); ++i)
  {
    std::vector<char> seen(users.size(), 0);
    kvx::DataArray<unsigned char> const &negator =
        *tiles.Mesher->GetTriangleNegator(static_cast<int>(i));
    for (int t = 0; t < mesh.GetNumTriangles(); ++t)
    {
      int v[3];
      mesh.GetTriangleVerticiesInArray(t, v);
      for (int k : v)
      {
        seen[k] |= negator[t] == 0;
      }
    }
    for (size_t v = 0; v < users.size(); ++v)
    {
      users[v] += seen[v];
    }
  }
  std::vector<int> shared;
  for (size_t v = 0; v < users.size(); ++v)
  {
    if (users[v] > 1)
    {
      shared.push_back(static_cast<int>(v));
    }
  }
  return shared;
}

// Settings and table files in an installation laid out in a scratch folder.
class Installation
{
public:
  Installation()
  {
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::create_directories(m_Dir.File("HKT/Config"));
  }
  ~Installation()
  {
    kvx::testing::LogCapture quiet;
    kvx::ClassInitializer::ReInitialize("");
    kvx::ClassInitializer::Initialize(nullptr);
  }
  void Settings(std::string const &lines)
  {
    kvx::testing::WriteFile(m_Dir.File("HKT/Config/Initialization"), lines);
  }
  void Table(char const *name, float minimum, float step, std::vector<float> const &values)
  {
    auto table = MakeNew<kvx::LookupTable>();
    table->SetMinInput(minimum);
    table->SetInputStep(step);
    auto a = MakeNew<kvx::DataArray<float>>();
    a->SetNumElements(static_cast<unsigned>(values.size()));
    EXPECT_EQ(a->Allocate(), 0);
    std::copy(values.begin(), values.end(), a->GetDataPointer());
    table->SetOutputValues(a);
    auto w = MakeNew<kvx::WriteLookupTable>();
    w->SetLookupTable(table);
    w->SetFileName(m_Dir.File(std::string("HKT/") + name));
    EXPECT_EQ(w->Update(), 0);
  }
  void Load() { kvx::ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str()); }

private:
  kvx::testing::ScratchDir m_Dir;
};

// The alphas raised to the gamma sum to 1 at every shared vertex where some
// projector has a positive weight (there the alphas are not all 0).
void ExpectPartitionOfUnity(Tiles const &tiles, EdgeBlend const &blend, float gamma)
{
  int checked = 0;
  for (int v : Shared(tiles))
  {
    double sum = 0.0;
    bool any = false;
    for (size_t i = 0; i < tiles.Ranges.size(); ++i)
    {
      float const a = Alpha(blend, static_cast<int>(i), v);
      any = any || a > 0.0f;
      sum += std::pow(static_cast<double>(a), static_cast<double>(gamma));
    }
    if (any)
    {
      EXPECT_NEAR(sum, 1.0, 1e-5) << "vertex " << v;
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}
} // namespace

TEST(EdgeBlend, TheMiddleOfAnOverlapGetsHalfTheLightThroughTheGamma)
{
  Tiles const tiles = SideBySide();
  auto blend = Blend(tiles);
  ASSERT_EQ(blend->Update(), 0);
  kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
  int const middle = PointAt(mesh, Vector2(5, 2));
  ASSERT_GE(middle, 0);
  float const expected = std::pow(0.5f, 1.0f / 2.1f);
  EXPECT_NEAR(Alpha(*blend, 0, middle), 0.719f, 5e-4);
  EXPECT_FLOAT_EQ(Alpha(*blend, 0, middle), expected);
  EXPECT_FLOAT_EQ(Alpha(*blend, 1, middle), expected);
  // Outside the overlap one projector draws alone.
  int const left = PointAt(mesh, Vector2(1, 2));
  EXPECT_EQ(Alpha(*blend, 0, left), 1.0f);
  EXPECT_EQ(Alpha(*blend, 1, left), 0.0f);
  // Towards projector 0's cut side its share falls.
  int const nearSide = PointAt(mesh, Vector2(5.5f, 2));
  ASSERT_GE(nearSide, 0);
  EXPECT_LT(Alpha(*blend, 0, nearSide), expected);
  EXPECT_GT(Alpha(*blend, 1, nearSide), expected);
}

TEST(EdgeBlend, AlphasRaisedToTheGammaSumToOneForTwoAndFourProjectors)
{
  for (char const *settings : {"UseXYWeights = 1\n", "UseXYWeights = 0\n"})
  {
    kvx::testing::ScopedSettings scoped(settings);
    for (Tiles const &tiles : {SideBySide(), TwoByTwo()})
    {
      for (float gamma : {2.1f, 1.0f})
      {
        auto blend = Blend(tiles);
        blend->SetGamma(gamma);
        ASSERT_EQ(blend->Update(), 0);
        ExpectPartitionOfUnity(tiles, *blend, gamma);
      }
    }
  }
}

TEST(EdgeBlend, WithoutBlendingEveryAlphaIsOne)
{
  Tiles const tiles = SideBySide();
  {
    kvx::testing::ScopedSettings scoped("EnableEdgeBlend = 0\n");
    auto blend = Blend(tiles);
    ASSERT_EQ(blend->Update(), 0);
    for (int i = 0; i < 2; ++i)
    {
      kvx::DataArray<float> const &alpha = *blend->GetAlpha(i);
      for (unsigned v = 0; v < alpha.GetNumElements(); ++v)
      {
        ASSERT_EQ(alpha[v], 1.0f);
      }
    }
  }
  auto blend = Blend(tiles);
  blend->SetRegionSelection(-1);
  ASSERT_EQ(blend->Update(), 0);
  EXPECT_EQ(Alpha(*blend, 1, 0), 1.0f) << "the initial region selection switches the blend off";
}

TEST(EdgeBlend, BlackoutDarkensTheProjectorAndWhatItCovers)
{
  Tiles const tiles = SideBySide();
  kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
  int const onBorder = PointAt(mesh, Vector2(4, 2));
  int const inside = PointAt(mesh, Vector2(7, 2));
  int const left = PointAt(mesh, Vector2(2, 2));
  ASSERT_GE(onBorder, 0);
  for (float margin : {1.0f, -1.0f})
  {
    kvx::testing::ScopedSettings scoped(
        "BlackoutProjector = 1\nBlackoutMargin = " + std::to_string(margin) + "\n");
    auto blend = Blend(tiles);
    ASSERT_EQ(blend->Update(), 0);
    kvx::DataArray<float> const &blacked = *blend->GetAlpha(1);
    for (unsigned v = 0; v < blacked.GetNumElements(); ++v)
    {
      ASSERT_EQ(blacked[v], 0.0f) << v;
    }
    EXPECT_EQ(Alpha(*blend, 0, inside), 0.0f);
    EXPECT_EQ(Alpha(*blend, 0, left), 1.0f);
    // The border belongs to the blacked-out region only with a positive margin.
    if (margin > 0)
    {
      EXPECT_EQ(Alpha(*blend, 0, onBorder), 0.0f);
    }
    else
    {
      EXPECT_GT(Alpha(*blend, 0, onBorder), 0.9f);
    }
  }
  kvx::testing::ScopedSettings none("BlackoutProjector = 2\n");
  auto blend = Blend(tiles);
  ASSERT_EQ(blend->Update(), 0);
  EXPECT_NEAR(Alpha(*blend, 1, PointAt(mesh, Vector2(5, 2))), 0.719f, 5e-4);
}

TEST(EdgeBlend, BulgeCorrectionsAndSingleUsers)
{
  Tiles const tiles = SideBySide();
  kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
  int const middle = PointAt(mesh, Vector2(5, 2));
  auto blend = Blend(tiles);
  blend->SetBulgeAmplitude(0.2f);
  blend->SetBulgeSpread(3.0f);
  auto correction = MakeNew<kvx::DataArray<float>>();
  correction->SetNumElements(static_cast<unsigned>(mesh.GetNumPoints()));
  ASSERT_EQ(correction->Allocate(), 0);
  correction->Fill(2.0f);
  int const other = PointAt(mesh, Vector2(4.5f, 1));
  (*correction)[other] = 0.0f;
  blend->SetProjectorOutputCorrection(1, correction);
  ASSERT_EQ(blend->Update(), 0);
  // b = 0.5 grows to 0.5 (1 + amplitude / 2).
  EXPECT_FLOAT_EQ(Alpha(*blend, 0, middle), std::pow(0.55f, 1.0f / 2.1f));
  EXPECT_FLOAT_EQ(Alpha(*blend, 1, middle), std::pow(0.55f / 2.0f, 1.0f / 2.1f));
  EXPECT_EQ(Alpha(*blend, 1, other), 1.0f) << "a zero correction gives full input";
  // A vertex that only projector 1 draws is 1 there, even on its blend side.
  int const right = PointAt(mesh, Vector2(9, 3));
  EXPECT_EQ(Alpha(*blend, 1, right), 1.0f);
}

// Two projectors whose tops and bottoms run along the texture's own edges,
// as when the content is one projector's rectangle: by default those edges
// are blend sides, and in the overlap both projectors fade to nothing
// there. With the option only the sides across the mesh blend; a mesh one
// cell high puts the cut side's only two points on opposite edges.
TEST(EdgeBlend, AContentEdgeAlongTheProjectorsEdgesNeedNotBlend)
{
  float const half = std::pow(0.5f, 1.0f / 2.1f);
  for (int ny : {5, 2})
  {
    SCOPED_TRACE(ny);
    float const h = static_cast<float>(ny - 1);
    Tiles const tiles = MakeTiles(11, ny, {Rectangle(0, 0, 6, h), Rectangle(4, 0, 10, h)});
    kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
    auto old = Blend(tiles);
    ASSERT_FALSE(old->GetContentEdgeIsNoBlendSide());
    ASSERT_EQ(old->Update(), 0);
    auto blend = Blend(tiles);
    blend->SetContentEdgeIsNoBlendSide(true);
    ASSERT_EQ(blend->Update(), 0);
    for (float y : {0.0f, h})
    {
      int const edge = PointAt(mesh, Vector2(5, y));
      ASSERT_GE(edge, 0);
      EXPECT_EQ(Alpha(*old, 0, edge), 0.0f);
      EXPECT_EQ(Alpha(*old, 1, edge), 0.0f);
      EXPECT_FLOAT_EQ(Alpha(*blend, 0, edge), half);
      EXPECT_FLOAT_EQ(Alpha(*blend, 1, edge), half);
      // The overlap still fades from one projector into the other.
      int const nearSide = PointAt(mesh, Vector2(5.5f, y));
      ASSERT_GE(nearSide, 0);
      EXPECT_LT(Alpha(*blend, 0, nearSide), half);
      EXPECT_GT(Alpha(*blend, 1, nearSide), half);
    }
    ExpectPartitionOfUnity(tiles, *blend, 2.1f);
  }
}

TEST(EdgeBlend, TheCurveFilesAreReadAndRefined)
{
  Installation install;
  install.Settings("UseXYWeights = 0\n");
  install.Table("ProjectorInputToOutputCurve", 0.0f, 0.5f, {0.0f, 0.2f, 1.0f});
  install.Table("DistanceToWeight", 0.0f, 10.0f, {1.0f, 1.0f});
  install.Load();
  Tiles const tiles = SideBySide();
  auto blend = Blend(tiles);
  ASSERT_EQ(blend->Update(), 0);

  auto curve = MakeNew<kvx::LookupTable>();
  auto reader = MakeNew<kvx::WriteLookupTable>();
  reader->SetFileName(std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) +
                      "ProjectorInputToOutputCurve");
  ASSERT_EQ(reader->Read(), 0);
  for (int k = 0; k < 5; ++k)
  {
    reader->GetLookupTable()->DoublePoints();
  }
  EXPECT_EQ(reader->GetLookupTable()->GetOutputValues()->GetNumElements(), 65u);
  // The flat distance ramp gives every shared vertex equal weights.
  float const expected = reader->GetLookupTable()->Invert(0.5f);
  kvx::TriangleMesh const &mesh = *tiles.Mesher->GetOutputTriangleMesh();
  for (Vector2 const &p : {Vector2(5, 2), Vector2(4.5f, 1), Vector2(5.5f, 3)})
  {
    int const v = PointAt(mesh, p);
    ASSERT_GE(v, 0);
    EXPECT_FLOAT_EQ(Alpha(*blend, 0, v), expected) << p;
    EXPECT_FLOAT_EQ(Alpha(*blend, 1, v), expected) << p;
  }
  EXPECT_GT(std::fabs(expected - 0.719f), 0.01f);
}

TEST(EdgeBlend, MissingCurveFilesAndUnusedVerticesAreHandled)
{
  Installation install;
  install.Load();
  kvx::testing::LogCapture log;
  // Two triangles and a fifth point that no triangle uses.
  auto mesh = MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(5);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  for (int i = 0; i < 5; ++i)
  {
    mesh->AddPoint(i, static_cast<float>(i % 2), static_cast<float>(i / 2));
  }
  mesh->AddTriangle(0, 0, 1, 3);
  mesh->AddTriangle(1, 0, 3, 2);
  auto points = MakeNew<kvx::DataArray<Vector2>>();
  points->SetNumElements(5);
  ASSERT_EQ(points->Allocate(), 0);
  std::copy_n(mesh->GetPoints(), 5, points->GetDataPointer());
  auto negator = MakeNew<kvx::DataArray<unsigned char>>();
  negator->SetNumElements(2);
  ASSERT_EQ(negator->Allocate(), 0);
  negator->Zero();
  auto blend = MakeNew<EdgeBlend>();
  blend->SetNumSetsOfCorrespondences(2);
  blend->Allocate();
  blend->SetRegionSelection(0);
  blend->SetTextureMapTriMesh(mesh);
  for (int i = 0; i < 2; ++i)
  {
    blend->SetOutputSpaceCorrespondenceRange(i, Rectangle(-1, -1, 3, 3));
    blend->SetOutputSpaceCorrespondences(i, points);
    blend->SetTriangleNegator(i, negator);
  }
  ASSERT_EQ(blend->Update(), 0);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxEdgeBlend, 1019: Vertex 4 was not used by any mesh"));
  EXPECT_EQ(Alpha(*blend, 0, 4), 0.0f);
  EXPECT_EQ(Alpha(*blend, 1, 4), 0.0f);
  // Without blend sides both projectors weigh alike: half the light each.
  EXPECT_FLOAT_EQ(Alpha(*blend, 0, 0), std::pow(0.5f, 1.0f / 2.1f));
}

TEST(EdgeBlend, MissingInputsAreRefused)
{
  auto blend = MakeNew<EdgeBlend>();
  EXPECT_EQ(blend->Update(), kvx::KVX_INVALID_PARAMETERS);
  Tiles const tiles = SideBySide();
  auto partial = Blend(tiles);
  partial->SetTriangleNegator(1, nullptr);
  EXPECT_EQ(partial->Update(), kvx::KVX_INVALID_PARAMETERS);
  std::ostringstream os;
  partial->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("NumSetsOfCorrespondences: 2"), std::string::npos);
  EXPECT_NE(os.str().find("  -43 -43 -43 -43 4 -1 11 5"), std::string::npos);
}
