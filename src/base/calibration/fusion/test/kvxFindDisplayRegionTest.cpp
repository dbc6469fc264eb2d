#include "kvxFindDisplayRegion.h"

#include "kvxErrorHelper.h"
#include "kvxFusionTestSupport.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

using kvx::FindDisplayRegion;
using kvx::Rectangle;
using namespace kvx::fusiontest;

namespace
{
int Plain(int code)
{
  return kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code);
}
} // namespace

TEST(FindDisplayRegion, UpdateDoesNothingAndFails)
{
  auto f = kvx::MakeNew<FindDisplayRegion>();
  EXPECT_EQ(f->Update(), 1);
  EXPECT_FALSE(f->GetCameraRec().IsInitialized());
}

TEST(FindDisplayRegion, OneImageIsSharedNotCopied)
{
  auto a = BrightBox(20, 10, 0, 0, 5, 5);
  Mask *images[] = {a};
  Mask *out = FindDisplayRegion::FormLargeBrightRegion(0, 1, images);
  EXPECT_EQ(out, a.Get());
  out->UnRegister();
}

TEST(FindDisplayRegion, DisjointImagesUniteOrIntersectToNothing)
{
  auto a = BrightBox(20, 10, 0, 0, 5, 5);
  auto b = BrightBox(20, 10, 10, 2, 15, 7);
  auto pa = Projector({a});
  auto pb = Projector({b}, 1);
  kvx::ProjectorCalibrationBase *all[] = {pa, pb};
  struct Case
  {
    int intersect;
    int lit;
  } const cases[] = {{0, 50}, {1, 0}, {7, 0}};
  for (auto const &c : cases)
  {
    int error = -1;
    Mask *out = FindDisplayRegion::FindAggregateBrightImage(0, c.intersect, all, 2, error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_NE(out, a.Get());
    EXPECT_EQ(Lit(out), c.lit) << "selection " << c.intersect;
    out->UnRegister();
  }
  EXPECT_EQ(Lit(a), 25); // the first image is left alone
}

TEST(FindDisplayRegion, ProjectorsWithoutImageAreSkippedAndNoneIs181)
{
  auto b = BrightBox(20, 10, 10, 2, 15, 7);
  auto none = Projector({nullptr, nullptr});
  auto pb = Projector({nullptr, b}, 1);
  kvx::ProjectorCalibrationBase *all[] = {none, pb};
  int error = -1;
  Mask *out = FindDisplayRegion::FindAggregateBrightImage(1, 0, all, 2, error);
  EXPECT_EQ(out, b.Get());
  EXPECT_EQ(error, 0);
  out->UnRegister();

  kvx::testing::LogCapture log;
  out = FindDisplayRegion::FindAggregateBrightImage(0, 0, all, 2, error);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Plain(error), 181);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(error), "Camera did not see any projectors.");
  out = FindDisplayRegion::FindAggregateBrightImage(0, 0, all, 0, error);
  EXPECT_EQ(Plain(error), 181);
}

TEST(FindDisplayRegion, BrightStyleGivesInclusiveRectangle)
{
  // Lit columns 4..13, rows 2..6: a 2:1 rectangle of 10 x 5 fits exactly.
  auto a = BrightBox(20, 10, 4, 2, 14, 7);
  auto pa = Projector({a});
  kvx::ProjectorCalibrationBase *all[] = {pa};
  auto f = kvx::MakeNew<FindDisplayRegion>();
  f->SetAllProjectorCalibration(1, all);
  f->SetRatio(2.0f);
  f->SetRegionSelection(0);
  f->SetRegionFindingStyle(1);
  kvx::testing::LogCapture log;
  f->FindBigRec(nullptr);
  Rectangle const r = f->GetCameraRec();
  EXPECT_FLOAT_EQ(r.GetMinX(), 4);
  EXPECT_FLOAT_EQ(r.GetMinY(), 2);
  EXPECT_FLOAT_EQ(r.GetMaxX(), 13);
  EXPECT_FLOAT_EQ(r.GetMaxY(), 6);
  EXPECT_TRUE(log.Contains(".\\kvxFindDisplayRegion, 228: 4 2 13 6"));
}

TEST(FindDisplayRegion, SetRectangleIsKeptOneUnsetCornerIsRecomputed)
{
  auto a = BrightBox(20, 10, 4, 2, 14, 7);
  auto pa = Projector({a});
  kvx::ProjectorCalibrationBase *all[] = {pa};
  auto f = kvx::MakeNew<FindDisplayRegion>();
  f->SetAllProjectorCalibration(1, all);
  f->SetRatio(2.0f);
  f->SetRegionFindingStyle(1);
  f->SetRegionSelection(0);
  kvx::testing::LogCapture log;
  f->SetCameraRec(Rectangle(1, 1, 3, 3));
  f->FindBigRec(nullptr);
  EXPECT_FLOAT_EQ(f->GetCameraRec().GetMaxX(), 3);

  f->SetCameraRec(Rectangle(1, 1, 3, -43));
  f->FindBigRec(nullptr);
  EXPECT_FLOAT_EQ(f->GetCameraRec().GetMaxX(), 13);
  EXPECT_FLOAT_EQ(f->GetCameraRec().GetMaxY(), 6);
}

TEST(FindDisplayRegion, NoBrightImageOfCameraZeroLeavesRectangleUnset)
{
  auto b = BrightBox(20, 10, 4, 2, 14, 7);
  auto pa = Projector({nullptr, b});
  kvx::ProjectorCalibrationBase *all[] = {pa};
  auto f = kvx::MakeNew<FindDisplayRegion>();
  f->SetAllProjectorCalibration(1, all);
  f->SetRatio(2.0f);
  f->SetRegionFindingStyle(1);
  kvx::testing::LogCapture log;
  f->FindBigRec(nullptr);
  EXPECT_FALSE(f->GetCameraRec().IsInitialized());
  EXPECT_TRUE(log.Contains(
      "ERROR:.\\kvxFindDisplayRegion, 173: Programmer error! Deprecated Camera saw nothing"));
}

TEST(FindDisplayRegion, PrintSelfListsTheProjectors)
{
  auto pa = Projector({nullptr});
  kvx::ProjectorCalibrationBase *all[] = {pa, nullptr};
  auto f = kvx::MakeNew<FindDisplayRegion>();
  f->SetAllProjectorCalibration(2, all);
  EXPECT_EQ(f->GetNumProjectors(), 2);
  std::ostringstream os;
  f->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Camera Rec: -43 -43 -43 -43"), std::string::npos);
  EXPECT_NE(os.str().find("ArrayName[0]:  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("ArrayName[1]:  NULL"), std::string::npos);
}
