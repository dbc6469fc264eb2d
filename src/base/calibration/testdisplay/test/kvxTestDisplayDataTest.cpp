#include "kvxTestDisplayData.h"

#include "kvxCheckerBoardSource.h"
#include "kvxGridOfLinesSource.h"
#include "kvxMemoryTestDisplay.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

using kvx::testing::MemoryTestDisplay;
using Picture = kvx::Data2D<unsigned char, 3>;

namespace
{
kvx::SmartPointer<MemoryTestDisplay> MakeRig(int w = 800, int h = 600)
{
  auto d = kvx::SmartPointer<MemoryTestDisplay>::Take(MemoryTestDisplay::New());
  d->Initialize(w, h);
  return d;
}

// A desktop picture of one colour over the given rectangle.
std::vector<unsigned char> Solid(int w, int h, unsigned char v)
{
  return std::vector<unsigned char>(size_t(w) * h * 3, v);
}
} // namespace

TEST(TestDisplayData, FourMonitorsOneUnderTheOtherWithTheirDistortions)
{
  auto d = MakeRig();
  EXPECT_EQ(kvx::ScreenCaptureCamera::GetDisplay(), d.Get());
  ASSERT_EQ(d->GetNumMonitorUsed(), 4);
  double const m12[4] = {-17, -4, -4, 22};
  double const m02[4] = {-4, -184, -364, -544};
  double const m10[4] = {0.05, 0, 0, -0.05};
  for (int i = 0; i < 4; ++i)
  {
    int left = 0, top = 0, right = 0, bottom = 0;
    d->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 110 * i);
    EXPECT_EQ(right, 260);
    EXPECT_EQ(bottom, 110 * i + 110);
    kvx::Matrix3x3 const *m = d->GetTransform(i)->GetMatrix();
    EXPECT_NEAR(m->GetElement(1, 2), m12[i], 1e-9) << i;
    EXPECT_NEAR(m->GetElement(0, 2), m02[i], 1e-9) << i;
    EXPECT_NEAR(m->GetElement(1, 0), m10[i], 1e-9) << i;
    EXPECT_EQ(d->GetTransform(i)->GetOutput()->GetWidth(), 800);
  }
}

TEST(TestDisplayData, APushOverPartOfAMonitorChangesOnlyThatPart)
{
  auto d = MakeRig();
  auto a = Solid(260, 110, 50);
  d->PushBytes(0u, 110u, 260u, 220u, a.data()); // all of monitor 1
  auto b = Solid(100, 20, 90);
  d->PushBytes(10u, 120u, 110u, 140u, b.data()); // part of monitor 1
  Picture const *in = d->GetTransform(1)->GetInput();
  EXPECT_EQ(in->GetPixel(10, 10)[0], 90);
  EXPECT_EQ(in->GetPixel(109, 29)[1], 90);
  EXPECT_EQ(in->GetPixel(110, 10)[0], 50);
  EXPECT_EQ(in->GetPixel(5, 5)[0], 50);
  // The neighbours saw nothing.
  EXPECT_EQ(d->GetTransform(0)->GetInput()->GetPixel(10, 10)[0], 0);
  EXPECT_EQ(d->GetTransform(2)->GetInput()->GetPixel(10, 10)[0], 0);
  // In the camera picture monitor 1 starts at (184, 4).
  std::vector<unsigned char> camera(800 * 600 * 3);
  d->PullBytes(0u, 0u, 800u, 600u, camera.data());
  EXPECT_EQ(camera[3 * (size_t(4 + 15) * 800 + 184 + 15)], 90);
  EXPECT_EQ(camera[3 * (size_t(4 + 50) * 800 + 184 + 150)], 50);
}

TEST(TestDisplayData, OverlappingMonitorsAddModulo256)
{
  auto d = MakeRig();
  auto a = Solid(260, 220, 200);
  d->PushBytes(0u, 110u, 260u, 330u, a.data()); // monitors 1 and 2
  kvx::SmartPointer<Picture> all = kvx::SmartPointer<Picture>::Take(d->GetAllOutputBytes());
  // Monitor 1 covers camera x 184 .. 443, monitor 2 from 364.
  EXPECT_EQ(all->GetPixel(400, 50)[0], 144);
  EXPECT_EQ(all->GetPixel(300, 50)[0], 200);
  EXPECT_EQ(all->GetPixel(500, 50)[0], 200);
}

TEST(TestDisplayData, ClearWithPatternZeroKeepsTheInputs)
{
  auto d = MakeRig();
  auto a = Solid(260, 110, 70);
  d->PushBytes(0u, 0u, 260u, 110u, a.data());
  d->SetShowInitialLineImage(0);
  d->Clear();
  EXPECT_EQ(d->GetTransform(0)->GetOutput()->GetPixel(100, 30)[0], 0);
  EXPECT_EQ(d->GetTransform(0)->GetInput()->GetPixel(100, 30)[0], 70);
  // A push of part of the monitor shows the old content elsewhere again.
  auto b = Solid(10, 10, 30);
  d->PushBytes(0u, 0u, 10u, 10u, b.data());
  EXPECT_EQ(d->GetTransform(0)->GetOutput()->GetPixel(100, 30)[0], 70);
  // With the pattern the inputs become a framed checkerboard.
  d->SetShowInitialLineImage(1);
  d->Clear();
  Picture const *in = d->GetTransform(0)->GetInput();
  EXPECT_EQ(in->GetPixel(5, 5)[0], 100);
  EXPECT_EQ(in->GetPixel(25, 5)[0], 0);
  EXPECT_EQ(in->GetPixel(25, 25)[0], 100);
  EXPECT_EQ(in->GetPixel(30, 0)[1], 255);
  EXPECT_EQ(in->GetPixel(30, 109)[2], 255);
  EXPECT_EQ(in->GetPixel(259, 30)[1], 255);
  EXPECT_EQ(in->GetPixel(259, 30)[2], 0);
}

TEST(TestDisplayData, ImageTransformSamplesBilinearlyAndBlackOutside)
{
  auto in = kvx::MakeNew<Picture>();
  in->SetWidth(2);
  in->SetHeight(1);
  in->Allocate();
  unsigned char const a[3] = {0, 10, 255};
  unsigned char const b[3] = {100, 11, 255};
  std::copy(a, a + 3, in->GetPixel(0, 0));
  std::copy(b, b + 3, in->GetPixel(1, 0));
  auto t = kvx::MakeNew<kvx::TestDisplayData::Transform>();
  t->SetInput(in.Get());
  t->GetMatrix()->SetElement(0, 0, 0.25);
  t->SetOutputImageSize(6, 2);
  t->Update();
  Picture const *out = t->GetOutput();
  EXPECT_EQ(out->GetPixel(0, 0)[0], 0);
  EXPECT_EQ(out->GetPixel(2, 0)[0], 50);
  // 10.5 rounds up.
  EXPECT_EQ(out->GetPixel(2, 0)[1], 11);
  EXPECT_EQ(out->GetPixel(4, 0)[0], 100);
  // Beyond the last column and below the last row: black.
  EXPECT_EQ(out->GetPixel(5, 0)[0], 0);
  EXPECT_EQ(out->GetPixel(0, 1)[2], 0);
}

TEST(TestDisplayData, CheckerBoardAndGridOfLines)
{
  auto c = kvx::MakeNew<kvx::CheckerBoardSource<Picture>>();
  c->SetOutputImageSize(30, 30);
  c->SetCheckerSizeX(10);
  c->SetCheckerSizeY(10);
  c->Update();
  EXPECT_EQ(c->GetOutput()->GetPixel(0, 0)[2], 10);
  EXPECT_EQ(c->GetOutput()->GetPixel(10, 0)[0], 0);
  EXPECT_EQ(c->GetOutput()->GetPixel(10, 10)[1], 10);
  auto g = kvx::MakeNew<kvx::GridOfLinesSource<Picture>>();
  g->SetOutputImageSize(30, 30);
  unsigned char const y[3] = {200, 200, 0};
  g->SetForeground(y);
  g->SetLineThickness(2);
  g->SetLineSpacing(20);
  g->Update();
  EXPECT_EQ(g->GetOutput()->GetPixel(1, 15)[0], 200);
  EXPECT_EQ(g->GetOutput()->GetPixel(2, 15)[0], 0);
  EXPECT_EQ(g->GetOutput()->GetPixel(15, 21)[1], 200);
  EXPECT_EQ(g->GetOutput()->GetPixel(15, 15)[0], 0);
}
