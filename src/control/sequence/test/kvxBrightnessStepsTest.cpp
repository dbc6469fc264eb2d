// The photographic steps of the calibration sequence on a display that keeps
// what it shows and a camera that photographs it: the intensity measurement,
// the edge-blend correction inside the spatial processing, and the colour
// capture of each projector.
#include "kvxCalibrationSequence.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxCameraToScreenWarp.h"

#include "kvxColorCalibration.h"
#include "kvxCorrectEdgeBlendIntensities.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxFormMapping.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageContainer.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxMemoryDisplay.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSequenceTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kvx
{
namespace
{
constexpr int MonitorWidth = 64;
constexpr int MonitorHeight = 48;

// Keeps one picture of the whole drawing area, which the screen-capture
// camera reads back.
class CanvasDisplay : public testing::MemoryDisplay
{
public:
  static CanvasDisplay *New() { return new CanvasDisplay; }
  using MemoryDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override
  {
    Monitors.push_back(monitor);
    auto const *p = static_cast<unsigned char const *>(pixels);
    size_t const w = x1 - x0;
    for (unsigned y = y0; y < y1; ++y)
    {
      std::copy_n(p + (y - y0) * w * 3, w * 3, &Canvas[(size_t(y) * GetWidth() + x0) * 3]);
    }
    return 0;
  }
  int PullBytes(unsigned int const &, unsigned int const &, unsigned int const &,
                unsigned int const &, void *pixels) override
  {
    std::copy(Canvas.begin(), Canvas.end(), static_cast<unsigned char *>(pixels));
    return 0;
  }
  int Clear() override
  {
    std::fill(Canvas.begin(), Canvas.end(), (unsigned char)0);
    return MemoryDisplay::Clear();
  }
  void Lay(int n)
  {
    testing::LayOutMonitors(this, n, MonitorWidth, MonitorHeight);
    Canvas.assign(size_t(GetWidth()) * GetHeight() * 3, 0);
  }
  std::array<unsigned char, 3> At(int x, int y) const
  {
    size_t const at = (size_t(y) * GetWidth() + size_t(x)) * 3;
    return {Canvas[at], Canvas[at + 1], Canvas[at + 2]};
  }
  std::vector<unsigned char> Canvas;
  std::vector<int> Monitors;
};

// Counts its runs and gives a set result.
class CountingWriter : public CreateWarpingRepresentation
{
public:
  static CountingWriter *New() { return new CountingWriter; }
  int Update() override
  {
    ++Updates;
    return Result;
  }
  int Updates = 0;
  int Result = 0;
};

class StepSequence : public CalibrationSequence
{
public:
  static StepSequence *New() { return new StepSequence; }
  using CalibrationSequence::AreWeReadyToBegin;
  using CalibrationSequence::CaptureAllColors;
  using CalibrationSequence::SetupTasks;
  using ProjectorCalibrationTaskSequence::MeasureSpatialIntensityVariations;
  using ProjectorCalibrationTaskSequence::ProcessMonochromeSpatialCalibration;
  MeasureIntensityVariations *Measurer() const { return m_IntensityMeasurer; }
  CorrectEdgeBlendIntensities *Corrector() const { return m_EdgeBlendCorrector; }
  int DelayedError() const { return m_DelayedError; }
  // A mapping formed already, with `writer` as its representation creator.
  void UseFormedMapping(CreateWarpingRepresentation *writer)
  {
    auto former = MakeNew<FormMapping>();
    former->SetRepresentationCreator(writer);
    SetCountedObject(m_MapFormer, former.Get());
  }
  CalibrationTask const &Task(int k) const { return m_Tasks[k]; }
};

struct BrightnessSteps : ::testing::Test
{
  explicit BrightnessSteps(int monitors = 2, std::string const &settings = "")
      : install("CameraName = ScreenCapture\nNumCamera = 1\n" + settings)
  {
    display->Lay(monitors);
    sequence->GetDisplayManager()->SetDisplay(display.Get());
    EXPECT_EQ(sequence->AreWeReadyToBegin(), 0);
    sequence->SetupTasks();
  }

  // The brightest sample of the picture over monitor m's middle.
  static int Middle(ImageContainer const *picture, int m)
  {
    if (!picture || picture->GetImageType() != ImageContainer::TriColor8bit)
    {
      return -1;
    }
    unsigned char const *p = picture->GetTriColor8bitImageData()->GetPixel(
        m * MonitorWidth + MonitorWidth / 2, MonitorHeight / 2);
    return *std::max_element(p, p + 3);
  }

  testing::SequenceInstall install;
  testing::LogCapture log;
  SmartPointer<CanvasDisplay> display = MakeNew<CanvasDisplay>();
  SmartPointer<StepSequence> sequence = SmartPointer<StepSequence>::Take(StepSequence::New());
};

TEST_F(BrightnessSteps, IntensitiesArePhotographedEvenThenOddAndKeptUntilReset)
{
  auto measure = [&] { return StepSequence::MeasureSpatialIntensityVariations(sequence.Get()); };
  EXPECT_EQ(measure(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(display->At(MonitorWidth / 2, 1), (std::array<unsigned char, 3>{255, 255, 255}));
  EXPECT_EQ(display->At(MonitorWidth + MonitorWidth / 2, 1), (std::array<unsigned char, 3>{}));
  EXPECT_EQ(measure(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(measure(), KVX_SUCCESS);

  MeasureIntensityVariations *measurer = sequence->Measurer();
  ASSERT_NE(measurer, nullptr);
  EXPECT_EQ(measurer->GetNumberOfProjectors(), 2);
  // Each picture keeps its own projectors lit, though the camera took the
  // second after the first.
  EXPECT_EQ(Middle(measurer->GetPicture(0), 0), 255);
  EXPECT_EQ(Middle(measurer->GetPicture(0), 1), 0);
  EXPECT_EQ(Middle(measurer->GetPicture(1), 0), 0);
  EXPECT_EQ(Middle(measurer->GetPicture(1), 1), 255);

  // Measured once a run.
  EXPECT_EQ(measure(), KVX_FAILURE);
  sequence->Reset();
  EXPECT_EQ(sequence->Measurer(), nullptr);
}

struct OneProjectorCorrection : BrightnessSteps
{
  OneProjectorCorrection() : BrightnessSteps(1, "CorrectIntensities = 1\n") {}
};

TEST_F(OneProjectorCorrection, TheWriterWritesTheFinalAlphasAfterTheCorrection)
{
  struct Case
  {
    int WriterResult;
    int Expected;
  };
  for (Case const c : {Case{0, KVX_SUCCESS}, Case{KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER,
                                                  KVX_UNABLE_TO_UNLOCK_INDEX_BUFFER}})
  {
    SCOPED_TRACE(c.WriterResult);
    if (c.WriterResult)
    {
      // The next run.
      ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
      sequence->SetupTasks();
    }
    auto writer = SmartPointer<CountingWriter>::Take(CountingWriter::New());
    writer->Result = c.WriterResult;
    sequence->UseFormedMapping(writer.Get());
    // One projector has no overlap: the correction ends at once.
    EXPECT_EQ(StepSequence::ProcessMonochromeSpatialCalibration(sequence.Get()), c.Expected);
    EXPECT_EQ(writer->Updates, 1);
    ASSERT_NE(sequence->Corrector(), nullptr);
    EXPECT_EQ(CorrectEdgeBlendIntensities::GetRepresentationCreator(), writer.Get());
    EXPECT_EQ(log.Contains("Problems in the Main Mesh Creator"), c.WriterResult != 0);
    sequence->Reset();
    EXPECT_EQ(sequence->Corrector(), nullptr);
  }
}

struct TwoProjectorCorrection : BrightnessSteps
{
  // The warp that the single-camera fit of a flat screen leaves: here the
  // identity, the screen capture's pixels being the screen's.
  TwoProjectorCorrection() : BrightnessSteps(2, "CorrectIntensities = 1\n")
  {
    auto identity = MakeNew<GeneralizedMatrixKeystoneWarp>();
    identity->SetCenterX(0);
    identity->SetCenterY(0);
    identity->SetParameters(1, 0, 0, 1, 0, 0, 0, 0, 1);
    sequence->GetCameraToScreenTransform()->GetCameraToScreenWarp()->SetWarp(
        CameraToScreenWarp::WarpGeneralizedMatrixKeystone, identity.Get());
  }
};

TEST_F(TwoProjectorCorrection, AScreenWithoutACameraWarpIsNotCorrected)
{
  // What the fit of a curved screen or of two cameras leaves.
  sequence->GetCameraToScreenTransform()->GetCameraToScreenWarp()->Reset();
  auto writer = SmartPointer<CountingWriter>::Take(CountingWriter::New());
  sequence->UseFormedMapping(writer.Get());
  int const code = StepSequence::ProcessMonochromeSpatialCalibration(sequence.Get());
  EXPECT_EQ(ErrorHelper::GetErrorWithoutCustomMessageFlag(code), KVX_INVALID_PARAMETERS);
  EXPECT_NE(std::string(ErrorHelper::GetErrorMessage(code)).find("camera-to-screen warp"),
            std::string::npos);
  EXPECT_EQ(display->At(1, 1), (std::array<unsigned char, 3>{}));
  EXPECT_EQ(writer->Updates, 0);
}

TEST_F(TwoProjectorCorrection, ACorrectionErrorEndsTheStepBeforeAnyWriter)
{
  auto writer = SmartPointer<CountingWriter>::Take(CountingWriter::New());
  sequence->UseFormedMapping(writer.Get());
  auto process = [&] { return StepSequence::ProcessMonochromeSpatialCalibration(sequence.Get()); };
  // All white for the camera gain, then the even projectors.
  EXPECT_EQ(process(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(process(), KVX_TASK_SEQUENCE_MAINTAIN_CONTROL);
  EXPECT_EQ(display->At(MonitorWidth + 1, 1), (std::array<unsigned char, 3>{}));
  // The screen capture gives 8-bit pictures where 16 bits are wanted; the
  // step is repeated on the next call.
  EXPECT_EQ(process(), KVX_INVALID_PARAMETERS);
  EXPECT_EQ(process(), KVX_INVALID_PARAMETERS);
  EXPECT_EQ(writer->Updates, 0);
  EXPECT_EQ(sequence->DelayedError(), 0);
}

TEST_F(BrightnessSteps, EachProjectorsColoursAreCapturedOnItsColourCalibration)
{
  sequence->Reset();
  sequence->GetGeometryCalibrationManager()->SetCharacterizeProjectorColors(true);
  ASSERT_EQ(sequence->AreWeReadyToBegin(), 0);
  sequence->SetupTasks();
  std::vector<int> captures;
  for (int k = 0; k < sequence->GetNumberOfTasks(); ++k)
  {
    if (sequence->GetTaskName(k) == "CaptureAllColors")
    {
      captures.push_back(k);
    }
  }
  ASSERT_EQ(captures.size(), 2u);
  CalibrationTask const &task = sequence->Task(captures[1]);
  ASSERT_NE(dynamic_cast<ColorCalibration *>(static_cast<ProjectorCalibrationBase *>(task.Data)),
            nullptr);
  // One step shows the first grey, each later one photographs the last and
  // shows the next: 0, 51, ..., 204.
  std::vector<int> greys;
  int code = KVX_TASK_SEQUENCE_MAINTAIN_CONTROL;
  while (code == KVX_TASK_SEQUENCE_MAINTAIN_CONTROL && greys.size() < 30)
  {
    code = task.Command(task.Data);
    greys.push_back(display->At(MonitorWidth + 1, 1)[0]);
  }
  EXPECT_EQ(display->Monitors.back(), 1);
  // Full white saturates the screen capture, whose gain cannot be turned
  // down: the gain search's code ends the step.
  EXPECT_EQ(code, KVX_FAILED_TO_BARELY_UNSATURATE_CAMERA);
  EXPECT_EQ(greys, (std::vector<int>{0, 51, 102, 153, 204, 204}));

  // Another kind of calibration object is refused, not cast.
  auto plain = MakeNew<ProjectorCalibrationBase>();
  int const refused = StepSequence::CaptureAllColors(plain.Get());
  EXPECT_TRUE(ErrorHelper::AreErrorsTheSame(refused, KVX_INVALID_PARAMETERS));
  EXPECT_STREQ(ErrorHelper::GetErrorMessage(refused),
               "CaptureAllColors needs a colour calibration of the projector");
}
} // namespace
} // namespace kvx
