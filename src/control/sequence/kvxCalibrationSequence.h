// kvx::CalibrationSequence is the calibration run itself: it reads the
// options that choose the kind of run, decides whether a run may begin and,
// when one does, builds the whole task list from the options and from the
// geometry calibration manager's mode (the typical calibration, colour
// calibration, camera test, radial distortion, picture capture and the
// back-camera runs). After a failed task the host calls RecoverFromError,
// which undoes projector preparation, removes the lock file and keeps the
// service information.
//
//   kvx::CalibrationSequence *s = kvx::CalibrationSequence::New();
//   s->GetDisplayManager()->SetDisplay(display);
//   int code = 0;
//   while (!s->IsDone() && (code = s->Update()) == 0) kvx::Clock::SleepFor(10);
//   if (code) s->RecoverFromError(code);
//   s->Release();
#ifndef kvxCalibrationSequence_h
#define kvxCalibrationSequence_h

#include "kvxProjectorCalibrationTaskSequence.h"

#include <functional>

namespace kvx
{
class DirectXDisplay;

class CalibrationSequence : public ProjectorCalibrationTaskSequence
{
public:
  kvxTypeMacro(CalibrationSequence, ProjectorCalibrationTaskSequence);
  static CalibrationSequence *New();
  void PrintSelf(std::ostream &os, Indent indent) const override;

  void SetReadProjectorCalibrationFromDisk(int const &v) { m_ReadProjectorCalibrationFromDisk = v; }
  int GetReadProjectorCalibrationFromDisk() const { return m_ReadProjectorCalibrationFromDisk; }
  void SetSaveProjectorCalibrationToDisk(int const &v) { m_SaveProjectorCalibrationToDisk = v; }
  int GetSaveProjectorCalibrationToDisk() const { return m_SaveProjectorCalibrationToDisk; }
  void SetEndAutomatically(int const &v) { m_EndAutomatically = v; }
  int GetEndAutomatically() const { return m_EndAutomatically; }
  int GetCalibrationSequenceNumber() const { return m_CalibrationSequenceNumber; }
  int GetShouldToggle() const { return m_ShouldToggle; }
  void SetShouldToggle(int const &v) { m_ShouldToggle = v; }
  // Whether the sequence can start, for callers outside the sequence.
  int IsReadyToBegin() { return this->AreWeReadyToBegin(); }

  void RecoverFromError(int const &code) override;
  static void RecoverFromError(void *sequence, int const &code);

  // An alternative short list appended to the current one; nothing of the
  // system calls it.
  void TestSetupTasks();

  // What AutomaticFinish calls to end the host's loop (exit code 0); none
  // by default.
  static void SetQuitHook(void (*hook)(int exitCode));

  kvxSequenceStepMacro(CalibrationSequence, NewTempDirectory, 0.0f);
  kvxSequenceStepMacro(CalibrationSequence, TurnOnWarping, 0.0f);
  kvxSequenceStepMacro(CalibrationSequence, WriteExtraMeshToDisk, 0.0f);
  kvxSequenceStepMacro(CalibrationSequence, TurnOnExtraWarping, m_DefaultTaskDuration);
  kvxSequenceStepMacro(CalibrationSequence, BackCameraWriteNewMeshAndTurnOn, 0.0f);
  kvxSequenceStepMacro(CalibrationSequence, DoneMessage, 0.0f);
  kvxSequenceStepMacro(CalibrationSequence, AutomaticFinish, 0.0f);

public:
  int ToggleFullScreen()
  {
    m_ShouldToggle = 1;
    return 0;
  }

protected:
  CalibrationSequence();
  ~CalibrationSequence() override = default;

  void SetupTasks() override;
  int AreWeReadyToBegin() override;

  void ClassInitialize();
  void SetupBase();
  void SetupProjectorGeometryManager();
  void DetectDeprecatedSequenceNumbers();

  // The builders: each appends its tasks.
  void FormTypicalCalibrationSequence();
  void FormGeometrySubSequence();
  void FormMultiColorGeometrySubSequence();
  void FormSolidColorSubSequence();
  void FormGridSubSequence();
  void FormSubSequenceNormal();
  void FormSubSequenceManyGrids();
  void FormSubSequenceRPTV();
  void FormSubSequenceManyGridsRPTV();
  void FormTakeBackgroundSubSequence();
  void FormBalanceColorSubSequence();
  void FormSequenceCameraTest();
  void FormSequenceCaptureImages();
  void FormSequenceBackCameraCapture();
  void FormSequenceBackCameraAdjust();
  void FormSequenceColorCalibration();
  void FormSequenceManyGridsMultiColorRPTV();
  void FormSequenceMeasureRadialDistortion();
  // The closing task of every sequence that may end the program by itself.
  void AddTaskAutomaticFinishWhenAsked();
  // Each display lights and photographs its bezel.
  void AddBezelTasks();
  // The per-display part of the many-grids rear-projection grid.
  void AddManyGridsRPTVGridTasks(int const &i);

  // Each display's tasks, between the preparation tasks when the calibration needs them.
  void ForEachDisplayWithPrep(std::function<void(int)> const &tasksOfDisplay);
  // A task of display i: its calibration object as data.
  void AddDisplayTask(int (*command)(void *), int const &i, float const &duration,
                      char const *name);

  // One display's colour capture, on its calibration object; 149 with a
  // text when that is no colour calibration.
  static int CaptureAllColors(void *calibration);
  // The display as a Direct3D display; null (logged) for another kind.
  DirectXDisplay *GetDirectXDisplay(char const *step) const;
  // 149 with the text that `step` needs a Direct3D display.
  static int NeedsDirectXDisplay(char const *step);

  int NewTempDirectory();
  int TurnOnWarping();
  int WriteExtraMeshToDisk();
  int TurnOnExtraWarping();
  int BackCameraWriteNewMeshAndTurnOn();
  int DoneMessage();
  int AutomaticFinish();

  int m_ShouldToggle = 0;
  int m_CalibrationSequenceNumber = 0;
  int m_TakeBackground = 0;
  int m_ReadProjectorCalibrationFromDisk = 0;
  int m_SaveProjectorCalibrationToDisk = 0;
  int m_EndAutomatically = 0;
  int m_DoCameraTest = 0;
  int m_TakeAfterImage = 0;
  bool m_ShowDefaultImage = true;

  static void (*m_QuitHook)(int);

  kvxNoCopyMacro(CalibrationSequence);
};
} // namespace kvx

#endif
