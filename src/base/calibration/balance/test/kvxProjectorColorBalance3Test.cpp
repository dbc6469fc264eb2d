#include "kvxProjectorColorBalance3.h"

#include "kvxColorBalanceTestRig.h"
#include "kvxErrorHelper.h"
#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxProjectorColorBalanceDisplaySelectionHelper.h"
#include "kvxProjectorColorBalanceImageHelper.h"
#include "kvxProjectorColorBalanceReferenceHelper.h"
#include "kvxTestSupport.h"
#include "kvxTriangleMesh.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

namespace kvx
{
namespace
{
using testing::ColorBalanceRig;
using testing::FakeGainProjector;
using testing::LogCapture;
using testing::ScratchInstallation;

// The balancer with its inner steps opened for the tests.
class Probe : public ProjectorColorBalance3
{
public:
  kvxNewMacro(Probe);
  using ProjectorColorBalance3::ApplySteps;
  using ProjectorColorBalance3::AreAllProjectorsCloseEnoughToTargets;
  using ProjectorColorBalance3::CalibrateCameraGain;
  using ProjectorColorBalance3::CheckSaturation;
  using ProjectorColorBalance3::ConvergeProjectorColorWhiteRegions;
  using ProjectorColorBalance3::DealWithSaturatedProjector;
  using ProjectorColorBalance3::FakeOutMeasurements;
  using ProjectorColorBalance3::FindAndSetRegionOfInterest;
  using ProjectorColorBalance3::GetInitialColorConvergenceStep;
  using ProjectorColorBalance3::GetProjectorFirstMaskLabel;
  using ProjectorColorBalance3::HandleOutOfRangeProjector;
  using ProjectorColorBalance3::InitializeProjectorColors;
  using ProjectorColorBalance3::MeasureCameraRegionColors;
  using ProjectorColorBalance3::ShowIntensityBalanceImage;
  using ProjectorColorBalance3::Steps;

  // Current and previous measurement sets of 4 N tuples, all sides alike
  // unless changed; the reference helper gets the current one.
  void SetMeasured(Measurements *current, Measurements *previous)
  {
    SetCountedObject(m_CurrentMeasurements, current);
    SetCountedObject(m_PreviousMeasurements, previous);
    m_ReferenceHelper->SetMeasurements(0, current);
  }
  void SetTargetsFromCurrent() { m_ReferenceHelper->ComputeTargets(); }
  // The bound of the feedback loop's passes (100 in the system).
  void SetMaxPasses(int n) { m_MaxPasses = n; }
};

SmartPointer<ProjectorColorBalance3::Measurements> Uniform(int n, float v)
{
  auto m = MakeNew<ProjectorColorBalance3::Measurements>();
  m->SetNumTuple(4 * n);
  m->Allocate();
  m->Fill(v);
  return m;
}

SmartPointer<ProjectorColorBalance3::Steps> StepsOf(std::vector<std::array<int, 3>> const &s)
{
  auto steps = MakeNew<ProjectorColorBalance3::Steps>();
  steps->SetNumTuple(int(s.size()));
  steps->Allocate();
  for (size_t i = 0; i < s.size(); ++i)
  {
    std::copy(s[i].begin(), s[i].end(), steps->GetTuple(int(i)));
  }
  return steps;
}

std::string Row(int columns, int rows = 1, std::string const &more = "")
{
  return "NumMonitorPerRow = " + std::to_string(columns) +
         "\nNumMonitorPerColumn = " + std::to_string(rows) + "\n" + more;
}

struct Fixture
{
  explicit Fixture(std::string const &settings) : Install(settings) {}
  ScratchInstallation Install;
  Clock::Scope Fake{std::make_shared<FakeClock>()};
};

TEST(ProjectorColorBalance3, WithoutNormalisationTheSecondCallShowsTheBalanceImages)
{
  Fixture f(Row(3, 1, "DoCameraGainCalibration = 0\n"));
  ColorBalanceRig rig(3, 1);
  auto b = rig.MakeBalancer<Probe>();
  EXPECT_STREQ(b->GetClassName(), "ProjectorColorBalance3");
  EXPECT_EQ(b->BalanceColors(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(b->GetStep(), 2);
  EXPECT_TRUE(rig.Display->Monitors.empty());
  EXPECT_EQ(b->BalanceColors(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(b->GetStep(), 3);
  EXPECT_EQ(rig.Display->Monitors.size(), 3u);
  ASSERT_NE(b->GetCameraMask(0), nullptr);
  EXPECT_EQ(b->GetNormalizationImage(0), nullptr);
  // Every projector was asked once before anything was shown.
  EXPECT_EQ(rig.Projectors[2]->CountCalls("IsLightBulbOn"), 1);
}

TEST(ProjectorColorBalance3, CameraGainIsCalibratedInStepOneWhenNormalisingElseInStepThree)
{
  struct Case
  {
    int normalize;
    int stepOfGain;
  };
  for (Case const c : {Case{1, 1}, Case{0, 3}})
  {
    Fixture f(Row(2, 1, "NormalizeColorBalanceImages = " + std::to_string(c.normalize) + "\n"));
    ColorBalanceRig rig(2, 1);
    auto b = rig.MakeBalancer<Probe>();
    std::vector<int> gainSteps;
    for (int call = 0; call < 6 && b->GetStep() < 4; ++call)
    {
      int const step = b->GetStep();
      rig.Projectors[0]->ClearCalls();
      EXPECT_EQ(b->BalanceColors(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
      // The gain calibration sets every projector to its maximum first.
      if (rig.Projectors[0]->CountCalls("SetGain -1 100") > 0)
      {
        gainSteps.push_back(step);
      }
    }
    EXPECT_EQ(gainSteps, std::vector<int>{c.stepOfGain}) << c.normalize;
    EXPECT_EQ(b->GetNormalizationImage(0) != nullptr, c.normalize == 1);
  }
}

TEST(ProjectorColorBalance3, LayerThatIsNotRowsTimesColumnsFailsAndSendsNothing)
{
  Fixture f(Row(2, 2));
  ColorBalanceRig rig(3, 1);
  LogCapture log;
  auto b = rig.MakeBalancer<Probe>();
  int const err = b->BalanceColors();
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
            KVX_INCONSISTENT_CONNECTIVITY_INFERRED);
  EXPECT_TRUE(log.Contains("The total number of projectors (3) in projector layer 0 does not "
                           "agree with the number of monitors per row (2) and number of monitors "
                           "per column (2)."));
  for (auto const &p : rig.Projectors)
  {
    EXPECT_TRUE(p->Calls().empty());
  }
  EXPECT_EQ(b->GetStep(), 0);
}

TEST(ProjectorColorBalance3, ReferenceIsTheMiddleOrTheProjectorOfTheGoldStandardsRank)
{
  for (int n : {5, 4})
  {
    Fixture f(Row(n));
    ColorBalanceRig rig(n, 1);
    auto b = rig.MakeBalancer<Probe>();
    EXPECT_EQ(b->GetReferenceHelper()->GetReference(), 2) << n;
  }
  Fixture f(Row(3, 1, "NumLayer = 2\n"));
  ColorBalanceRig rig(3, 2);
  LogCapture log;
  auto b = rig.MakeBalancer<Probe>(1);
  EXPECT_EQ(b->GetNumProjectors(), 3);
  EXPECT_EQ(b->GetDisplaySelectionHelper()->GetSystemIndex(0), 3);
  b->SetGoldStandardProjector(1); // rank 2 of layer 0
  EXPECT_EQ(b->GetReferenceHelper()->GetReference(), 1);
  EXPECT_TRUE(log.Contains("This assumes that the projectors follow the same order in each layer"));
  EXPECT_EQ(b->GetNumLayer(), 2);
}

TEST(ProjectorColorBalance3, CompensationFactorCountsOtherThanThreeOrSixPerProjectorAreRefused)
{
  struct Case
  {
    std::string values;
    int tuples;
  };
  for (Case const &c : {Case{"1 1 2", 1}, Case{"1 1 1 2 2 2", 2}, Case{"1 2 3 4 5", 0}})
  {
    Fixture f(Row(1, 1, "ColorCompensationFactors = " + c.values + "\n"));
    ColorBalanceRig rig(1, 1);
    LogCapture log;
    auto b = rig.MakeBalancer<Probe>();
    auto *factors = b->GetColorCompensationFactors();
    EXPECT_EQ(factors ? factors->GetNumTuple() : 0, c.tuples) << c.values;
    EXPECT_EQ(log.Contains("Expected 6 color compensation factors, but only found 5"),
              c.tuples == 0);
  }
}

// Gain commands on one projector whose overall gain is 10 of [0, 255].
struct OneProjector
{
  OneProjector() : f(Row(1)), rig(1, 1), b(rig.MakeBalancer<Probe>()), p(*rig.Projectors[0])
  {
    p.Gain[0] = 10;
    p.Maximum[0] = 255;
  }
  Fixture f;
  ColorBalanceRig rig;
  SmartPointer<Probe> b;
  FakeGainProjector &p;
};

TEST(ProjectorColorBalance3, StepsOfOneSignMoveTheOverallGainByTheirTruncatedMean)
{
  struct Case
  {
    std::array<int, 3> steps;
    std::array<int, 4> gains;
  };
  for (Case const &c : {Case{{2, 2, 2}, {12, 50, 50, 50}}, Case{{2, 0, -3}, {10, 50, 50, 50}},
                        Case{{3, -1, 2}, {10, 53, 49, 52}}})
  {
    OneProjector one;
    auto steps = StepsOf({c.steps});
    EXPECT_EQ(one.b->ApplySteps(steps.Get()), 0);
    EXPECT_EQ((std::array<int, 4>{one.p.Gain[0], one.p.Gain[1], one.p.Gain[2], one.p.Gain[3]}),
              c.gains);
    int const *settings = one.b->GetProjectorSettings()->GetTuple(0);
    EXPECT_EQ(settings[0], c.gains[0]);
    EXPECT_EQ(settings[1], c.gains[1]);
  }
}

TEST(ProjectorColorBalance3, ChannelAtItsLimitMovesTheOthersAndTheOverallGain)
{
  OneProjector one;
  one.p.Gain[1] = 100; // channel 0 at its maximum
  one.p.ClearCalls();
  auto steps = StepsOf({{2, -1, -1}});
  EXPECT_EQ(one.b->ApplySteps(steps.Get()), 0);
  std::vector<std::string> const calls = one.p.Calls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "SetGain 1 48");
  EXPECT_EQ(calls[1], "SetGain 2 48");
  EXPECT_EQ(calls[2], "SetGain -1 12");

  // With the overall gain at its maximum too, the channel gives up.
  OneProjector full;
  full.p.Gain[1] = 100;
  full.p.Gain[0] = 255;
  auto stuck = StepsOf({{2, 2, 2}});
  EXPECT_EQ(full.b->ApplySteps(stuck.Get()), 0);
  EXPECT_EQ(
      (std::array<int, 3>{stuck->GetTuple(0)[0], stuck->GetTuple(0)[1], stuck->GetTuple(0)[2]}),
      (std::array<int, 3>{0, 0, 0}));
}

TEST(ProjectorColorBalance3, RefusedOverallStepEndsWithTheLightBulbCode)
{
  OneProjector one;
  one.p.RefuseAbove[0] = 10;
  LogCapture log;
  auto steps = StepsOf({{3, 3, 3}});
  EXPECT_EQ(one.b->ApplySteps(steps.Get()), KVX_LIGHT_BULB_DIM);
  EXPECT_TRUE(log.Contains("which means it looks like your light bulb is dimming."));
}

TEST(ProjectorColorBalance3, FailedBatchIsSentToEveryProjectorOnceMore)
{
  Fixture f(Row(2));
  ColorBalanceRig rig(2, 1);
  auto b = rig.MakeBalancer<Probe>();
  rig.Projectors[0]->FailInitializeTimes = 1;
  rig.Projectors[0]->InitializeColorsResult = 0;
  rig.Projectors[1]->InitializeColorsResult = 0;
  EXPECT_EQ(b->InitializeProjectorColors(), 0);
  EXPECT_EQ(rig.Projectors[0]->CountCalls("InitializeProjectorColors"), 2);
  EXPECT_EQ(rig.Projectors[1]->CountCalls("InitializeProjectorColors"), 2);
}

TEST(ProjectorColorBalance3, VerySlowProjectorsAreNeitherSavedNorRestoredForTheCameraGain)
{
  Fixture f(Row(2, 1, "AreProjectorsVeryVerySlow = 1\n"));
  ColorBalanceRig rig(2, 1);
  auto b = rig.MakeBalancer<Probe>();
  rig.Display->Monitors.clear();
  EXPECT_EQ(b->CalibrateCameraGain(), 0);
  EXPECT_EQ(rig.Projectors[0]->CountCalls("SetGain"), 0);
  EXPECT_EQ(b->GetProjectorSettings(), nullptr);
}

TEST(ProjectorColorBalance3, WeightedCornersCountByWeightAndDropAtTheWallsEdge)
{
  // Projector 4 sits in the middle of a 3 x 3 wall: its left side's regions
  // 0, 3 and 5 hold 100, 200 and 100 pixels of the values 10, 40 and 100.
  struct Case
  {
    std::string settings;
    float left;
  };
  for (Case const &c :
       {Case{"", 47.5f},
        Case{"WeightColorBalanceImageCorners = 1\nColorBalanceImageCornerWeight = 2\n", 50.0f},
        Case{"IgnoreColorBalanceImageCorners = 1\n", 40.0f}})
  {
    Fixture f(Row(3, 3, c.settings));
    ColorBalanceRig rig(3, 3);
    auto b = rig.MakeBalancer<Probe>();
    auto mask = MakeNew<Data2D<unsigned char, 1>>();
    mask->SetWidth(400);
    mask->SetHeight(1);
    mask->Allocate();
    mask->Zero();
    auto picture = MakeNew<Data2D<unsigned char, 3>>();
    picture->SetWidth(400);
    picture->SetHeight(1);
    picture->Allocate();
    picture->Zero();
    int const first = 8 * 4 + 1;
    struct Run
    {
      int region, start, count;
      unsigned char value;
    };
    for (Run const r : {Run{0, 0, 100, 10}, Run{3, 100, 200, 40}, Run{5, 300, 100, 100}})
    {
      for (int x = r.start; x < r.start + r.count; ++x)
      {
        *mask->GetPixel(x, 0) = static_cast<unsigned char>(first + r.region);
        std::fill_n(picture->GetPixel(x, 0), 3, r.value);
      }
    }
    auto set = SmartPointer<ProjectorColorBalance3::Measurements>::Take(
        b->MeasureCameraRegionColors(picture.Get(), nullptr, mask.Get(), 72, 1, 0));
    ASSERT_TRUE(set);
    EXPECT_FLOAT_EQ(ProjectorColorBalance3::GetMeasuredColor(*set, 4, 0)[1], c.left) << c.settings;
    // A side whose regions hold no pixel measures 0.
    EXPECT_EQ(ProjectorColorBalance3::GetMeasuredColor(*set, 4, 1)[0], 0.0f);
  }
}

TEST(ProjectorColorBalance3, FakeFileFeedsTwelveNumbersPerProjectorAndMeasurement)
{
  testing::ScratchDir dir;
  std::string numbers;
  for (int i = 1; i <= 24; ++i)
  {
    numbers += std::to_string(i) + " ";
  }
  testing::WriteFile(dir.File("fake.txt"), numbers);
  Fixture f(Row(2, 1, "FakeColorMeasurementsFilename = " + dir.File("fake.txt") + "\n"));
  ColorBalanceRig rig(2, 1);
  auto b = rig.MakeBalancer<Probe>();
  auto set = Uniform(2, 0.0f);
  LogCapture log;
  b->FakeOutMeasurements(set.Get());
  EXPECT_EQ(ProjectorColorBalance3::GetMeasuredColor(*set, 1, 3)[2], 24.0f);
  EXPECT_FALSE(log.Contains("Uerror while faking measurements!"));
  b->FakeOutMeasurements(set.Get());
  EXPECT_TRUE(log.Contains("Uerror while faking measurements!"));
}

// Two projectors in a row, the reference (N / 2 = 1) on the right of 0.
struct Pair
{
  Pair() : f(Row(2)), rig(2, 1), b(rig.MakeBalancer<Probe>()) {}
  // Sets projector 0's right side to `current` (and `previous`), the
  // reference's left side, which is 0's target, to `target`.
  void Measure(float current, float previous, float target)
  {
    auto now = Uniform(2, target);
    auto before = Uniform(2, target);
    std::fill_n(ProjectorColorBalance3::GetMeasuredColor(*now, 0, 1), 3, current);
    std::fill_n(ProjectorColorBalance3::GetMeasuredColor(*before, 0, 1), 3, previous);
    b->SetMeasured(now.Get(), before.Get());
    b->SetTargetsFromCurrent();
  }
  Fixture f;
  ColorBalanceRig rig;
  SmartPointer<Probe> b;
};

TEST(ProjectorColorBalance3, StepHalvesTowardsThePreviousMeasurementUntilDone)
{
  Pair pair;
  pair.Measure(60.0f, 40.0f, 50.0f);
  int steps[3] = {4, 4, 4};
  int saturated = 0;
  std::vector<int> seen;
  int finished = 0;
  for (int pass = 0; pass < 3; ++pass)
  {
    finished = pair.b->ConvergeProjectorColorWhiteRegions(0, steps, saturated);
    seen.push_back(steps[0]);
  }
  EXPECT_EQ(seen, (std::vector<int>{-2, -1, 0}));
  EXPECT_EQ(finished, 1);
}

TEST(ProjectorColorBalance3, CloseEnoughWithinToleranceAndTheReferenceKeepsNoHistory)
{
  Pair pair;
  LogCapture log;
  pair.Measure(1.005f, 1.0f, 1.0f);
  EXPECT_EQ(pair.b->AreAllProjectorsCloseEnoughToTargets(), 1);
  // Three lines for the reference's channels.
  EXPECT_EQ(log.CountContaining("Convergence history size is 0"), 3);
  pair.Measure(1.02f, 1.0f, 1.0f);
  EXPECT_EQ(pair.b->AreAllProjectorsCloseEnoughToTargets(), 0);
}

TEST(ProjectorColorBalance3, RegionOfInterestStopsAtTheOverlapsUnlessAskedToReachIn)
{
  for (int reach : {0, 10})
  {
    Fixture f(Row(3, 1, "ColorBalanceOverlapIncreaseMinx = " + std::to_string(reach) + "\n"));
    ColorBalanceRig rig(3, 1);
    auto b = rig.MakeBalancer<Probe>();
    auto helper = MakeNew<ProjectorColorBalanceImageHelper>();
    ASSERT_EQ(b->FindAndSetRegionOfInterest(1, 160, 120, helper.Get()), 0);
    float region[4];
    helper->GetRegion(region);
    // The overlaps are 20 camera pixels wide, grown by 4.
    EXPECT_EQ(region[0], 24.0f - float(reach));
    EXPECT_EQ(region[2], 136.0f);
    EXPECT_EQ(region[1], 4.0f);
  }
}

TEST(ProjectorColorBalance3, SeamThatNoCameraSeesWholeFails)
{
  Fixture f(Row(2));
  ColorBalanceRig rig(2, 1, {{0}, {1}});
  LogCapture log;
  auto b = rig.MakeBalancer<Probe>();
  auto helper = MakeNew<ProjectorColorBalanceImageHelper>();
  int const err = b->FindAndSetRegionOfInterest(0, 160, 120, helper.Get());
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
            KVX_ADJACENT_PROJECTORS_NOT_SEEN_BY_ANY_CAMERA);
  EXPECT_TRUE(log.Contains("Projectors 0 and 1 were not seen by a common camera.  Please "
                           "reposition the cameras and recalibrate"));
}

TEST(ProjectorColorBalance3, LabelsOfMoreThanThirtyOneProjectorsAreRefused)
{
  ScratchInstallation install(Row(32));
  auto graph = MakeNew<ConnectivityGraphMxN>();
  auto region = MakeNew<ScreenRegion>();
  region->SetScreenType(ScreenRegion::Flat);
  graph->SetScreenRegion(region.Get());
  auto b = MakeNew<Probe>();
  b->SetConnectivityGraph(graph.Get());
  b->SetLayerToCalibrate(0);
  b->SetAllProjectors(32, nullptr, nullptr);
  EXPECT_EQ(b->GetNumProjectors(), 32);
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(b->ShowIntensityBalanceImage(0)),
            KVX_INVALID_PARAMETERS);
  EXPECT_EQ(Probe::GetProjectorFirstMaskLabel(2), 17);
}

TEST(ProjectorColorBalance3, BalancesThreeProjectorsOnTheSimulatedCamera)
{
  for (bool sixteen : {false, true})
  {
    Fixture f(Row(3, 1, "DoCameraGainCalibration = 0\n"));
    ColorBalanceRig rig(3, 1, {}, sixteen);
    rig.Projectors[2]->Drift[1] = 0.8f;
    auto ratio = [&] { return rig.Projectors[2]->Light(1) / rig.Projectors[1]->Light(1); };
    float const before = std::fabs(ratio() - 1.0f);
    auto b = rig.MakeBalancer<Probe>();
    std::vector<int> results;
    for (int call = 0; call < 4; ++call)
    {
      results.push_back(b->BalanceColors());
    }
    EXPECT_EQ(results, (std::vector<int>{19, 19, 19, 0})) << sixteen;
    EXPECT_LT(std::fabs(ratio() - 1.0f), before / 2) << sixteen;
    float rgb[3];
    b->GetReferenceProjectorMeasurements(rgb);
    EXPECT_GT(rgb[1], 0.0f);
  }
}
// Three projectors in a row, the reference (N / 2 = 1) in the middle, after
// the balancer's first calls have set it up.
struct ReadyRow
{
  explicit ReadyRow(std::string const &more = "")
      : f(Row(3, 1, "DoCameraGainCalibration = 0\n" + more)), rig(3, 1),
        b(rig.MakeBalancer<Probe>())
  {
    for (int call = 0; call < 3; ++call)
    {
      b->BalanceColors();
    }
  }
  std::array<int, 4> Gains(int p) const
  {
    FakeGainProjector const &q = *rig.Projectors[p];
    return {q.Gain[0], q.Gain[1], q.Gain[2], q.Gain[3]};
  }
  Fixture f;
  ColorBalanceRig rig;
  SmartPointer<Probe> b;
};

TEST(ProjectorColorBalance3, ASaturatedProjectorBecomesTheReferenceWithItsStartingGains)
{
  ReadyRow row;
  ASSERT_EQ(row.b->GetReferenceHelper()->GetReference(), 1);
  std::array<int, 4> const start = row.Gains(0);
  float const target[3] = {20, 20, 20};
  int const steps[3] = {1, 1, 1};
  // 10, 12, 11, 16 below the target 20: saturated at the fourth check.
  std::vector<int> saturated;
  for (float m : {10.0f, 12.0f, 11.0f, 16.0f})
  {
    float const current[3] = {m, m, m};
    saturated.push_back(row.b->CheckSaturation(0, current, target, steps));
    for (int g = 0; g < 4; ++g)
    {
      row.rig.Projectors[0]->Gain[g] += 3;
    }
  }
  EXPECT_EQ(saturated, (std::vector<int>{0, 0, 0, 1}));

  auto all = StepsOf({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}});
  ASSERT_EQ(row.b->DealWithSaturatedProjector(all.Get()), 0);
  EXPECT_EQ(row.b->GetReferenceHelper()->GetReference(), 0);
  EXPECT_EQ(row.Gains(0), start);
  int const initial = row.b->GetInitialColorConvergenceStep();
  EXPECT_EQ(all->GetTuple(2)[1], initial);
  // No saturation is detected any more in this balancer.
  float const low[3] = {1, 1, 1};
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_EQ(row.b->CheckSaturation(2, low, target, steps), 0);
  }
}

TEST(ProjectorColorBalance3, AProjectorAboutToLeaveItsRangeBecomesTheReference)
{
  // Mixed signs go channel by channel: projector 2's step of 3 from 99
  // passes its maximum of 100.
  auto steps = [] { return StepsOf({{2, -1, 1}, {2, -1, 1}, {3, -1, 1}}); };
  {
    ReadyRow off;
    for (int g = 1; g < 4; ++g)
    {
      off.rig.Projectors[2]->Gain[g] = 99;
    }
    auto s = steps();
    ASSERT_EQ(off.b->HandleOutOfRangeProjector(s.Get()), 0);
    EXPECT_EQ(off.b->GetReferenceHelper()->GetReference(), 1);
    EXPECT_EQ(s->GetTuple(2)[0], 3);
  }
  ReadyRow on("HandleOutOfRangeProjector = 1\n");
  for (int g = 1; g < 4; ++g)
  {
    on.rig.Projectors[2]->Gain[g] = 99;
  }
  LogCapture log;
  auto s = steps();
  ASSERT_EQ(on.b->HandleOutOfRangeProjector(s.Get()), 0);
  EXPECT_EQ(on.b->GetReferenceHelper()->GetReference(), 2);
  EXPECT_TRUE(log.Contains("is about to go out of range. Switching the reference projector."));
  EXPECT_TRUE(log.Contains("Projector 2 channel "));
  for (int p = 0; p < 3; ++p)
  {
    EXPECT_EQ(std::vector<int>(s->GetTuple(p), s->GetTuple(p) + 3), (std::vector<int>{-1, -1, -1}));
  }
}

TEST(ProjectorColorBalance3, CurvedBalanceImageFollowsTheMeshWithItsStripsInTheMiddle)
{
  // One 160 x 120 monitor; the mesh puts the whole picture on the square
  // (20, 10) to (100, 90).
  Fixture f(Row(1));
  ColorBalanceRig rig(1, 1);
  auto b = rig.MakeBalancer<Probe>();
  ASSERT_NE(b->GetDisplaySelectionHelper(), nullptr);
  auto mesh = MakeNew<TriangleMesh>();
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  ASSERT_EQ(mesh->Allocate(), 0);
  mesh->AddPoint(0, 20, 10);
  mesh->AddPoint(1, 100, 10);
  mesh->AddPoint(2, 20, 90);
  mesh->AddPoint(3, 100, 90);
  mesh->AddTriangle(0, 0, 1, 3);
  mesh->AddTriangle(1, 0, 3, 2);
  auto tuv = MakeNew<DataArray<Vector2>>();
  tuv->SetNumElements(4);
  ASSERT_EQ(tuv->Allocate(), 0);
  (*tuv)[0] = Vector2(0, 0);
  (*tuv)[1] = Vector2(1, 0);
  (*tuv)[2] = Vector2(0, 1);
  (*tuv)[3] = Vector2(1, 1);
  auto alpha = MakeNew<DataArray<float>>();
  alpha->SetNumElements(4);
  ASSERT_EQ(alpha->Allocate(), 0);
  alpha->Fill(1.0f);

  auto h = MakeNew<ProjectorColorBalanceImageHelper>();
  h->SetColors(1, 200);
  ASSERT_EQ(
      h->DrawCurvedImage(0, b->GetDisplaySelectionHelper(), mesh.Get(), tuv.Get(), alpha.Get(), 1),
      0);
  auto colour = [&](int x, int y)
  {
    unsigned char const *p = h->GetColorImage()->GetPixel(x, y);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto expected = [&](int k)
  {
    unsigned char const *c = h->GetColor(k);
    return std::array<int, 3>{c[0], c[1], c[2]};
  };
  auto label = [&](int x, int y) { return int(*h->GetLabelImage()->GetPixel(x, y)); };
  EXPECT_EQ(h->GetColorImage()->GetWidth(), 160);
  EXPECT_EQ(colour(30, 20), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(label(30, 20), 1);
  EXPECT_EQ(label(95, 85), 1);
  // Outside the mesh: black and unlabelled.
  EXPECT_EQ(colour(10, 5), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(label(10, 5), 0);
  EXPECT_EQ(label(120, 100), 0);
  // Three strips about the centre (60, 50), a ninth of the width each,
  // with no label over them.
  EXPECT_EQ(colour(52, 50), expected(0));
  EXPECT_EQ(colour(60, 50), expected(1));
  EXPECT_EQ(colour(68, 50), expected(2));
  EXPECT_EQ(label(60, 50), 0);
  EXPECT_EQ(colour(60, 30), (std::array<int, 3>{255, 255, 255}));
}

TEST(ProjectorColorBalance3, ALoopThatConvergesInItsLastAllowedPassStillFails)
{
  // The balance of the simulated camera converges in some pass k: with k
  // passes allowed that pass counts as used and the loop gives 44, with
  // k + 1 it gives 0.
  auto balance = [](int maxPasses, std::string *log)
  {
    Fixture f(Row(3, 1, "DoCameraGainCalibration = 0\n"));
    ColorBalanceRig rig(3, 1);
    rig.Projectors[2]->Drift[1] = 0.8f;
    auto b = rig.MakeBalancer<Probe>();
    for (int call = 0; call < 3; ++call)
    {
      b->BalanceColors();
    }
    b->SetMaxPasses(maxPasses);
    LogCapture capture;
    int const result = b->BalanceColors();
    if (log)
    {
      *log = capture.Text();
    }
    return result;
  };
  int allowed = 1;
  while (allowed < 30 && balance(allowed, nullptr) != 0)
  {
    ++allowed;
  }
  ASSERT_GT(allowed, 1) << "the balance must take at least one pass";
  ASSERT_LT(allowed, 30);
  std::string log;
  EXPECT_EQ(balance(allowed - 1, &log), KVX_FAILURE_TO_CONVERGE_ON_COLOR);
  EXPECT_NE(log.find("used the " + std::to_string(allowed - 1) + " steps"), std::string::npos);
  EXPECT_EQ(balance(allowed, &log), 0);
  EXPECT_EQ(log.find("used the "), std::string::npos);
}
} // namespace
} // namespace kvx
