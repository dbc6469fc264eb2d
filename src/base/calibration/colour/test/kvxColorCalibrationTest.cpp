#include "kvxColorCalibration.h"

#include "kvxBlendTestRig.h"
#include "kvxCameraGroup.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMultiValuedLookupTable.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using kvx::testing::BlendRig;

class Colour : public kvx::ColorCalibration
{
public:
  kvxNewMacro(Colour);
  using ColorCalibration::GetNextColorColorCube;
  using ColorCalibration::HaveWeFinishedColorCube;
  using ColorCalibration::HaveWeStartedColorCube;
  using ColorCalibration::m_ColorToDisplay;
};

kvx::SmartPointer<Colour> MakeColour(BlendRig &rig, int projector = 0)
{
  auto c = kvx::MakeNew<Colour>();
  rig.Describe(c.Get(), projector);
  c->ClassInitialize();
  return c;
}

// The colour of monitor 0's first pixel after each step, and the results.
struct ColourRun
{
  std::vector<int> Results;
  std::vector<std::array<int, 3>> Shown;
};

ColourRun RunToTheEnd(BlendRig &rig, kvx::ColorCalibration *c)
{
  ColourRun run;
  int result = 19;
  for (int calls = 0; calls < 40 && result == 19; ++calls)
  {
    result = c->CaptureAllColors();
    run.Results.push_back(result);
    auto found = rig.Display->Monitors.find(0);
    if (result == 19 && found != rig.Display->Monitors.end())
    {
      std::vector<unsigned char> const &p = found->second;
      run.Shown.push_back({p[0], p[1], p[2]});
    }
  }
  return run;
}
} // namespace

TEST(ColorCalibration, OptionsAndTheManagersTypeSeven)
{
  struct Case
  {
    std::string lines;
    int stripes;
    int use;
  };
  for (Case const &c : {Case{"", 32, 0}, Case{"NumStripes = 1\nUseStripes = 1\n", 2, 1},
                        Case{"NumStripes = 300\nUseStripes = 4\n", 255, 1}})
  {
    kvx::testing::ScopedSettings settings(c.lines + "NormalizeByBrightRegion = 1\n");
    BlendRig rig(1);
    auto colour = MakeColour(rig);
    EXPECT_EQ(colour->GetNumStripes(), c.stripes) << c.lines;
    EXPECT_EQ(colour->GetUseStripes(), c.use) << c.lines;
    EXPECT_EQ(colour->GetNormalizeByBrightRegion(), 0);
    EXPECT_EQ(kvx::ColorCalibration::GetColorStep(), 50);
  }
  kvx::testing::ScopedSettings settings("NormalizeByBrightRegion = 1\n");
  BlendRig rig(2);
  auto manager = kvx::MakeNew<kvx::GeometryCalibrationManager>();
  manager->SetNumDisplay(2);
  manager->Initialize(kvx::KVX_PROJECTOR_CALIBRATION_COLOR, rig.Group.Get(), rig.Display.Get());
  for (int i = 0; i < 2; ++i)
  {
    kvx::ProjectorCalibrationBase *p = manager->GetGeometryCalibration(i);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->GetClassName(), "ColorCalibration");
    EXPECT_EQ(p->GetNormalizeByBrightRegion(), 0);
  }
}

TEST(ColorCalibration, PrimariesShowSixGreysThenFiveLevelsPerChannel)
{
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(1);
  rig.Camera->SetDesired16bit(0);
  auto c = MakeColour(rig);
  ColourRun const run = RunToTheEnd(rig, c.Get());
  ASSERT_EQ(run.Results.size(), 22u);
  EXPECT_EQ(run.Results.back(), 0);
  ASSERT_EQ(run.Shown.size(), 21u);
  std::vector<std::array<int, 3>> expected;
  for (int g = 0; g < 6; ++g)
  {
    expected.push_back({51 * g, 51 * g, 51 * g});
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    for (int d = 1; d <= 5; ++d)
    {
      std::array<int, 3> colour = {0, 0, 0};
      colour[size_t(channel)] = 51 * d;
      expected.push_back(colour);
    }
  }
  EXPECT_EQ(run.Shown, expected);
  std::ifstream first(temp.File("xyimage0.bmp"));
  EXPECT_TRUE(first.good());
  for (int channel = -1; channel <= 2; ++channel)
  {
    EXPECT_EQ(c->GetColorTable(channel), nullptr);
  }
  // A finished object photographs again and stays finished.
  EXPECT_EQ(c->CaptureAllColors(), 0);
}

TEST(ColorCalibration, StripesGiveFourColourTablesInFiveSteps)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("UseStripes = 1\nNumStripes = 5\n");
  BlendRig rig(1);
  rig.Camera->SetDesired16bit(1);
  auto c = MakeColour(rig);
  ColourRun const run = RunToTheEnd(rig, c.Get());
  EXPECT_EQ(run.Results, (std::vector<int>{19, 19, 19, 19, 0}));
  ASSERT_EQ(run.Shown.size(), 4u);
  for (int channel = -1; channel <= 2; ++channel)
  {
    kvx::MultiValuedLookupTable *table = c->GetColorTable(channel);
    ASSERT_NE(table, nullptr) << channel;
    EXPECT_EQ(table->GetNumValuesPerInput(), 3);
    EXPECT_FLOAT_EQ(table->GetMinInput(), 0.0f);
    EXPECT_FLOAT_EQ(table->GetInputStep(), 64.0f);
    kvx::DataArray<float> const *v = table->GetOutputValues();
    ASSERT_EQ(v->GetNumElements(), 15u);
    // Stripe levels 0, 64, 128, 192, 255 in the shown channel, seen through
    // the exposure the gain search left: in proportion to the brightest.
    float const levels[5] = {0, 64, 128, 192, 255};
    int const lit = channel < 0 ? 0 : channel;
    float const top = (*v)[unsigned(3 * 4 + lit)];
    EXPECT_GT(top, 10000.0f) << channel;
    for (int k = 0; k < 5; ++k)
    {
      for (int s = 0; s < 3; ++s)
      {
        float const want = (channel < 0 || s == channel) ? levels[k] / 255.0f * top : 0.0f;
        EXPECT_NEAR((*v)[unsigned(3 * k + s)], want, 0.01f * top)
            << channel << " " << k << " " << s;
      }
    }
  }
  std::ifstream data(temp.File("ColorData.txt"));
  std::stringstream text;
  text << data.rdbuf();
  EXPECT_EQ(text.str().find("Channel -1\nBlue\t\tGreen\t\tRed\n0\t\t0\t\t0\t\t\n"), 0u);
  EXPECT_NE(text.str().find("Channel 2\n"), std::string::npos);
  std::ostringstream printed;
  c->PrintSelf(printed, kvx::Indent());
  EXPECT_NE(printed.str().find("ColorToDisplay: 4 0 0"), std::string::npos);
  EXPECT_NE(printed.str().find("ColorStep: 50"), std::string::npos);
}

TEST(ColorCalibration, ThirtyTwoStripesStepByEight)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("UseStripes = 1\n");
  BlendRig rig(1);
  rig.Camera->SetDesired16bit(0);
  auto c = MakeColour(rig);
  EXPECT_EQ(c->CaptureAllColors(), 19);
  std::vector<unsigned char> const &shown = rig.Display->Monitors.at(0);
  // Stripes of 200 / 32 = 6 columns, the last one wider.
  EXPECT_EQ(shown[3 * 0], 0);
  EXPECT_EQ(shown[3 * 6], 8);
  EXPECT_EQ(shown[3 * (31 * 6)], 248);
  EXPECT_EQ(shown[3 * 199], 248);
  RunToTheEnd(rig, c.Get());
  EXPECT_FLOAT_EQ(c->GetColorTable(0)->GetInputStep(), 8.0f);
}

TEST(ColorCalibration, AnUnsupportedPictureStoresNoTable)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("UseStripes = 1\n");
  kvx::testing::LogCapture log;
  BlendRig rig(1);
  auto c = MakeColour(rig);
  EXPECT_EQ(c->CaptureAllColors(), 19);
  rig.Camera->Monochrome = true;
  EXPECT_EQ(kvx::ColorCalibration::CaptureNextColor(c.Get()), 0);
  EXPECT_EQ(log.CountContaining("Unsupported Camera Type"), 1);
  EXPECT_EQ(c->GetColorTable(-1), nullptr);
  EXPECT_EQ(kvx::ColorCalibration::CaptureAllColors(nullptr), 149);
}

TEST(ColorCalibration, ColourCubeCountsLikeAnOdometer)
{
  BlendRig rig(1);
  auto c = MakeColour(rig);
  EXPECT_FALSE(c->HaveWeStartedColorCube());
  c->GetNextColorColorCube();
  EXPECT_TRUE(c->HaveWeStartedColorCube());
  EXPECT_EQ(c->m_ColorToDisplay[0], 50);
  for (int k = 0; k < 5; ++k)
  {
    c->GetNextColorColorCube();
  }
  // 250 + 50 passes the top: byte 0 restarts and byte 1 advances.
  EXPECT_EQ(c->m_ColorToDisplay[0], 0);
  EXPECT_EQ(c->m_ColorToDisplay[1], 50);
  c->m_ColorToDisplay[0] = c->m_ColorToDisplay[1] = c->m_ColorToDisplay[2] = 250;
  EXPECT_TRUE(c->HaveWeFinishedColorCube());
}
