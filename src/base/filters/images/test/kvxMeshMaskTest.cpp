#include "kvxCreateIntersectionImage.h"
#include "kvxCreateUnionImage.h"
#include "kvxDirectoryInitializer.h"
#include "kvxFitQuadrilateral.h"
#include "kvxFitRectangleToOverlapRegion.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

namespace
{
using Mask = kvx::MonochromeImage<unsigned char>;
using Union = kvx::CreateUnionImage<Mask>;
using Intersection = kvx::CreateIntersectionImage<Mask>;

// Two triangles covering the box (x0, y0) - (x1, y1).
kvx::SmartPointer<kvx::TriangleMesh> Box(float x0, float y0, float x1, float y1)
{
  auto m = kvx::MakeNew<kvx::TriangleMesh>();
  m->SetNumPoints(4);
  m->SetNumTriangles(2);
  m->Allocate();
  m->AddPoint(0, x0, y0);
  m->AddPoint(1, x1, y0);
  m->AddPoint(2, x1, y1);
  m->AddPoint(3, x0, y1);
  m->AddTriangle(0, 0, 1, 2);
  m->AddTriangle(1, 0, 2, 3);
  return m;
}

kvx::SmartPointer<Mask> MakeMask(int w, int h, unsigned char v = 0)
{
  auto m = kvx::MakeNew<Mask>();
  m->SetWidth(w);
  m->SetHeight(h);
  EXPECT_EQ(m->Allocate(), 0);
  m->Fill(v);
  return m;
}

int Count(Mask const *m, unsigned char v)
{
  int n = 0;
  for (int i = 0; i < m->GetWidth() * m->GetHeight(); ++i)
  {
    n += m->GetDataPointer()[i] == v ? 1 : 0;
  }
  return n;
}

template <class Filter> void Paint(Filter *f, kvx::TriangleMesh *mesh, int reset)
{
  f->SetTriangleMesh(mesh);
  f->SetResetImage(reset);
  f->Update();
}

TEST(CreateImageFromMesh, UnionAndIntersectionOfTwoBoxes)
{
  auto mask = MakeMask(40, 30, 7);
  auto a = Box(5, 5, 20, 15);   // 16 x 11 pixel points
  auto b = Box(15, 10, 30, 25); // overlaps a on 15..20 x 10..15
  auto u = kvx::MakeNew<Union>();
  u->SetOutputImage(mask.Get());
  Paint(u.Get(), a.Get(), 1);
  EXPECT_EQ(Count(mask.Get(), 255), 16 * 11);
  EXPECT_EQ(Count(mask.Get(), 0), 40 * 30 - 16 * 11);
  Paint(u.Get(), b.Get(), 0);
  EXPECT_EQ(Count(mask.Get(), 255), 16 * 11 + 16 * 16 - 6 * 6);
  // The same mesh again changes nothing.
  Paint(u.Get(), b.Get(), 0);
  EXPECT_EQ(Count(mask.Get(), 255), 16 * 11 + 16 * 16 - 6 * 6);

  auto i = kvx::MakeNew<Intersection>();
  i->SetOutputImage(mask.Get());
  Paint(i.Get(), a.Get(), 1);
  Paint(i.Get(), b.Get(), 0);
  EXPECT_EQ(Count(mask.Get(), 255), 6 * 6);
  EXPECT_EQ(Count(mask.Get(), 255) + Count(mask.Get(), 0), 40 * 30);
  EXPECT_EQ(mask->GetPixel(17, 12)[0], 255);
}

TEST(CreateImageFromMesh, CombiningNeverUndoesEarlierMeshes)
{
  auto mask = MakeMask(20, 20);
  auto far = Box(100, 100, 120, 120); // wholly outside
  auto u = kvx::MakeNew<Union>();
  u->SetOutputImage(mask.Get());
  mask->GetPixel(3, 3)[0] = 255;
  Paint(u.Get(), far.Get(), 0);
  EXPECT_EQ(Count(mask.Get(), 255), 1);
  // The intersection never paints a pixel that held 0.
  auto i = kvx::MakeNew<Intersection>();
  i->SetOutputImage(mask.Get());
  auto all = Box(0, 0, 19, 19);
  Paint(i.Get(), all.Get(), 0);
  EXPECT_EQ(Count(mask.Get(), 255), 1);
  // A mesh without triangles leaves an intersection all 0.
  auto empty = kvx::MakeNew<kvx::TriangleMesh>();
  Paint(i.Get(), empty.Get(), 1);
  EXPECT_EQ(Count(mask.Get(), 0), 400);
}

TEST(CreateImageFromMesh, PrintSelfAndNames)
{
  auto u = kvx::MakeNew<Union>();
  auto i = kvx::MakeNew<Intersection>();
  EXPECT_STREQ(u->GetClassName(), "CreateUnionImage");
  EXPECT_STREQ(i->GetClassName(), "CreateIntersectionImage");
  std::ostringstream os;
  u->Print(os);
  EXPECT_NE(os.str().find("Epsilon: 0.01"), std::string::npos);
  EXPECT_NE(os.str().find("ResetImage: -1"), std::string::npos);
  EXPECT_NE(os.str().find("TriangleMesh:  NULL"), std::string::npos);
}

TEST(FitRectangleToOverlapRegion, IntersectionAndUnionOfMeshes)
{
  kvx::testing::LogCapture log;
  auto f = kvx::MakeNew<kvx::FitRectangleToOverlapRegion>();
  f->SetNumMesh(2);
  f->Allocate();
  auto a = Box(10, 10, 109, 59);
  auto b = Box(60, 10, 159, 59);
  f->SetTriangleMesh(0, a.Get());
  f->SetTriangleMesh(1, b.Get());
  f->GetOverlapImage()->SetWidth(200);
  f->GetOverlapImage()->SetHeight(80);
  ASSERT_EQ(f->GetOverlapImage()->Allocate(), 0);
  f->SetRatio(1.0f);
  f->SetRegionSelection(1);
  f->Update();
  // The overlap is columns 60..109, rows 10..59: a 50 x 50 square.
  EXPECT_EQ(f->Getx0(), 60);
  EXPECT_EQ(f->Gety0(), 10);
  EXPECT_EQ(f->Getx1(), 110);
  EXPECT_EQ(f->Gety1(), 60);
  f->SetRegionSelection(0);
  f->SetRatio(3.0f);
  f->Update();
  EXPECT_EQ(f->Getx1() - f->Getx0(), 150);
  EXPECT_EQ(f->Gety1() - f->Gety0(), 50);

  // Meshes more than a pixel apart: an empty intersection.
  auto c = Box(170, 10, 190, 59);
  f->SetTriangleMesh(1, c.Get());
  f->SetRegionSelection(1);
  f->Update();
  EXPECT_EQ(Count(f->GetOverlapImage(), 0), 200 * 80);
  EXPECT_EQ(f->Getx1() - f->Getx0(), 0);

  std::ostringstream os;
  f->Print(os);
  EXPECT_NE(os.str().find("NumMesh: 2"), std::string::npos);
  EXPECT_NE(os.str().find("(x0,y0), (x1,y1): ("), std::string::npos);
  EXPECT_NE(os.str().find("RegionSelect: 1"), std::string::npos);
  EXPECT_NE(os.str().find("1ArrayName[1]:  Not Null"), std::string::npos);
}

TEST(FitRectangleToOverlapRegion, MissingMeshOrImageFitsNothing)
{
  kvx::testing::LogCapture log;
  auto f = kvx::MakeNew<kvx::FitRectangleToOverlapRegion>();
  f->SetNumMesh(2);
  f->Allocate();
  f->Update(); // no pixels
  EXPECT_EQ(f->Getx0(), -1);
  f->GetOverlapImage()->SetWidth(10);
  f->GetOverlapImage()->SetHeight(10);
  f->GetOverlapImage()->Allocate();
  f->Update(); // no meshes
  EXPECT_EQ(f->Getx0(), -1);
  auto a = Box(0, 0, 5, 5);
  f->SetTriangleMesh(2, a.Get()); // outside the slots
  EXPECT_TRUE(log.Contains("Mesh index 2"));
}

TEST(FitQuadrilateral, CornersOfARectangleAndOfOnePixel)
{
  auto mask = MakeMask(50, 50);
  unsigned char const v = 1;
  mask->FillRectangle(&v, 10, 20, 31, 41);
  kvx::OrderedQuadrilateral q;
  kvx::FitQuadrilateral::Fit(mask.Get(), q);
  EXPECT_TRUE(q.GetPoint(0) == kvx::Vector2(10, 20));
  EXPECT_TRUE(q.GetPoint(1) == kvx::Vector2(30, 20));
  EXPECT_TRUE(q.GetPoint(2) == kvx::Vector2(10, 40));
  EXPECT_TRUE(q.GetPoint(3) == kvx::Vector2(30, 40));

  auto one = MakeMask(5, 5);
  one->GetPixel(0, 0)[0] = 9;
  kvx::FitQuadrilateral::Fit(one.Get(), q);
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_TRUE(q.GetPoint(k) == kvx::Vector2(0, 0)) << k;
  }
  EXPECT_TRUE(q.GetPoint(3) == kvx::Vector2(-1, -1));
  auto none = MakeMask(5, 5);
  kvx::FitQuadrilateral::Fit(none.Get(), q);
  EXPECT_TRUE(q.GetPoint(0) == kvx::Vector2(-1, -1));
}

TEST(FitQuadrilateral, MaskOutsideAQuadrilateralAndARectangle)
{
  auto mask = MakeMask(60, 60, 1);
  kvx::OrderedQuadrilateral const quad(kvx::Vector2(10, 12), kvx::Vector2(50, 8),
                                       kvx::Vector2(14, 48), kvx::Vector2(46, 52));
  kvx::FitQuadrilateral::Mask(mask.Get(), quad);
  // Inside and well outside.
  EXPECT_EQ(mask->GetPixel(30, 30)[0], 1);
  EXPECT_EQ(mask->GetPixel(12, 14)[0], 1);
  EXPECT_EQ(mask->GetPixel(5, 30)[0], 0);
  EXPECT_EQ(mask->GetPixel(30, 2)[0], 0);
  // A pixel a little outside the slanted left edge (x = 10 + y / 9).
  EXPECT_EQ(mask->GetPixel(10, 30)[0], 0);
  EXPECT_EQ(mask->GetPixel(14, 30)[0], 1);

  auto box = MakeMask(10, 10, 1);
  kvx::FitQuadrilateral::Mask(box.Get(), kvx::Rectangle(2.5f, 2.5f, 5.5f, 5.5f));
  int kept = 0;
  for (int y = 0; y < 10; ++y)
  {
    for (int x = 0; x < 10; ++x)
    {
      bool const inside = x >= 2 && x <= 6 && y >= 2 && y <= 6;
      EXPECT_EQ(box->GetPixel(x, y)[0], inside ? 1 : 0) << x << "," << y;
      kept += box->GetPixel(x, y)[0];
    }
  }
  EXPECT_EQ(kept, 25);
}

TEST(FitQuadrilateral, DebugDrawWritesTheDiagnosticPicture)
{
  kvx::testing::LogCapture log;
  auto mask = MakeMask(40, 30);
  unsigned char const v = 200;
  mask->FillRectangle(&v, 5, 5, 30, 20);
  kvx::OrderedQuadrilateral q;
  kvx::FitQuadrilateral::Fit(mask.Get(), q);
  std::string const file =
      std::string(kvx::DirectoryInitializer::GetTempDirectoryName()) + "FitQuad.tif";
  std::remove(file.c_str());
  EXPECT_EQ(kvx::FitQuadrilateral::DebugDraw(mask.Get(), q), 0);
  EXPECT_FALSE(kvx::testing::ReadFile(file).empty());
  std::remove(file.c_str());
  auto f = kvx::MakeNew<kvx::FitQuadrilateral>();
  EXPECT_STREQ(f->GetClassName(), "FitQuadrilateral");
  f->Update();
}
} // namespace
