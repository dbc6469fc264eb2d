#include "kvxScreenRegion.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <sstream>
#include <string>

namespace
{
double const Pi = std::numbers::pi;

kvx::SmartPointer<kvx::ScreenRegion> FromSettings(std::string const &lines)
{
  kvx::testing::ScopedSettings settings(lines);
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->ClassInitialize();
  return region;
}

std::string Printed(kvx::ScreenRegion const &region)
{
  std::ostringstream os;
  region.PrintSelf(os, kvx::Indent());
  return os.str();
}
} // namespace

TEST(ScreenRegion, NewRegion)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  EXPECT_STREQ(region->GetClassName(), "ScreenRegion");
  EXPECT_EQ(region->GetScreenType(), kvx::ScreenRegion::Flat);
  EXPECT_EQ(region->GetRegionSelection(), -1);
  EXPECT_EQ(region->GetRegionFindingStyle(), -1);
  EXPECT_EQ(region->GetFractionalUnderFill(), 0.0f);
  EXPECT_EQ(region->GetScreenSpaceRec().IsInitialized(), 0);
  EXPECT_EQ(region->GetRatio(), -1.0f);
  EXPECT_EQ(region->GetProjectorToWhichWeShouldMatch(), -1);
  EXPECT_EQ(region->GetScreenBoundaryGrid(), nullptr);
  EXPECT_EQ(region->GetArticulatedInfo().Size(), 0u);
  EXPECT_EQ(region->GetCylinderInfo().m_Height, -1.0);
  EXPECT_EQ(region->GetCylinderInfo().m_AngleOffsetInRadians, 0.0);
  EXPECT_TRUE(region->GetCylinderInfo().m_Concave);
  EXPECT_EQ(region->GetCaveInfo().Height, -400.5f);
  EXPECT_EQ(region->GetCaveInfo().NumProjectorPerWall, -1);
  EXPECT_EQ(region->GetEllipsoidBoundingBox().GetXAxisRadius(), -1.0);
  EXPECT_EQ(region->GetEllipsoidBoundingBox().GetMinXAngleInRadians(), -10.0);
  EXPECT_EQ(region->GetDomeInfo().GetRadius(), -1.0);
  EXPECT_EQ(region->GetFlatScreen().MinX, -1.0);
  EXPECT_EQ(region->GetFlatScreen().Z, 1.0);
  EXPECT_EQ(region->GetQuaywardAWT().GetMajorRadius(), 96.0);
}

TEST(ScreenRegion, WithoutScreenKeysTheSettingsGiveTheDefaults)
{
  auto region = FromSettings("");
  EXPECT_EQ(region->GetScreenType(), kvx::ScreenRegion::Flat);
  EXPECT_EQ(region->GetFractionalUnderFill(), 0.0f);
  EXPECT_EQ(region->GetRatio(), -1.0f);
  EXPECT_EQ(region->GetRegionSelection(), 0);
  EXPECT_EQ(region->GetRegionFindingStyle(), 0);
  kvx::CylinderParameters const cylinder = region->GetCylinderInfo();
  EXPECT_EQ(cylinder.m_Radius, 0.0);
  EXPECT_EQ(cylinder.m_Height, 0.0);
  EXPECT_EQ(cylinder.m_KnownFocalLength, 0.0) << "the default -1 is clamped into 0 ... 1e8";
  EXPECT_TRUE(cylinder.m_Concave);
  EXPECT_FALSE(cylinder.m_Is360);
  kvx::CaveParameters const cave = region->GetCaveInfo();
  EXPECT_EQ(cave.Height, -400.5f);
  EXPECT_EQ(cave.Width, -400.5f);
  EXPECT_EQ(cave.Depth, -400.5f);
  EXPECT_EQ(cave.WallAngleInDegreesOne, -400.5f);
  EXPECT_FALSE(cave.left);
  EXPECT_EQ(cave.NumProjectorPerWall, -1);
  kvx::EllipsoidAngleBoundingBoxParameters const box = region->GetEllipsoidBoundingBox();
  EXPECT_EQ(box.GetXAxisRadius(), 0.0);
  EXPECT_EQ(box.GetMaxYAngleInRadians(), 0.0);
  EXPECT_FALSE(box.IsOneSideCapped());
  EXPECT_EQ(region->GetFlatScreen().Width, 1.0);
  EXPECT_FALSE(region->GetCustomSweptArc().GetScreenTypeOverride());
}

// Each screen type from the settings with its parameters and clamps.
TEST(ScreenRegion, ScreenTypesFromTheSettings)
{
  struct Case
  {
    std::string Settings;
    int Type;
    char const *Word;
    bool TriangleMesh;
    bool Push;
    bool ControlPoints;
  };
  Case const cases[] = {
      {"ScreenType = Flat\nFlatScreenZ = 2\nFlatScreenWidth = 3e11\n", 1, "FLAT", false, true,
       true},
      {"ScreenType = Cylinder\nScreenCylinderMaxAngle = 180\nScreenCylinderRadius = 5\n", 2,
       "CYLINDER", false, true, true},
      {"ScreenType = Cylinder\nScreenCylinderMaxAngle = 360\n", 2, "CYLINDER", true, true, true},
      {"ScreenType = ArticulatedFlat\n", 3, "ARTICULATED", false, true, true},
      {"ScreenType = Cave\nCaveHeight = 3\nCaveUseLeft = 1\nNumProjectorPerCaveWall = 2\n", 4,
       "UNKNOWN 4", false, false, true},
      {"ScreenType = Dome\n", 5, "DOME", true, false, false},
      {"ScreenType = EllipsoidBoundingBox\nEllipsoidMaxYAngle = 45\n", 6, "TOROIDAL", false, false,
       true},
      {"ScreenType = EllipsoidBoundingBox\nEllipsoidMaxYAngle = 90\n", 6, "TOROIDAL", true, false,
       true},
      {"ScreenType = QuaywardAWT\nQuaywardAWTScreenOverride = 1\n", 9, "QW-AWT", true, true, true},
      // Compared exactly: another case or an unknown word is a flat screen.
      {"ScreenType = cylinder\n", 1, "FLAT", false, true, true},
      {"ScreenType = ControlPointDefined\n", 1, "FLAT", false, true, true},
      {"ScreenType = Sphere\n", 1, "FLAT", false, true, true},
      // The setting overrides the answer of the type.
      {"ScreenType = Dome\nPushScreenSpaceToInputSpace = 1\n", 5, "DOME", true, true, false},
      {"ScreenType = Flat\nPushScreenSpaceToInputSpace = 0\n", 1, "FLAT", false, false, true},
  };
  for (Case const &c : cases)
  {
    kvx::testing::ScopedSettings settings(c.Settings);
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->ClassInitialize();
    SCOPED_TRACE(c.Settings);
    EXPECT_EQ(region->GetScreenType(), c.Type);
    EXPECT_EQ(region->ShouldRegionBeMeshedUsingTriangleMesh(), c.TriangleMesh);
    EXPECT_EQ(region->PushScreenSpaceToInputSpace(), c.Push);
    EXPECT_EQ(region->AreControlPointsRequired(), c.ControlPoints);
    std::string const printed = Printed(*region);
    EXPECT_EQ(printed.substr(printed.size() - std::string(c.Word).size()), c.Word);
  }
}

TEST(ScreenRegion, AnUnknownScreenTypeIsFlatWithAWarning)
{
  for (char const *word : {"cylinder", "Sphere", "ControlPointDefined"})
  {
    kvx::testing::ScopedSettings settings(std::string("ScreenType = ") + word + "\n");
    kvx::testing::LogCapture log;
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->ClassInitialize();
    EXPECT_EQ(region->GetScreenType(), kvx::ScreenRegion::Flat);
    EXPECT_EQ(log.CountContaining(std::string("WARNING:")), 1) << log.Text();
    EXPECT_TRUE(
        log.Contains(std::string("ScreenType \"") + word + "\" is no screen type; Flat is used"))
        << log.Text();
    EXPECT_FALSE(kvx::ScreenRegion::IsScreenTypeName(word));
  }
  kvx::testing::ScopedSettings settings("ScreenType = Dome\n");
  kvx::testing::LogCapture log;
  kvx::MakeNew<kvx::ScreenRegion>()->ClassInitialize();
  EXPECT_FALSE(log.Contains("no screen type"));
  EXPECT_TRUE(kvx::ScreenRegion::IsScreenTypeName("Dome"));
}

TEST(ScreenRegion, ShapeParametersAreReadIntoTheirRecords)
{
  auto region = FromSettings("ScreenCylinderHeight = 2.5\n"
                             "ScreenCylinderMaxAngle = 400\n"
                             "ScreenCylinderAngleOffset = -90\n"
                             "ScreenCylinderRatio = 1.5\n"
                             "KnownFocalLength = 1200\n"
                             "ScreenCylinderConcave = 0\n"
                             "CaveWidth = 4\n"
                             "CaveWallAngleInDegreesRightFront = 500\n"
                             "CaveUseFront = 1\n"
                             "NumProjectorPerCaveWall = -7\n"
                             "EllipsoidXAxisRadius = 3\n"
                             "EllipsoidZAxisRadius = 2e9\n"
                             "EllipsoidMinXAngle = -200\n"
                             "EllipsoidMaxXAngle = 30\n"
                             "EllipsoidMinYAngle = -90\n"
                             "FlatScreenHeight = -2e10\n"
                             "QuaywardAWTCrownHeight = 30\n"
                             "CustomScreenTypeOverride = 1\n");
  kvx::CylinderParameters const cylinder = region->GetCylinderInfo();
  EXPECT_EQ(cylinder.m_Height, 2.5);
  EXPECT_DOUBLE_EQ(cylinder.m_MaxAngleInRadians, 2 * Pi) << "clamped to 360 degrees";
  EXPECT_TRUE(cylinder.m_Is360);
  EXPECT_DOUBLE_EQ(cylinder.m_AngleOffsetInRadians, -Pi / 2);
  EXPECT_EQ(cylinder.m_Ratio, 1.5);
  EXPECT_EQ(cylinder.m_KnownFocalLength, 1200.0);
  EXPECT_FALSE(cylinder.m_Concave);
  kvx::CaveParameters const cave = region->GetCaveInfo();
  EXPECT_EQ(cave.Width, 4.0f);
  EXPECT_EQ(cave.WallAngleInDegreesTwo, 360.0f);
  EXPECT_TRUE(cave.front);
  EXPECT_FALSE(cave.back);
  EXPECT_EQ(cave.NumProjectorPerWall, -1);
  kvx::EllipsoidAngleBoundingBoxParameters const box = region->GetEllipsoidBoundingBox();
  EXPECT_EQ(box.GetXAxisRadius(), 3.0);
  EXPECT_EQ(box.GetZAxisRadius(), 1e8);
  EXPECT_DOUBLE_EQ(box.GetMinXAngleInRadians(), -Pi);
  EXPECT_DOUBLE_EQ(box.GetMaxXAngleInRadians(), Pi / 6);
  EXPECT_DOUBLE_EQ(box.GetMinYAngleInRadians(), -Pi / 2);
  EXPECT_TRUE(box.IsOneSideCapped());
  EXPECT_EQ(region->GetFlatScreen().Height, -1e10);
  EXPECT_EQ(region->GetQuaywardAWT().GetCrownHeight(), 30.0);
  EXPECT_TRUE(region->GetCustomSweptArc().GetScreenTypeOverride());
  EXPECT_FALSE(region->GetQuaywardAWT().GetScreenTypeOverride());
}

TEST(ScreenRegion, RatioAndUnderFillAreClamped)
{
  struct Case
  {
    std::string Settings;
    float Ratio;
    float UnderFill;
    int Selection;
  };
  Case const cases[] = {
      {"Ratio = -0.5\n", -1.0f, 0.0f, 0},
      {"Ratio = -3\n", -1.0f, 0.0f, 0},
      {"Ratio = 20000\n", 10000.0f, 0.0f, 0},
      {"Ratio = 1.333\n", 1.333f, 0.0f, 0},
      {"FractionalUnderFill = 0.6\n", -1.0f, 0.47f, 0},
      {"FractionalUnderFill = -200\n", -1.0f, -100.0f, 0},
      {"RegionSelection = 4\n", -1.0f, 0.0f, 1},
  };
  for (Case const &c : cases)
  {
    auto region = FromSettings(c.Settings);
    SCOPED_TRACE(c.Settings);
    EXPECT_EQ(region->GetRatio(), c.Ratio);
    EXPECT_EQ(region->GetFractionalUnderFill(), c.UnderFill);
    EXPECT_EQ(region->GetRegionSelection(), c.Selection);
  }
}

TEST(ScreenRegion, CustomOverrideTurnsAnEllipsoidIntoASweptArc)
{
  auto region = FromSettings("ScreenType = EllipsoidBoundingBox\n"
                             "EllipsoidXAxisRadius = 7\n"
                             "EllipsoidMaxYAngle = 90\n"
                             "CustomScreenTypeOverride = 1\n");
  ASSERT_EQ(region->GetScreenType(), kvx::ScreenRegion::EllipsoidBoundingBox);
  EXPECT_EQ(region->DealWithCustomOverrideHack(), kvx::KVX_SUCCESS);
  EXPECT_EQ(region->GetScreenType(), kvx::ScreenRegion::CustomSweptArc);
  kvx::CustomSweptArcParameters const arc = region->GetCustomSweptArc();
  EXPECT_EQ(arc.GetXAxisRadius(), 7.0);
  EXPECT_DOUBLE_EQ(arc.GetMaxYAngleInRadians(), Pi / 2);
  EXPECT_TRUE(arc.IsOneSideCapped());
  EXPECT_TRUE(arc.GetScreenTypeOverride()) << "the override flag stays";
  EXPECT_TRUE(region->ShouldRegionBeMeshedUsingTriangleMesh());
  EXPECT_TRUE(region->PushScreenSpaceToInputSpace());
  EXPECT_TRUE(Printed(*region).ends_with("UNKNOWN 8"));
  // A second call on the swept arc is allowed.
  EXPECT_EQ(region->DealWithCustomOverrideHack(), kvx::KVX_SUCCESS);
}

TEST(ScreenRegion, CustomOverrideOfAnotherTypeIsRefused)
{
  kvx::testing::LogCapture log;
  auto region = FromSettings("ScreenType = Flat\nEllipsoidXAxisRadius = 7\n");
  int const result = region->DealWithCustomOverrideHack();
  EXPECT_EQ(result, kvx::KVX_NOT_IMPLEMENTED | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE);
  EXPECT_STREQ(
      kvx::ErrorHelper::GetErrorMessage(result),
      "Must be using EllipsoindBoundingBox or CustomSweptArc screen types in order to do screen "
      "type  override.");
  EXPECT_EQ(region->GetScreenType(), kvx::ScreenRegion::Flat);
  EXPECT_EQ(region->GetCustomSweptArc().GetXAxisRadius(), -1.0);
}

TEST(ScreenRegion, TypeSevenAndUnknownTypes)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScopedSettings settings("");
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenType(kvx::ScreenRegion::ControlPointDefined);
  EXPECT_FALSE(region->PushScreenSpaceToInputSpace());
  EXPECT_FALSE(region->ShouldRegionBeMeshedUsingTriangleMesh());
  EXPECT_TRUE(Printed(*region).ends_with("UNKNOWN 7"));
  EXPECT_TRUE(log.Lines().empty());
  region->SetScreenType(12);
  EXPECT_FALSE(region->PushScreenSpaceToInputSpace());
  EXPECT_TRUE(log.Contains(": Unknown Screen Type"));
  EXPECT_TRUE(Printed(*region).ends_with("UNKNOWN 12"));
}

TEST(ScreenRegion, TrimmedScreenRectangle)
{
  struct Case
  {
    float UnderFill;
    kvx::Rectangle In;
    kvx::Rectangle Out;
    char const *Message;
  };
  Case const cases[] = {
      {0.1f, kvx::Rectangle(0, 0, 100, 50), kvx::Rectangle(10, 5, 90, 45),
       "ScreenSpaceRec10 5 90 45"},
      {0.0f, kvx::Rectangle(1, 2, 3, 4), kvx::Rectangle(1, 2, 3, 4), "ScreenSpaceRec1 2 3 4"},
      {-0.5f, kvx::Rectangle(0, 0, 10, 20), kvx::Rectangle(-5, -10, 15, 30),
       "ScreenSpaceRec-5 -10 15 30"},
  };
  for (Case const &c : cases)
  {
    kvx::testing::LogCapture log;
    auto region = kvx::MakeNew<kvx::ScreenRegion>();
    region->SetFractionalUnderFill(c.UnderFill);
    region->SetScreenSpaceRec(c.In);
    region->TrimScreenSpaceRec();
    kvx::Rectangle const r = region->GetScreenSpaceRec();
    EXPECT_FLOAT_EQ(r.GetMinX(), c.Out.GetMinX());
    EXPECT_FLOAT_EQ(r.GetMinY(), c.Out.GetMinY());
    EXPECT_FLOAT_EQ(r.GetMaxX(), c.Out.GetMaxX());
    EXPECT_FLOAT_EQ(r.GetMaxY(), c.Out.GetMaxY());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].rfind("Message:.\\kvxScreenRegion, ", 0), 0u) << log.Lines()[0];
    EXPECT_TRUE(log.Lines()[0].ends_with(c.Message)) << log.Lines()[0];
  }
}

TEST(ScreenRegion, RecordAccessorsCopyWholeRecords)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetScreenSpaceRec(kvx::Rectangle(1, 2, 3, 4));
  kvx::FlatScreenParameters flat;
  flat.Width = 5;
  region->SetFlatScreen(flat);
  kvx::FlatScreenParameters const info = region->GetFlatInfo();
  EXPECT_EQ(info.MinX, 1.0);
  EXPECT_EQ(info.MaxX, 3.0);
  EXPECT_EQ(info.MinY, 2.0);
  EXPECT_EQ(info.MaxY, 4.0);
  EXPECT_EQ(info.Width, 5.0);
  EXPECT_EQ(region->GetFlatScreen().MinX, -1.0) << "the record itself keeps its bounds";

  region->SetDomeRadius(3);
  region->SetDomePhiMaxInDegrees(90);
  kvx::DomeParameters const dome = region->GetDomeInfo();
  EXPECT_EQ(dome.GetRadius(), 3.0);
  EXPECT_EQ(dome.GetXAxisRadius(), 3.0);
  EXPECT_EQ(dome.GetZAxisRadius(), 3.0);
  EXPECT_DOUBLE_EQ(dome.GetMaxPhi(), Pi / 2);

  region->SetProjectorToFill(2);
  EXPECT_EQ(region->GetProjectorToWhichWeShouldMatch(), 2);

  kvx::ArticulatedParameters panels(2);
  region->SetArticulatedInfo(panels);
  EXPECT_EQ(region->GetArticulatedInfo().Size(), 2u);
}

TEST(ScreenRegion, BoundaryGridIsHeldAndReleasedByReset)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  auto grid = kvx::MakeNew<kvx::NonUniformRectilinearGrid>();
  region->SetScreenBoundaryGrid(grid);
  EXPECT_EQ(grid->GetReferenceCount(), 2);
  region->SetScreenBoundaryGrid(grid);
  EXPECT_EQ(grid->GetReferenceCount(), 2);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 0, 1, 1));
  region->Reset();
  EXPECT_EQ(region->GetScreenBoundaryGrid(), nullptr);
  EXPECT_EQ(grid->GetReferenceCount(), 1);
  EXPECT_EQ(region->GetScreenSpaceRec().IsInitialized(), 0);
  region->SetScreenBoundaryGrid(grid);
  region = kvx::SmartPointer<kvx::ScreenRegion>();
  EXPECT_EQ(grid->GetReferenceCount(), 1) << "the destructor releases the grid";
}

TEST(ScreenRegion, PrintSelfLinesThenTheTypeWord)
{
  auto region = kvx::MakeNew<kvx::ScreenRegion>();
  region->SetRegionSelection(1);
  region->SetScreenSpaceRec(kvx::Rectangle(0, 1, 2, 3));
  region->SetRatio(1.5f);
  EXPECT_EQ(Printed(*region), "Reference Count: 1\n"
                              "RegionSelection: 1\n"
                              "Screen Space Rec: 0 1 2 3\n"
                              "Ratio: 1.5\n"
                              "FLAT");
}

TEST(ScreenParameterRecords, SettersKeepTheirFlags)
{
  kvx::CylinderParameters cylinder;
  cylinder.SetMaxAngleInDegrees(359.9); // 0.0017 below 2 pi
  EXPECT_FALSE(cylinder.GetIs360());
  cylinder.SetMaxAngleInRadians(2 * Pi - 0.0009);
  EXPECT_TRUE(cylinder.GetIs360());
  cylinder.SetMaxAngleInDegrees(90);
  EXPECT_TRUE(cylinder.GetIs360()) << "never cleared";
  EXPECT_DOUBLE_EQ(cylinder.GetMaxAngleInDegrees(), 90);
  cylinder.SetAngleOffsetInDegrees(180);
  EXPECT_DOUBLE_EQ(cylinder.GetAngleOffsetInRadians(), Pi);

  kvx::EllipsoidAngleBoundingBoxParameters box;
  box.SetMinXAngleInRadians(-Pi / 2);
  EXPECT_FALSE(box.IsOneSideCapped()) << "only the y angles reach a pole";
  box.SetMaxYAngleInRadians(1.0);
  EXPECT_FALSE(box.IsOneSideCapped());
  box.SetMinYAngleInRadians(-Pi / 2 + 0.0005);
  EXPECT_TRUE(box.IsOneSideCapped());
  box.SetMinYAngleInRadians(0.0);
  EXPECT_TRUE(box.IsOneSideCapped());

  kvx::CustomSweptArcParameters arc;
  arc.SetScreenTypeOverride() = true;
  arc.SetEllipsoidBoundingBoxParameters(box);
  EXPECT_TRUE(arc.IsOneSideCapped());
  EXPECT_TRUE(arc.GetScreenTypeOverride());
  kvx::EllipsoidAngleBoundingBoxParameters out;
  arc.GetEllipsoidBoundingBoxParameters(out);
  EXPECT_EQ(out.GetMaxYAngleInRadians(), 1.0);
}
