// The calibration tasks and task sequences as the Java side sees them: the
// task record, the sequence's progress and error state, the managers the
// calibration sequence owns, and its switches. The progress ticks of a task
// and the sequence's step state written by hand live elsewhere.
%{
#include "kvxCalibrationSequence.h"
#include "kvxCalibrationTask.h"
#include "kvxProjectorCalibrationTaskSequence.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxShowImageAcrossProjectors.h"
#include "kvxTroubleShootingManager.h"
#include "kvxTaskSequence.h"

namespace
{
int kvx_CalibrationSequence_ShouldToggle_get(kvx::CalibrationSequence *sequence)
{
  return sequence->GetShouldToggle();
}
void kvx_CalibrationSequence_ShouldToggle_set(kvx::CalibrationSequence *sequence, int value)
{
  sequence->SetShouldToggle(value);
}
} // namespace
%}

namespace kvx
{
// Classes whose natives come with the hardware managers.
class ProjectorConnectionManager;
class ShowImageAcrossProjectors;
class TroubleShootingManager;

struct CalibrationTask
{
  %extend {
    // Every field starts at zero.
    CalibrationTask()
    {
      auto *task = new kvx::CalibrationTask;
      task->ProjectorNum = 0;
      return task;
    }
  }
  ~CalibrationTask();
  int (*Command)(void *data);
  void *Data;
  int ProjectorNum;
  float TimerDuration;
};

class TaskSequence : public Object
{
public:
  int Update();
  virtual void Reset();
  int ComputeTotalTicks() const;
  void SetErrorFunctionDataAndCommand(void *data, void (*fn)(void *, int const &));
  char const *GetClassName() const;
};

class ProjectorCalibrationTaskSequence : public TaskSequence
{
public:
  CameraManager *GetCameraManager() const;
  DisplayManager *GetDisplayManager() const;
  ProjectorConnectionManager *GetProjectorConnectionManager() const;
  TroubleShootingManager *GetTroubleShootingManager() const;
  ShowImageAcrossProjectors *GetShowImageAcrossProjectors() const;
  ScreenRegion *GetScreenRegion() const;
  CameraToScreenTransform *GetCameraToScreenTransform() const;
  void SetBalanceColor(int const &v);
  int GetBalanceColor() const;
  void SetUploadOldWarps(int const &v);
  int GetUploadOldWarps() const;
  void ClassInitialize();
  int LoadTexture(char const *file);
  virtual void Reset();
  virtual void RecoverFromError(int const &code);
  char const *GetClassName() const;
};

class CalibrationSequence : public ProjectorCalibrationTaskSequence
{
public:
  static CalibrationSequence *New();
  %extend {
    int AreWeReadyToBegin() { return $self->IsReadyToBegin(); }
  }
  virtual void RecoverFromError(int const &code);
  static void RecoverFromError(void *sequence, int const &code);
  void SetReadProjectorCalibrationFromDisk(int const &v);
  int GetReadProjectorCalibrationFromDisk() const;
  void SetSaveProjectorCalibrationToDisk(int const &v);
  int GetSaveProjectorCalibrationToDisk() const;
  void SetEndAutomatically(int const &v);
  int GetEndAutomatically() const;
  %extend {
    int ShouldToggle;
  }
  char const *GetClassName() const;
};
} // namespace kvx
