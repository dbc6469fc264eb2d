// kvx::CalibrationTask is one step of a calibration task sequence: the
// command to run on its data, the projector it concerns, the wait armed
// after it and its weight in the progress total. A plain record, copied into
// the sequence when added.
//
//   kvx::CalibrationTask task = {&Sequence::ShowSpots, this, 2, 0.5f, 1};
#ifndef kvxCalibrationTask_h
#define kvxCalibrationTask_h

namespace kvx
{
struct CalibrationTask
{
  // 0 success, 19 (KVX_TASK_SEQUENCE_MAINTAIN_CONTROL) run again after the
  // wait, anything else a failure.
  int (*Command)(void *data) = nullptr;
  void *Data = nullptr;
  // -1 for all projectors.
  int ProjectorNum = -1;
  // Seconds waited after the task (0 or less: none).
  float TimerDuration = 0.0f;
  unsigned int uiProgressTicks = 0;
};
} // namespace kvx

#endif
