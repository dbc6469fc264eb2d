// kvx::ProjectorCalibrationTaskSequence is the task sequence of a projector
// calibration run. It owns, for the whole life of the application object,
// every manager and calibration object a run needs (display, cameras,
// projector connections, warp engines, geometry, connectivity, colour
// balance, service information), reads the calibration options and offers
// each calibration step twice: as a member returning an error code and as a
// static of the same name that takes the sequence as its data (the Command
// of a task). kvx::CalibrationSequence decides when a run may begin and
// which steps make up the list.
//
//   kvx::CalibrationSequence *s = kvx::CalibrationSequence::New();
//   s->GetDisplayManager()->SetDisplay(display);
//   while (!s->IsDone() && s->Update() == 0)
//     kvx::Clock::SleepFor(s->GetMillisecondsToNextTask());
//
// Every task added through the AddTask helpers also carries the step's name
// (GetTaskName), so a caller can say what the run is doing.
#ifndef kvxProjectorCalibrationTaskSequence_h
#define kvxProjectorCalibrationTaskSequence_h

#include "kvxTaskSequence.h"

#include <string>
#include <vector>

namespace kvx
{
class CameraGroup;
class CameraManager;
class CameraToScreenTransform;
class ColorBalanceManager;
class ConnectivityGraphMxN;
class CorrectEdgeBlendIntensities;
class CreateWarpingRepresentation;
class Display;
class DisplayManager;
class FormMapping;
class GeometryCalibrationManager;
class MeasureIntensityVariations;
class ProjectorCalibrationBase;
class ProjectorConnectionManager;
class ScreenRegion;
class ScreenToTextureSpace;
class ShowImageAcrossProjectors;
class SpatialConnectivityManager;
class TroubleShootingManager;
class WarpEngineManager;
template <class T, int N> class Data2D;

// Declares the static form of a step (the Command of its tasks) and the
// AddTask<step> helper that appends it with the sequence as data.
#define kvxSequenceStepMacro(thisClass, step, duration)                                            \
public:                                                                                            \
  static int step(void *sequence)                                                                  \
  {                                                                                                \
    return static_cast<thisClass *>(sequence)->step();                                             \
  }                                                                                                \
                                                                                                   \
protected:                                                                                         \
  void AddTask##step()                                                                             \
  {                                                                                                \
    AddSequenceTask(static_cast<int (*)(void *)>(&thisClass::step), #step, duration);              \
  }

class ProjectorCalibrationTaskSequence : public TaskSequence
{
public:
  kvxTypeMacro(ProjectorCalibrationTaskSequence, TaskSequence);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  DisplayManager *GetDisplayManager() const { return m_DisplayManager; }
  CameraManager *GetCameraManager() const { return m_CameraManager; }
  ProjectorConnectionManager *GetProjectorConnectionManager() const
  {
    return m_ProjectorConnectionManager;
  }
  TroubleShootingManager *GetTroubleShootingManager() const { return m_TroubleShootingManager; }
  ShowImageAcrossProjectors *GetShowImageAcrossProjectors() const { return m_ShowImage; }
  CameraToScreenTransform *GetCameraToScreenTransform() const { return m_CameraToScreen; }
  ScreenRegion *GetScreenRegion() const { return m_ScreenRegion; }
  WarpEngineManager *GetWarpEngineManager() const { return m_WarpEngineManager; }
  GeometryCalibrationManager *GetGeometryCalibrationManager() const { return m_GeometryManager; }
  // The intensity measurement of this run; null before it ran.
  MeasureIntensityVariations *GetIntensityMeasurer() const { return m_IntensityMeasurer; }

  void SetBalanceColor(int const &v) { m_BalanceColor = v; }
  int GetBalanceColor() const { return m_BalanceColor; }
  void SetUploadOldWarps(int const &v) { m_UploadOldWarps = v; }
  int GetUploadOldWarps() const { return m_UploadOldWarps; }
  int GetNumDisplay() const { return m_NumDisplay; }

  // The options of a run (the Java binding calls it again to reload them).
  void ClassInitialize();

  // Shows a picture file across all projectors: through the frustum view,
  // cut into the warping hardware's outputs, or warped in software.
  int LoadTexture(char const *file);

  // Also drops the run's results: the map former, the geometry and the
  // lock file.
  void Reset() override;
  // Undoes what a failed run left behind; nothing here.
  virtual void RecoverFromError(int const &) {}

  // The error callback: the code's text at the centre of the monitor of the
  // task that failed (an empty message for 0).
  void DisplayErrorMessage(int const &code);
  static void DisplayErrorMessage(void *sequence, int const &code);

  // The tasks of the list as it stands, with the names of their steps.
  int GetNumberOfTasks() const { return m_Tasks.GetNumElements(); }
  // "" outside the list.
  std::string GetTaskName(int const &k) const;
  // -1 for a task of all projectors or outside the list.
  int GetTaskProjectorNum(int const &k) const;

  // The calibration lock file: information directory + "CalibrationLockFile".
  static std::string GetCalibrationLockFileName();

  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, CreateCalibrationLockFile, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, DeleteCalibrationLockFile, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ClearDisplay, m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ClearAndResetDisplay,
                       m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, DisplayDefaultImage,
                       m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, TakeBackgroundImage, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, TakePicture, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, CheckBrightImages, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ReadProjectorCalibrationFromDisk, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, WriteProjectorCalibrationToDisk, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, FormConnectivityFromGeometry, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, PrepForOneProjectorCalibration, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, DoneWithPrepForCalibration, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ServicePreparations, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ReturnDelayedError, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ProcessMonochromeSpatialCalibration,
                       m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, ProcessMultiColorSpatialCalibration, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, BalanceColors, m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, MeasureSpatialIntensityVariations,
                       m_DefaultTaskDuration);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, MeasureRadialDistortion, 0.0f);
  kvxSequenceStepMacro(ProjectorCalibrationTaskSequence, CorrectAndProcessResults, 0.0f);

public:
  static int CalibrationRunStarted(void *) { return 0; }
  static int CalibrationRunEnded(void *) { return 0; }

protected:
  ProjectorCalibrationTaskSequence();
  ~ProjectorCalibrationTaskSequence() override;

  int CleanUpTaskSequenceFromError() override;

  SpatialConnectivityManager *GetConnectivityManager() const { return m_ConnectivityManager; }
  ProjectorCalibrationBase *GetGeometryCalibration(int const &i) const;
  Display *GetDisplay() const;
  CameraGroup *GetCameraGroup() const;
  // The show-image object's writer: the one the mapping fills and runs.
  CreateWarpingRepresentation *GetMainRepresentationCreator() const;

  // Appends {command, data, projector, duration, 1 tick} under `name`.
  void AddNamedTask(int (*command)(void *), void *data, int const &projector, float const &duration,
                    char const *name);
  void AddSequenceTask(int (*command)(void *), char const *name, float const &duration)
  {
    AddNamedTask(command, this, -1, duration, name);
  }

  // The number of displays follows the monitors the display uses.
  void HandleChangesInNumberOfDisplays();
  int InitializeVariablesInManagersAfterDisplayVariablesAreSet();
  void InitializeCameraManager();

  // True when, on a repeated display, one warp engine serves every display.
  bool DoesCalibrationRequirePrep();
  bool DrivesOneWarpEnginePerDisplay();

  // The steps.
  int CreateCalibrationLockFile();
  int DeleteCalibrationLockFile();
  int ClearDisplay();
  int ClearAndResetDisplay();
  int DisplayDefaultImage();
  int TakeBackgroundImage();
  int TakePicture();
  int CheckBrightImages();
  int ReadProjectorCalibrationFromDisk();
  int WriteProjectorCalibrationToDisk();
  int FormConnectivityFromGeometry();
  int PrepForOneProjectorCalibration();
  int DoneWithPrepForCalibration();
  int ServicePreparations();
  int ReturnDelayedError() { return m_DelayedError; }
  int ProcessMonochromeSpatialCalibration();
  int ProcessMultiColorSpatialCalibration();
  int BalanceColors();
  int MeasureSpatialIntensityVariations();
  int MeasureRadialDistortion();
  int CorrectAndProcessResults();

  // Spatial processing: the camera-to-screen transform of one colour (-1
  // for single-colour calibration).
  int ScreenTransformData(int const &color);
  // A new map former over the given calibrations.
  FormMapping *CreateMapFormer(int const &count, ProjectorCalibrationBase **calibrations);
  // Measures the blend through the cameras and writes the outputs.
  int CorrectTheIntensities(CreateWarpingRepresentation *writer);
  // Logged around its Update; the Update's result.
  static int FormTheMapping(FormMapping *former);
  int LoadTextureInWarpEngine(char const *file);
  int LoadTextureWithFrustumView();
  // A new picture of what projector i shows through its frustum (owned by
  // the caller); null when the render window cannot be made.
  Data2D<unsigned char, 3> *GenerateImageFromFrustum(int const &i, bool const &warp);

  DisplayManager *m_DisplayManager = nullptr;
  CameraManager *m_CameraManager = nullptr;
  int m_NumDisplay = -1;
  ShowImageAcrossProjectors *m_ShowImage = nullptr;
  FormMapping *m_MapFormer = nullptr;
  GeometryCalibrationManager *m_GeometryManager = nullptr;
  ScreenRegion *m_ScreenRegion = nullptr;
  ConnectivityGraphMxN *m_ConnectivityGraph = nullptr;
  SpatialConnectivityManager *m_ConnectivityManager = nullptr;
  ProjectorConnectionManager *m_ProjectorConnectionManager = nullptr;
  CameraToScreenTransform *m_CameraToScreen = nullptr;
  ScreenToTextureSpace *m_ScreenToTexture = nullptr;
  ColorBalanceManager *m_ColorBalanceManager = nullptr;
  // Made on first use and kept for the run (Reset drops them).
  MeasureIntensityVariations *m_IntensityMeasurer = nullptr;
  CorrectEdgeBlendIntensities *m_EdgeBlendCorrector = nullptr;
  WarpEngineManager *m_WarpEngineManager = nullptr;
  TroubleShootingManager *m_TroubleShootingManager = nullptr;
  int m_BalanceColor = 0;
  int m_MeasureIntensityVariations = 0;
  int m_CorrectIntensities = 0;
  int m_MeasureRadialDistortion = 0;
  int m_UploadOldWarps = 0;
  bool m_UseFrustumView = false;
  bool m_ForceReCalculateSpatialConnectivity = false;
  int m_DelayedError = 0;
  int m_UseCurvedColorImages = 0;
  int m_FrustumViewBackgroundGray = -1;
  int m_FrustumSphereNumLong = 600;

  // Names the display being calibrated while outputs are blanked; shared by
  // every sequence of the process.
  static int m_PrepDisplayCounter;
  // A colour balance failure stays for the process, also across Reset.
  static int m_ColorBalanceFailure;

private:
  std::vector<std::string> m_TaskNames;

  kvxNoCopyMacro(ProjectorCalibrationTaskSequence);
};
} // namespace kvx

#endif
