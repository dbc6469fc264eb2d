#include "kvxCalibrationSequence.h"

#include "kvxCalibrationTimer.h"
#include "kvxCamera.h"
#include "kvxCameraGroup.h"
#include "kvxCameraManager.h"
#include "kvxClassInitializer.h"
#include "kvxDirectXDisplay.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplayManager.h"
#include "kvxErrorHelper.h"
#include "kvxFindGridFromImage.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxProjectorCalibrationBackCamera.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationManyGrids.h"
#include "kvxProjectorCalibrationManyGridsRPTV.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxProjectorCalibrationRPTV.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxTroubleShootingManager.h"
#include "kvxWarpEngineManager.h"

#include <string>

namespace kvx
{
void (*CalibrationSequence::m_QuitHook)(int) = nullptr;

CalibrationSequence *CalibrationSequence::New()
{
  return new (std::nothrow) CalibrationSequence;
}

CalibrationSequence::CalibrationSequence()
{
  // A run waits 0.1 s after each task that shows something, unless the
  // installation gives "TimerDuration" (read next).
  m_DefaultTaskDuration = 0.1f;
  ClassInitialize();
}

void CalibrationSequence::ClassInitialize()
{
  Superclass::ClassInitialize();
  ClassInitializer::Get("CalibrationSequenceNumber", m_CalibrationSequenceNumber, 0, 0, 100);
  ClassInitializer::Get("TakeBackground", m_TakeBackground, 0, 0, 1);
  ClassInitializer::Get("EndAutomatically", m_EndAutomatically, 0, 0, 1);
  ClassInitializer::Get("ReadProjectorCalibrationFromDisk", m_ReadProjectorCalibrationFromDisk, 0,
                        0, 1);
  ClassInitializer::Get("SaveProjectorCalibrationToDisk", m_SaveProjectorCalibrationToDisk, 0, 0,
                        1);
  ClassInitializer::Get("DoCameraTest", m_DoCameraTest, 0, 0, 1);
  ClassInitializer::Get("TakeAfterImage", m_TakeAfterImage, 0, 0, 1);
  // Only a line naming the key changes the wait: without one it stays 0.1 s,
  // as installations have always run.
  float duration = m_DefaultTaskDuration;
  if (ClassInitializer::Get("TimerDuration", duration, 0.05f, 0.00001f, 10000.0f))
  {
    m_DefaultTaskDuration = duration;
  }
  ClassInitializer::Get("ShowDefaultImage", m_ShowDefaultImage, true, false, true);
}

void CalibrationSequence::SetQuitHook(void (*hook)(int))
{
  m_QuitHook = hook;
}

int CalibrationSequence::AreWeReadyToBegin()
{
  HandleChangesInNumberOfDisplays();
  if (int const code = InitializeVariablesInManagersAfterDisplayVariablesAreSet())
  {
    return code;
  }
  Display *display = GetDisplay();
  int const monitors = display->GetNumMonitorUsed();
  int const connections = m_ProjectorConnectionManager->GetNumActiveProjectorConnections();
  if (m_BalanceColor && connections > 0 && connections != monitors)
  {
    char text[ErrorHelper::CustomErrorMessageSize];
    std::snprintf(text, sizeof(text),
                  "You are connected to %d Projectors but %d Displays. The two numbers should "
                  "agree.",
                  connections, monitors);
    return ErrorHelper::ErrorWithCustomMessage(KVX_WRONG_NUMBER_OF_PROJECTOR_CONNECTIONS, text);
  }
  m_WarpEngineManager->Initialize();
  if (m_WarpEngineManager->GetTalkToWarpEngines())
  {
    int const engines = m_WarpEngineManager->GetNumWarpEngines();
    int const clusters = static_cast<int>(display->GetNumClusterMonitor());
    if (engines != monitors && engines != clusters)
    {
      char text[ErrorHelper::CustomErrorMessageSize];
      std::snprintf(text, sizeof(text),
                    "You are connected to %d Warp Engines but %d Displays. The two numbers should "
                    "agree.  For Warp Engines that support multiple Displays, the number of Warp "
                    "Engines (%d) should agree with the number of Display Clusters (%d).",
                    engines, monitors, engines, clusters);
      kvxErrorMacro(<< text);
      return ErrorHelper::ErrorWithCustomMessage(KVX_WRONG_NUMBER_OF_WARP_ENGINE_CONNECTIONS, text);
    }
  }
  if (!m_ReadProjectorCalibrationFromDisk)
  {
    return m_CameraManager->ConnectToAllCameras();
  }
  return m_GeometryManager->CanProjectorCalibrationBeRead(GetCameraGroup())
             ? KVX_CANNOT_READ_CALIBRATION_INFO_FROM_DISK
             : KVX_SUCCESS;
}

void CalibrationSequence::DetectDeprecatedSequenceNumbers()
{
  int &n = m_CalibrationSequenceNumber;
  if (n == 2 || n == 3)
  {
    n -= 2;
    m_GeometryManager->SetUseManyGrids(1);
  }
  if (n == 1)
  {
    n = 0;
    m_GeometryManager->SetAllSpotsGuaranteedVisible(0);
  }
  if (n == 99)
  {
    m_DoCameraTest = 1;
  }
  if (n == 10 || n == 100)
  {
    m_GeometryManager->SetUseManyGrids(1);
    m_GeometryManager->SetAllSpotsGuaranteedVisible(1);
  }
  if (n == 4 || n == 14)
  {
    m_GeometryManager->SetUseBackCamera(true);
  }
  if (n == 11)
  {
    m_GeometryManager->SetCharacterizeProjectorColors(true);
  }
}

void CalibrationSequence::SetupProjectorGeometryManager()
{
  m_GeometryManager->Initialize(GetCameraGroup(), GetDisplay());
}

void CalibrationSequence::SetupBase()
{
  ScreenCaptureCamera::SetDisplay(GetDisplay());
  HandleChangesInNumberOfDisplays();
  if (!m_GeometryManager->IsInitialized())
  {
    SetupProjectorGeometryManager();
  }
  // A capture's grid pictures are written while the next pattern is shown;
  // the run waits for them before it ends (DeleteCalibrationLockFile).
  for (int i = 0; i < m_GeometryManager->GetNumCalibration(); ++i)
  {
    ProjectorCalibrationBase *calibration = m_GeometryManager->GetGeometryCalibration(i);
    if (calibration && calibration->GetGridFinder())
    {
      calibration->GetGridFinder()->SetDiagnosticPicturesInBackground(true);
    }
  }
  if (Display *display = GetDisplay())
  {
    display->SetShowInitialLineImage(0);
  }
  m_Timer->SetDuration(0.0f);
  m_Timer->Reset();
  m_Timer->Start();
}

void CalibrationSequence::AddDisplayTask(int (*command)(void *), int const &i,
                                         float const &duration, char const *name)
{
  AddNamedTask(command, GetGeometryCalibration(i), i, duration, name);
}

void CalibrationSequence::SetupTasks()
{
  DetectDeprecatedSequenceNumbers();
  SetupBase();
  AddTaskCreateCalibrationLockFile();
  AddTaskClearAndResetDisplay();
  if (m_DoCameraTest)
  {
    FormSequenceCameraTest();
  }
  else if (m_MeasureRadialDistortion)
  {
    FormSequenceMeasureRadialDistortion();
  }
  else if (m_GeometryManager->GetPerColorGeometry())
  {
    FormSequenceManyGridsMultiColorRPTV();
  }
  else if (m_GeometryManager->GetCharacterizeProjectorColors())
  {
    FormSequenceColorCalibration();
  }
  else if (m_CalibrationSequenceNumber == 100)
  {
    FormSequenceCaptureImages();
  }
  else if (m_CalibrationSequenceNumber == 14)
  {
    FormSequenceBackCameraAdjust();
  }
  else if (m_CalibrationSequenceNumber == 4)
  {
    FormSequenceBackCameraCapture();
  }
  else
  {
    FormTypicalCalibrationSequence();
  }
}

// The builders -----------------------------------------------------------------------

void CalibrationSequence::FormSequenceCameraTest()
{
  AddTaskClearAndResetDisplay();
  for (int k = 0; k < 99; ++k)
  {
    AddTaskTakeBackgroundImage();
  }
  AddTaskDoneMessage();
  AddTaskDeleteCalibrationLockFile();
}

void CalibrationSequence::FormSequenceMeasureRadialDistortion()
{
  FormGeometrySubSequence();
  AddTaskMeasureRadialDistortion();
  AddTaskDoneMessage();
  AddTaskDeleteCalibrationLockFile();
}

void CalibrationSequence::FormSequenceManyGridsMultiColorRPTV()
{
  FormGeometrySubSequence();
  AddTaskProcessMultiColorSpatialCalibration();
  AddTaskClearDisplay();
  AddTaskDisplayDefaultImage();
  AddTaskReturnDelayedError();
  AddTaskDeleteCalibrationLockFile();
  AddTaskAutomaticFinishWhenAsked();
}

void CalibrationSequence::FormSequenceColorCalibration()
{
  FormGeometrySubSequence();
  if (m_BalanceColor)
  {
    AddTaskBalanceColors();
  }
  if (m_MeasureIntensityVariations)
  {
    AddTaskMeasureSpatialIntensityVariations();
  }
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&CalibrationSequence::CaptureAllColors, i, m_DefaultTaskDuration,
                   "CaptureAllColors");
  }
  AddTaskDoneMessage();
  AddTaskDeleteCalibrationLockFile();
  AddTaskAutomaticFinishWhenAsked();
}

void CalibrationSequence::FormSequenceCaptureImages()
{
  float const D = m_DefaultTaskDuration;
  auto solidColours = [this, D]()
  {
    for (int i = 0; i < m_NumDisplay; ++i)
    {
      AddDisplayTask(&ProjectorCalibrationBase::SolidColorProjection, i, D, "SolidColorProjection");
      AddNamedTask(
          static_cast<int (*)(void *)>(&ProjectorCalibrationTaskSequence::TakeBackgroundImage),
          this, i, 0.0f, "TakeBackgroundImage");
    }
  };
  AddTaskNewTempDirectory();
  if (m_TakeBackground)
  {
    FormTakeBackgroundSubSequence();
  }
  solidColours();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&ProjectorCalibrationManyGrids::ControllingTaskB, i, D, "ControllingTaskB");
    AddDisplayTask(&ProjectorCalibrationManyGrids::ResetTheWorld, i, D, "ResetTheWorld");
  }
  if (m_TakeBackground)
  {
    FormTakeBackgroundSubSequence();
  }
  solidColours();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&ProjectorCalibrationManyGrids::ControllingTaskB, i, D, "ControllingTaskB");
  }
  AddTaskDeleteCalibrationLockFile();
}

void CalibrationSequence::AddTaskAutomaticFinishWhenAsked()
{
  if (m_EndAutomatically)
  {
    AddTaskAutomaticFinish();
  }
}

void CalibrationSequence::AddBezelTasks()
{
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&ProjectorCalibrationBackCamera::IlluminateBezel, i, m_DefaultTaskDuration,
                   "IlluminateBezel");
    AddDisplayTask(&ProjectorCalibrationBackCamera::CaptureBezel, i, 0.0f, "CaptureBezel");
  }
}

void CalibrationSequence::AddManyGridsRPTVGridTasks(int const &i)
{
  float const D = m_DefaultTaskDuration;
  AddDisplayTask(&ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsProjection, i, D,
                 "ManyGridsPartialGridOfSpotsProjection");
  AddDisplayTask(&ProjectorCalibrationManyGridsRPTV::ManyGridsPartialGridOfSpotsCaptureProjection,
                 i, 0.0f, "ManyGridsPartialGridOfSpotsCaptureProjection");
  AddDisplayTask(&ProjectorCalibrationBase::GridOfSpotsProjection, i, D, "GridOfSpotsProjection");
  AddDisplayTask(&ProjectorCalibrationManyGridsRPTV::ManyGridsGridOfSpotsCaptureProjectionExtension,
                 i, 0.0f, "ManyGridsGridOfSpotsCaptureProjectionExtension");
  AddDisplayTask(&ProjectorCalibrationManyGrids::CollectAllSpots, i, D, "CollectAllSpots");
}

void CalibrationSequence::FormSequenceBackCameraCapture()
{
  AddTaskClearAndResetDisplay();
  AddTaskTakeBackgroundImage();
  AddBezelTasks();
  AddTaskTurnOnWarping();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddManyGridsRPTVGridTasks(i);
    AddDisplayTask(&ProjectorCalibrationBackCamera::CalculateRadialDistortion, i, 0.0f,
                   "CalculateRadialDistortion");
    AddDisplayTask(&ProjectorCalibrationBackCamera::BackCameraWrite, i, 0.0f, "BackCameraWrite");
  }
  AddTaskWriteExtraMeshToDisk();
  AddTaskClearAndResetDisplay();
  AddTaskDoneMessage();
  AddTaskDeleteCalibrationLockFile();
  AddTaskAutomaticFinishWhenAsked();
}

void CalibrationSequence::FormSequenceBackCameraAdjust()
{
  FormTakeBackgroundSubSequence();
  AddBezelTasks();
  AddTaskTurnOnExtraWarping();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddManyGridsRPTVGridTasks(i);
    AddDisplayTask(&ProjectorCalibrationBackCamera::CompareToOriginalSpotsAndUpdate, i, 0.0f,
                   "CompareToOriginalSpotsAndUpdate");
  }
  AddTaskBackCameraWriteNewMeshAndTurnOn();
  AddTaskClearDisplay();
  AddTaskDisplayDefaultImage();
  AddTaskReturnDelayedError();
  AddTaskDeleteCalibrationLockFile();
  AddTaskAutomaticFinishWhenAsked();
}

void CalibrationSequence::FormTypicalCalibrationSequence()
{
  FormGeometrySubSequence();
  if (m_BalanceColor && !m_UseCurvedColorImages)
  {
    AddTaskBalanceColors();
  }
  if (m_MeasureIntensityVariations)
  {
    AddTaskMeasureSpatialIntensityVariations();
  }
  AddTaskProcessMonochromeSpatialCalibration();
  if (m_BalanceColor && m_UseCurvedColorImages)
  {
    AddTaskBalanceColors();
  }
  AddTaskClearDisplay();
  if (m_ShowDefaultImage)
  {
    AddTaskDisplayDefaultImage();
  }
  AddTaskReturnDelayedError();
  if (m_TakeAfterImage)
  {
    AddTaskTakePicture();
  }
  AddTaskDeleteCalibrationLockFile();
  if (!m_ReadProjectorCalibrationFromDisk)
  {
    AddTaskServicePreparations();
  }
  AddTaskAutomaticFinishWhenAsked();
}

void CalibrationSequence::FormBalanceColorSubSequence()
{
  AddTaskBalanceColors();
}

void CalibrationSequence::FormGeometrySubSequence()
{
  if (m_ReadProjectorCalibrationFromDisk)
  {
    AddTaskReadProjectorCalibrationFromDisk();
  }
  else
  {
    if (m_TakeBackground)
    {
      FormTakeBackgroundSubSequence();
    }
    if (m_GeometryManager->GetPerColorGeometry())
    {
      FormMultiColorGeometrySubSequence();
    }
    else
    {
      FormSolidColorSubSequence();
      FormGridSubSequence();
      AddTaskCorrectAndProcessResults();
      AddTaskFormConnectivityFromGeometry();
    }
  }
  if (m_SaveProjectorCalibrationToDisk && !m_ReadProjectorCalibrationFromDisk)
  {
    AddTaskWriteProjectorCalibrationToDisk();
  }
}

void CalibrationSequence::FormGridSubSequence()
{
  bool const allVisible = m_GeometryManager->GetAllSpotsGuaranteedVisible() != 0;
  bool const manyGrids = m_GeometryManager->GetUseManyGrids() != 0;
  if (!allVisible && manyGrids)
  {
    FormSubSequenceManyGridsRPTV();
  }
  else if (!allVisible)
  {
    FormSubSequenceRPTV();
  }
  else if (manyGrids)
  {
    FormSubSequenceManyGrids();
  }
  else
  {
    FormSubSequenceNormal();
  }
}

void CalibrationSequence::FormMultiColorGeometrySubSequence()
{
  for (int colour = 0; colour < 3; ++colour)
  {
    FormSolidColorSubSequence();
    FormGridSubSequence();
    AddTaskCorrectAndProcessResults();
    for (int i = 0; i < m_NumDisplay; ++i)
    {
      AddDisplayTask(&ProjectorCalibrationMultiColor::ResetForNextColor, i, 0.0f,
                     "ResetForNextColor");
    }
  }
}

void CalibrationSequence::ForEachDisplayWithPrep(std::function<void(int)> const &tasksOfDisplay)
{
  bool const prep = DoesCalibrationRequirePrep();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    if (prep)
    {
      AddTaskPrepForOneProjectorCalibration();
    }
    tasksOfDisplay(i);
  }
  if (prep)
  {
    AddTaskDoneWithPrepForCalibration();
  }
}

void CalibrationSequence::FormSolidColorSubSequence()
{
  ForEachDisplayWithPrep(
      [&](int i)
      {
        AddDisplayTask(&ProjectorCalibrationBase::SolidColorProjection, i, m_DefaultTaskDuration,
                       "SolidColorProjection");
        AddDisplayTask(&ProjectorCalibrationBase::SolidColorCaptureProjection, i, 0.0f,
                       "SolidColorCaptureProjection");
      });
  CameraGroup const *cameras = GetCameraGroup();
  if (cameras && cameras->GetNumCameras() > 1)
  {
    AddTaskCheckBrightImages();
  }
}

void CalibrationSequence::FormSubSequenceNormal()
{
  ForEachDisplayWithPrep(
      [&](int i)
      {
        AddDisplayTask(&ProjectorCalibrationBase::GridOfSpotsProjection, i, m_DefaultTaskDuration,
                       "GridOfSpotsProjection");
        AddDisplayTask(&ProjectorCalibrationBase::GridOfSpotsCaptureProjection, i, 0.0f,
                       "GridOfSpotsCaptureProjection");
      });
}

void CalibrationSequence::FormSubSequenceManyGrids()
{
  ForEachDisplayWithPrep(
      [&](int i)
      {
        AddDisplayTask(&ProjectorCalibrationManyGrids::CollectAllSpots, i, m_DefaultTaskDuration,
                       "CollectAllSpots");
      });
}

void CalibrationSequence::FormSubSequenceRPTV()
{
  float const D = m_DefaultTaskDuration;
  ForEachDisplayWithPrep(
      [&](int i)
      {
        AddDisplayTask(&ProjectorCalibrationRPTV::PartialGridOfSpotsProjection, i, D,
                       "PartialGridOfSpotsProjection");
        AddDisplayTask(&ProjectorCalibrationRPTV::PartialGridOfSpotsCaptureProjection, i, 0.0f,
                       "PartialGridOfSpotsCaptureProjection");
        AddDisplayTask(&ProjectorCalibrationBase::GridOfSpotsProjection, i, D,
                       "GridOfSpotsProjection");
        AddDisplayTask(&ProjectorCalibrationRPTV::GridOfSpotsCaptureProjectionExtension, i, 0.0f,
                       "GridOfSpotsCaptureProjectionExtension");
      });
}

void CalibrationSequence::FormSubSequenceManyGridsRPTV()
{
  ForEachDisplayWithPrep([&](int i) { AddManyGridsRPTVGridTasks(i); });
}

void CalibrationSequence::FormTakeBackgroundSubSequence()
{
  AddTaskClearAndResetDisplay();
  AddTaskTakeBackgroundImage();
}

void CalibrationSequence::TestSetupTasks()
{
  SetupBase();
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&ProjectorCalibrationBase::SolidColorCaptureProjection, i, 1e-10f,
                   "SolidColorCaptureProjection");
  }
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    AddDisplayTask(&ProjectorCalibrationBase::GridOfSpotsCaptureProjection, i, 1e-10f,
                   "GridOfSpotsCaptureProjection");
  }
  AddTaskProcessMonochromeSpatialCalibration();
  AddTaskClearDisplay();
  AddTaskDisplayDefaultImage();
  AddTaskReturnDelayedError();
  AddTaskAutomaticFinishWhenAsked();
}

// The steps of this sequence ---------------------------------------------------------

int CalibrationSequence::NewTempDirectory()
{
  DirectoryInitializer::GetNewTempDirectory();
  CameraGroup *cameras = GetCameraGroup();
  if (Camera *first = cameras ? cameras->GetFirstCamera() : nullptr)
  {
    first->SetSaveCameraImages(1);
  }
  return KVX_SUCCESS;
}

DirectXDisplay *CalibrationSequence::GetDirectXDisplay(char const *step) const
{
  auto *display = dynamic_cast<DirectXDisplay *>(GetDisplay());
  if (!display)
  {
    kvxErrorMacro(<< step << " needs a Direct3D display");
  }
  return display;
}

int CalibrationSequence::NeedsDirectXDisplay(char const *step)
{
  std::string const text = std::string(step) + " needs a Direct3D display";
  return ErrorHelper::ErrorWithCustomMessage(KVX_INVALID_PARAMETERS, text.c_str());
}

int CalibrationSequence::TurnOnWarping()
{
  DirectXDisplay *display = GetDirectXDisplay("TurnOnWarping");
  if (!display)
  {
    return NeedsDirectXDisplay("TurnOnWarping");
  }
  if (!display->GetMesh())
  {
    return NeedsDirectXDisplay("TurnOnWarping");
  }
  return static_cast<int>(display->GetMesh()->LoadMesh(DirectoryInitializer::GetMeshFileName()));
}

int CalibrationSequence::WriteExtraMeshToDisk()
{
  DirectXDisplay *display = GetDirectXDisplay("WriteExtraMeshToDisk");
  if (!display || !display->GetMesh())
  {
    return NeedsDirectXDisplay("WriteExtraMeshToDisk");
  }
  std::string const file =
      std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + "QuorvaneDataOrig";
  return display->GetMesh()->WriteMesh(file.c_str());
}

int CalibrationSequence::TurnOnExtraWarping()
{
  DirectXDisplay *display = GetDirectXDisplay("TurnOnExtraWarping");
  if (!display || !display->GetMesh())
  {
    return NeedsDirectXDisplay("TurnOnExtraWarping");
  }
  std::string const file =
      std::string(DirectoryInitializer::GetCalibrationDirectoryName()) + "QuorvaneDataOrig";
  return static_cast<int>(display->GetMesh()->LoadMesh(file.c_str()));
}

int CalibrationSequence::DoneMessage()
{
  Display *display = GetDisplay();
  if (!display)
  {
    return KVX_SUCCESS;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
  display->DisplayMessage("Done", (left + right) / 2, (top + bottom) / 2);
  return KVX_SUCCESS;
}

int CalibrationSequence::AutomaticFinish()
{
  if (m_QuitHook)
  {
    m_QuitHook(0);
  }
  return KVX_SUCCESS;
}

void CalibrationSequence::RecoverFromError(int const &code)
{
  if (code == KVX_SUCCESS)
  {
    return;
  }
  DoneWithPrepForCalibration();
  DeleteCalibrationLockFile();
  if (!m_ReadProjectorCalibrationFromDisk)
  {
    m_TroubleShootingManager->ServicePreparations();
  }
}

void CalibrationSequence::RecoverFromError(void *sequence, int const &code)
{
  static_cast<CalibrationSequence *>(sequence)->RecoverFromError(code);
}

void CalibrationSequence::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "CalibrationSequenceNumber: " << m_CalibrationSequenceNumber << "\n";
  os << indent << "ShouldToggle: " << m_ShouldToggle << "\n";
}
} // namespace kvx
