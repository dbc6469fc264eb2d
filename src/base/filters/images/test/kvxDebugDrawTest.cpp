#include "kvxDebugDraw.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace
{
using Mono = kvx::Data2D<unsigned char, 1>;
using Colour = kvx::Data2D<unsigned char, 3>;

template <class T> kvx::SmartPointer<T> Image(int w, int h)
{
  auto m = kvx::MakeNew<T>();
  m->SetWidth(w);
  m->SetHeight(h);
  m->Allocate();
  m->Zero();
  return m;
}

kvx::SmartPointer<kvx::DataArray<kvx::Vector2>> Points(std::vector<kvx::Vector2> const &v)
{
  auto p = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  p->SetNumElements(unsigned(v.size()));
  p->Allocate();
  for (size_t i = 0; i < v.size(); ++i)
  {
    (*p)[i] = v[i];
  }
  return p;
}

// 3 x 2 nodes 10 pixels apart from (10, 10).
std::vector<kvx::Vector2> const Nodes = {{10, 10}, {20, 10}, {30, 10},
                                         {10, 20}, {20, 20}, {30, 20}};

int Lit(Mono const *m)
{
  int n = 0;
  for (int i = 0; i < m->GetWidth() * m->GetHeight(); ++i)
  {
    n += m->GetDataPointer()[i] ? 1 : 0;
  }
  return n;
}

kvx::SmartPointer<kvx::NonUniformRectilinearGrid> Grid(int nx, int ny)
{
  auto g = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  g->CreateXCoord(nx, 0.0f, 1.0f);
  g->CreateYCoord(ny, 0.0f, 1.0f);
  return g;
}

kvx::SmartPointer<kvx::TriangleMesh> TwoTriangles()
{
  auto m = kvx::MakeNew<kvx::TriangleMesh>();
  m->SetNumPoints(4);
  m->SetNumTriangles(2);
  m->Allocate();
  m->AddPoint(0, 0, 0);
  m->AddPoint(1, 0, 0);
  m->AddPoint(2, 0, 0);
  m->AddPoint(3, 0, 0);
  m->AddTriangle(0, 0, 1, 2);
  m->AddTriangle(1, 1, 3, 2);
  return m;
}

TEST(DebugDraw, GridCellsAndMissingCorners)
{
  auto grid = Grid(3, 2);
  auto points = Points(Nodes);
  auto image = Image<Mono>(40, 30);
  unsigned char const v = 9;
  kvx::DebugDraw::Draw(image.Get(), v, *grid, *points, 0, 0);
  // Seven distinct edges: two rows of 21 pixels and three columns of 9
  // more.
  EXPECT_EQ(Lit(image.Get()), 21 + 21 + 3 * 9);
  EXPECT_EQ(image->GetPixel(20, 15)[0], 9);

  auto missing = Points(Nodes);
  (*missing)[0] = kvx::Vector2();
  image->Zero();
  kvx::DebugDraw::Draw(image.Get(), v, *grid, *missing, 0, 0);
  EXPECT_EQ(Lit(image.Get()), 11 + 11 + 9 + 9);
  EXPECT_EQ(image->GetPixel(10, 15)[0], 0);

  // The rectilinear form tests nothing: the edges to (-5, -5) end at the
  // clamped pixel (0, 0).
  auto regular = kvx::MakeNew<kvx::RectilinearGrid>();
  regular->SetNumx(3);
  regular->SetNumy(2);
  image->Zero();
  kvx::DebugDraw::Draw(image.Get(), v, *regular, *missing, 0, 0);
  EXPECT_EQ(image->GetPixel(0, 0)[0], 9);
  EXPECT_EQ(image->GetPixel(10, 15)[0], 0);
  EXPECT_GT(Lit(image.Get()), 40);

  // (-5, 3) is an ordinary point; offsets are subtracted.
  auto odd = Points(Nodes);
  (*odd)[0] = kvx::Vector2(-5, 3);
  image->Zero();
  kvx::DebugDraw::Draw(image.Get(), v, *grid, *odd, -5, 0);
  EXPECT_EQ(image->GetPixel(0, 3)[0], 9);
  EXPECT_EQ(image->GetPixel(35, 20)[0], 9);
}

TEST(DebugDraw, ColourGridIsGrey)
{
  auto grid = Grid(3, 2);
  auto points = Points(Nodes);
  auto image = Image<Colour>(40, 30);
  unsigned char const v = 200;
  kvx::DebugDraw::Draw(image.Get(), v, *grid, *points, 0, 0);
  unsigned char const *p = image->GetPixel(15, 10);
  EXPECT_EQ(p[0], 200);
  EXPECT_EQ(p[1], 200);
  EXPECT_EQ(p[2], 200);
  EXPECT_EQ(image->GetPixel(15, 15)[0], 0);
}

TEST(DebugDraw, TrianglesOnOnePixelAndOffTheImage)
{
  auto image = Image<Mono>(20, 20);
  unsigned char const v = 1;
  std::vector<kvx::Vector2> const same = {{5.7f, 6.2f}, {5.1f, 6.9f}, {5.0f, 6.0f}};
  int corners[3] = {0, 1, 2};
  kvx::DebugDraw::DrawTriangle(image.Get(), &v, same.data(), corners);
  EXPECT_EQ(Lit(image.Get()), 1);
  EXPECT_EQ(image->GetPixel(5, 6)[0], 1);

  image->Zero();
  std::vector<kvx::Vector2> const left = {{-30, 2}, {-10, 8}, {-20, 15}};
  kvx::DebugDraw::DrawTriangle(image.Get(), &v, left.data(), corners);
  for (int y = 0; y < 20; ++y)
  {
    for (int x = 1; x < 20; ++x)
    {
      ASSERT_EQ(image->GetPixel(x, y)[0], 0);
    }
  }
  EXPECT_EQ(image->GetPixel(0, 8)[0], 1);

  auto colour = Image<Colour>(20, 20);
  unsigned char const red[3] = {0, 0, 255};
  std::vector<kvx::Vector2> const t = {{2, 2}, {12, 2}, {2, 12}};
  kvx::DebugDraw::DrawTriangle(colour.Get(), red, t.data(), corners);
  EXPECT_EQ(colour->GetPixel(7, 7)[2], 255); // on the edge from 2 to 1
  EXPECT_EQ(colour->GetPixel(7, 7)[0], 0);
}

TEST(DebugDraw, ScaledMeshesAndSkipFlags)
{
  kvx::testing::LogCapture log;
  auto mesh = TwoTriangles();
  std::vector<kvx::Vector2> const pts = {{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  auto image = Image<Mono>(60, 60);
  unsigned char const v = 3;
  kvx::DebugDraw::DrawMeshScale(image.Get(), mesh.Get(), pts.data(), nullptr, 2.0f, v);
  // Scaled by 2 and shifted by 20: the square (20, 20) - (40, 40) and its
  // diagonal.
  EXPECT_EQ(image->GetPixel(20, 20)[0], 3);
  EXPECT_EQ(image->GetPixel(40, 40)[0], 3);
  EXPECT_EQ(image->GetPixel(30, 30)[0], 3);
  EXPECT_EQ(image->GetPixel(10, 10)[0], 0);
  auto skip = kvx::MakeNew<kvx::DataArray<unsigned char>>();
  skip->SetNumElements(2);
  skip->Allocate();
  skip->Fill(1);
  image->Zero();
  kvx::DebugDraw::DrawMeshScale(image.Get(), mesh.Get(), pts.data(), skip.Get(), 2.0f, v);
  EXPECT_EQ(Lit(image.Get()), 0);
  kvx::DebugDraw::DrawMesh(image.Get(), mesh.Get(), pts.data(), skip.Get(), v);
  EXPECT_EQ(Lit(image.Get()), 0);
  (*skip)[1] = 0;
  kvx::DebugDraw::DrawMesh(image.Get(), mesh.Get(), pts.data(), skip.Get(), v);
  EXPECT_EQ(image->GetPixel(10, 5)[0], 3); // an edge of triangle 1 only
  EXPECT_EQ(image->GetPixel(5, 0)[0], 0);

  image->Zero();
  kvx::DebugDraw::DrawMeshScale(image.Get(), mesh.Get(), pts.data(), 1.0f, v, 5, 7);
  EXPECT_EQ(image->GetPixel(5, 7)[0], 3);
  EXPECT_EQ(image->GetPixel(15, 17)[0], 3);
  EXPECT_FALSE(log.Contains("WARNING:"));
}

TEST(DebugDraw, NegativeCornerWarnsOnceAndDraws)
{
  kvx::testing::LogCapture log;
  auto image = Image<Mono>(30, 30);
  unsigned char const v = 5;
  std::vector<kvx::Vector2> const pts = {{-0.5f, 4}, {10, 4}, {10, 10}};
  int corners[3] = {0, 1, 2};
  kvx::DebugDraw::DrawTriangleScale(image.Get(), &v, pts.data(), corners, 1.0f, 0, 0);
  EXPECT_EQ(
      log.CountContaining(
          "WARNING:.\\kvxDebugDraw, 54: Drawing point with coordinate less than zero ... bug?"),
      1);
  EXPECT_EQ(image->GetPixel(5, 4)[0], 5);
}

TEST(DebugDraw, MeshFormsAgree)
{
  auto mesh = TwoTriangles();
  auto pts = Points({{3, 3}, {25, 4}, {5, 22}, {27, 26}});
  unsigned char const v = 7;
  auto a = Image<Mono>(30, 30);
  auto b = Image<Mono>(30, 30);
  auto c = Image<Mono>(30, 30);
  kvx::DebugDraw::DrawMesh(a.Get(), mesh.Get(), pts->GetDataPointer(), v);
  kvx::DebugDraw::DrawBigRecMesh1(b.Get(), v, mesh.Get(), pts.Get(), 1);
  kvx::DebugDraw::Draw(c.Get(), v, *mesh, *pts);
  for (int i = 0; i < 900; ++i)
  {
    ASSERT_EQ(a->GetDataPointer()[i], b->GetDataPointer()[i]);
    ASSERT_EQ(a->GetDataPointer()[i], c->GetDataPointer()[i]);
  }
  EXPECT_GT(Lit(a.Get()), 60);

  // The colour form skips a triangle with a missing corner.
  auto colour = Image<Colour>(30, 30);
  (*pts)[3] = kvx::Vector2();
  unsigned char const green[3] = {0, 255, 0};
  kvx::DebugDraw::DrawMesh(colour.Get(), mesh.Get(), pts->GetDataPointer(), green);
  EXPECT_EQ(colour->GetPixel(3, 3)[1], 255);
  EXPECT_EQ(colour->GetPixel(0, 0)[1], 0);
}

TEST(DebugDraw, ColourMeshOnALargePictureEqualsItsTrianglesDrawnOneByOne)
{
  // Small, tall and far-reaching triangles over many bands of rows, corners
  // off the picture or far beyond it and missing corners, on a background
  // that is not black.
  std::mt19937 random(29);
  int const w = 700;
  int const h = 900;
  std::uniform_real_distribution<float> x(-300.0f, 1000.0f);
  std::uniform_real_distribution<float> y(-300.0f, 1200.0f);
  std::uniform_real_distribution<float> step(-40.0f, 40.0f);
  int const triangles = 3000;
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(3 * triangles);
  mesh->SetNumTriangles(triangles);
  mesh->Allocate();
  std::vector<kvx::Vector2> corners;
  for (int t = 0; t < triangles; ++t)
  {
    kvx::Vector2 const a(x(random), y(random));
    bool const large = t % 50 == 0;
    for (int k = 0; k < 3; ++k)
    {
      kvx::Vector2 c = k == 0  ? a
                       : large ? kvx::Vector2(x(random), y(random))
                               : kvx::Vector2(a.Getx() + step(random), a.Gety() + step(random));
      if (t % 97 == 1 && k == 1)
      {
        c = kvx::Vector2(-2e4f, 1.5e4f);
      }
      if (t % 89 == 2 && k == 2)
      {
        c = kvx::Vector2();
      }
      mesh->AddPoint(3 * t + k, 0, 0);
      corners.push_back(c);
    }
    mesh->AddTriangle(t, 3 * t, 3 * t + 1, 3 * t + 2);
  }
  auto points = Points(corners);
  auto drawn = Image<Colour>(w, h);
  auto expected = Image<Colour>(w, h);
  std::memset(drawn->GetDataPointer(), 9, size_t(w) * h * 3);
  std::memset(expected->GetDataPointer(), 9, size_t(w) * h * 3);
  unsigned char const grey[3] = {200, 190, 180};
  kvx::DebugDraw::DrawMesh(drawn.Get(), mesh.Get(), points->GetDataPointer(), grey);
  for (int t = 0; t < triangles; ++t)
  {
    int c[3] = {3 * t, 3 * t + 1, 3 * t + 2};
    if (corners[c[0]].IsInitialized() && corners[c[1]].IsInitialized() &&
        corners[c[2]].IsInitialized())
    {
      kvx::DebugDraw::DrawTriangle(expected.Get(), grey, points->GetDataPointer(), c);
    }
  }
  ASSERT_EQ(std::memcmp(drawn->GetDataPointer(), expected->GetDataPointer(), size_t(w) * h * 3), 0);
  int lit = 0;
  for (size_t i = 0; i < size_t(w) * h; ++i)
  {
    lit += drawn->GetDataPointer()[3 * i] == grey[0] ? 1 : 0;
  }
  EXPECT_GT(lit, 50000);
}
} // namespace
