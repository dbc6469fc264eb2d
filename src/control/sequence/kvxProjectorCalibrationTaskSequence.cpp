#include "kvxProjectorCalibrationTaskSequence.h"

#include "kvxCalibrationTimer.h"
#include "kvxCameraGroup.h"
#include "kvxCameraManager.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxClassInitializer.h"
#include "kvxColorBalanceManager.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxCorrectEdgeBlendIntensities.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxDisplayManager.h"
#include "kvxErrorHelper.h"
#include "kvxFindGridFromImage.h"
#include "kvxFormMapping.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxRepeatedDisplay.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxShowImageAcrossProjectors.h"
#include "kvxSpatialConnectivity.h"
#include "kvxSpatialConnectivityManager.h"
#include "kvxTroubleShootingManager.h"
#include "kvxVYRKXConfiguration.h"
#include "kvxWarpEngineManager.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kvx
{
int ProjectorCalibrationTaskSequence::m_PrepDisplayCounter = 0;
int ProjectorCalibrationTaskSequence::m_ColorBalanceFailure = 0;

namespace
{
// The handed-over camera name as UTF-8, so that no character is lost.
std::string ToUtf8(std::wstring const &wide)
{
  std::string out;
  for (wchar_t const w : wide)
  {
    auto const c = static_cast<unsigned long>(w);
    if (c < 0x80)
    {
      out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x110000)
    {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
} // namespace

ProjectorCalibrationTaskSequence::ProjectorCalibrationTaskSequence()
{
  SetErrorFunctionDataAndCommand(this, &ProjectorCalibrationTaskSequence::DisplayErrorMessage);

  m_DisplayManager = DisplayManager::New();
  m_CameraManager = CameraManager::New();
  m_ProjectorConnectionManager = ProjectorConnectionManager::New();
  m_GeometryManager = GeometryCalibrationManager::New();
  m_WarpEngineManager = WarpEngineManager::New();
  m_ColorBalanceManager = ColorBalanceManager::New();
  m_TroubleShootingManager = TroubleShootingManager::New();
  m_CameraToScreen = CameraToScreenTransform::New();
  m_ScreenToTexture = ScreenToTextureSpace::New();
  m_CameraToScreen->SetScreenToTextureSpace(m_ScreenToTexture);

  InitializeCameraManager();
  m_CameraManager->ConnectToAllCameras();

  m_WarpEngineManager->SetDisplayManager(m_DisplayManager);
  m_ShowImage = ShowImageAcrossProjectors::New();
  m_ShowImage->SetWarpEngineManager(m_WarpEngineManager);

  m_ScreenRegion = ScreenRegion::New();
  m_CameraToScreen->SetScreenRegion(m_ScreenRegion);
  m_ScreenToTexture->SetScreenRegion(m_ScreenRegion);

  m_ConnectivityGraph = ConnectivityGraphMxN::New();
  m_ConnectivityGraph->SetScreenRegion(m_ScreenRegion);
  m_WarpEngineManager->SetConnectivityGraph(m_ConnectivityGraph);

  m_ConnectivityManager = SpatialConnectivityManager::New();
  m_ConnectivityManager->SetScreenRegion(m_ScreenRegion);
}

ProjectorCalibrationTaskSequence::~ProjectorCalibrationTaskSequence()
{
  // The screen-capture cameras hold the display without a reference.
  if (GetDisplay() && ScreenCaptureCamera::GetDisplay() == GetDisplay())
  {
    ScreenCaptureCamera::SetDisplay(nullptr);
  }
  ReleaseCountedObject(m_MapFormer);
  ReleaseCountedObject(m_EdgeBlendCorrector);
  ReleaseCountedObject(m_IntensityMeasurer);
  ReleaseCountedObject(m_ShowImage);
  ReleaseCountedObject(m_ConnectivityManager);
  ReleaseCountedObject(m_ConnectivityGraph);
  ReleaseCountedObject(m_ScreenToTexture);
  ReleaseCountedObject(m_CameraToScreen);
  ReleaseCountedObject(m_ScreenRegion);
  ReleaseCountedObject(m_TroubleShootingManager);
  ReleaseCountedObject(m_ColorBalanceManager);
  ReleaseCountedObject(m_WarpEngineManager);
  ReleaseCountedObject(m_GeometryManager);
  ReleaseCountedObject(m_ProjectorConnectionManager);
  ReleaseCountedObject(m_CameraManager);
  ReleaseCountedObject(m_DisplayManager);
}

void ProjectorCalibrationTaskSequence::InitializeCameraManager()
{
  int useVYRProjector = 0;
  ClassInitializer::Get("UseVYRProjector", useVYRProjector, 0, 0, 1);
  bool dotNet35 = true;
  ClassInitializer::Get("DotNet35Available", dotNet35, true, false, true);
  if (useVYRProjector)
  {
    m_CameraManager->SetDesiredCameraName(ToUtf8(VYRKXConfiguration::GetCamera()).c_str());
  }
  if (!dotNet35)
  {
    m_CameraManager->SetCanonCameraPortType("Local");
  }
  m_CameraManager->Init();
  m_CameraManager->ConnectToAllCameras();
}

void ProjectorCalibrationTaskSequence::ClassInitialize()
{
  m_GeometryManager->ClassInitialize();
  m_ScreenRegion->ClassInitialize();
  m_CameraToScreen->ClassInitialize();

  ClassInitializer::Get("BalanceColor", m_BalanceColor, 0, 0, 1);
  ClassInitializer::Get("MeasureIntensityVariations", m_MeasureIntensityVariations, 0, 0, 1);
  ClassInitializer::Get("CorrectIntensities", m_CorrectIntensities, 0, 0, 1);
  ClassInitializer::Get("MeasureRadialDistortion", m_MeasureRadialDistortion, 0, 0, 1);
  ClassInitializer::Get("UseFrustumView", m_UseFrustumView, false, false, true);
  ClassInitializer::Get("ForceReCalculateSpatialConnectivity",
                        m_ForceReCalculateSpatialConnectivity, false, false, true);
  bool wireFrame = false;
  ClassInitializer::Get("WireFrameMode", wireFrame, false, false, true);
  m_ShowImage->SetWireFrameMode(wireFrame);
  bool emulate = false;
  ClassInitializer::Get("EmulateResults", emulate, false, false, true);
  m_ShowImage->SetEmulateResults(emulate);
  ClassInitializer::Get("UseCurvedColorImages", m_UseCurvedColorImages, 0, 0, 1);

  if (m_MeasureRadialDistortion)
  {
    m_GeometryManager->SetUseManyGrids(1);
  }
  m_WarpEngineManager->SetPerColorGeometry(m_GeometryManager->GetPerColorGeometry());
}

Display *ProjectorCalibrationTaskSequence::GetDisplay() const
{
  return m_DisplayManager->GetDisplay();
}

CameraGroup *ProjectorCalibrationTaskSequence::GetCameraGroup() const
{
  return m_CameraManager->GetCameraGroup();
}

CreateWarpingRepresentation *ProjectorCalibrationTaskSequence::GetMainRepresentationCreator() const
{
  return m_ShowImage->GetRepresentationCreator();
}

ProjectorCalibrationBase *
ProjectorCalibrationTaskSequence::GetGeometryCalibration(int const &i) const
{
  return m_GeometryManager->GetGeometryCalibration(i);
}

void ProjectorCalibrationTaskSequence::AddNamedTask(int (*command)(void *), void *data,
                                                    int const &projector, float const &duration,
                                                    char const *name)
{
  CalibrationTask task;
  task.Command = command;
  task.Data = data;
  task.ProjectorNum = projector;
  task.TimerDuration = duration;
  task.uiProgressTicks = 1;
  int const before = m_Tasks.GetNumElements();
  AddTaskToEnd(task);
  if (m_Tasks.GetNumElements() > before)
  {
    m_TaskNames.resize(static_cast<size_t>(m_Tasks.GetNumElements()));
    m_TaskNames.back() = name;
  }
}

std::string ProjectorCalibrationTaskSequence::GetTaskName(int const &k) const
{
  if (k < 0 || k >= m_Tasks.GetNumElements() || static_cast<size_t>(k) >= m_TaskNames.size())
  {
    return std::string();
  }
  return m_TaskNames[static_cast<size_t>(k)];
}

int ProjectorCalibrationTaskSequence::GetTaskProjectorNum(int const &k) const
{
  if (k < 0 || k >= m_Tasks.GetNumElements())
  {
    return -1;
  }
  return m_Tasks[k].ProjectorNum;
}

void ProjectorCalibrationTaskSequence::HandleChangesInNumberOfDisplays()
{
  Display *display = GetDisplay();
  if (!display || m_NumDisplay == display->GetNumMonitorUsed())
  {
    return;
  }
  m_DisplayManager->InitializeDisplayUseArrayFromClassInitializer();
  m_NumDisplay = display->GetNumMonitorUsed();
  m_GeometryManager->SetNumDisplay(m_NumDisplay);
}

int ProjectorCalibrationTaskSequence::InitializeVariablesInManagersAfterDisplayVariablesAreSet()
{
  Display *display = GetDisplay();
  if (!display)
  {
    kvxErrorMacro(<< "The calibration has no display");
    return KVX_INVALID_PARAMETERS;
  }
  m_ShowImage->SetDisplay(display);
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(0, left, top, right, bottom);
  int const width = right - left;
  int const height = bottom - top;
  m_WarpEngineManager->SetDisplaySignalResolution(width, height);
  int xOverlap = 0;
  int yOverlap = 0;
  ClassInitializer::Get("DisplaySignalXOverlap", xOverlap, 0, -10000, 10000);
  ClassInitializer::Get("DisplaySignalYOverlap", yOverlap, 0, -10000, 10000);
  CreateWarpingRepresentation *writer = GetMainRepresentationCreator();
  if (writer)
  {
    writer->SetDisplaySignalResolutionAndOverlap(width, height, xOverlap, yOverlap);
  }
  if (int const code = m_ConnectivityGraph->FormAdjacencyArray())
  {
    return code;
  }
  if (writer)
  {
    writer->SetConnectivityGraph(m_ConnectivityGraph);
  }
  m_ConnectivityManager->SetNumberOfProjectors(m_NumDisplay);
  return m_ConnectivityManager->CreateDefaultConnectivityIfNecessary();
}

// The lock file ----------------------------------------------------------------

std::string ProjectorCalibrationTaskSequence::GetCalibrationLockFileName()
{
  return std::string(DirectoryInitializer::GetInformationDirectoryName()) + "CalibrationLockFile";
}

int ProjectorCalibrationTaskSequence::DeleteCalibrationLockFile()
{
  // The grid pictures written in the background are on disk when the run
  // ends.
  FindGridFromImage::WaitForDiagnosticPictures();
  std::string const name = GetCalibrationLockFileName();
  std::error_code error;
  if (std::filesystem::exists(name, error) && !std::filesystem::remove(name, error))
  {
    kvxErrorMacro(<< "Could not remove calibration lock file");
    return 1;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationTaskSequence::CreateCalibrationLockFile()
{
  DeleteCalibrationLockFile();
  std::ofstream file(GetCalibrationLockFileName(), std::ios::out | std::ios::trunc);
  if (!file)
  {
    kvxErrorMacro(<< "Could not create calibration lock file");
  }
  return KVX_SUCCESS;
}

// Display and camera steps --------------------------------------------------------

int ProjectorCalibrationTaskSequence::ClearDisplay()
{
  Display *display = GetDisplay();
  return display ? display->Clear() : KVX_INVALID_PARAMETERS;
}

int ProjectorCalibrationTaskSequence::ClearAndResetDisplay()
{
  Display *display = GetDisplay();
  if (!display)
  {
    return KVX_INVALID_PARAMETERS;
  }
  display->ResetWarping();
  return display->Clear();
}

int ProjectorCalibrationTaskSequence::TakeBackgroundImage()
{
  ClearDisplay();
  if (CameraGroup *cameras = GetCameraGroup())
  {
    cameras->SetDesired16bit(0);
  }
  return m_CameraManager->TakeAndSetBackgroundImages();
}

int ProjectorCalibrationTaskSequence::TakePicture()
{
  // A picture for the record: a camera that fails does not fail the run.
  m_CameraManager->ConnectToAllCameras();
  if (CameraGroup *cameras = GetCameraGroup())
  {
    cameras->Update();
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationTaskSequence::CheckBrightImages()
{
  return m_GeometryManager->CheckBrightImages();
}

int ProjectorCalibrationTaskSequence::ReadProjectorCalibrationFromDisk()
{
  if (int const code = m_GeometryManager->ReadProjectorCalibrationFromDisk())
  {
    return code;
  }
  if (!m_ForceReCalculateSpatialConnectivity &&
      m_ConnectivityManager->ReadConnectivity() == KVX_SUCCESS)
  {
    SpatialConnectivity const *c = m_ConnectivityManager->GetCurrentConnectivity();
    CameraGroup const *cameras = GetCameraGroup();
    if (c && cameras && c->GetNumProjector() == m_GeometryManager->GetNumDisplay() &&
        c->GetNumCamera() == static_cast<int>(cameras->GetNumCameras()))
    {
      return KVX_SUCCESS;
    }
  }
  return FormConnectivityFromGeometry();
}

int ProjectorCalibrationTaskSequence::WriteProjectorCalibrationToDisk()
{
  if (int const code = m_GeometryManager->WriteProjectorCalibrationToDisk())
  {
    return code;
  }
  return m_ConnectivityManager->WriteConnectivity();
}

int ProjectorCalibrationTaskSequence::FormConnectivityFromGeometry()
{
  return m_ConnectivityManager->FormFromGeometry(m_GeometryManager);
}

int ProjectorCalibrationTaskSequence::ServicePreparations()
{
  return m_TroubleShootingManager->ServicePreparations();
}

// Blanking of warp-engine outputs -----------------------------------------------------

bool ProjectorCalibrationTaskSequence::DrivesOneWarpEnginePerDisplay()
{
  Display *display = GetDisplay();
  return display && m_WarpEngineManager->GetNumWarpEngines() == display->GetNumMonitorUsed();
}

bool ProjectorCalibrationTaskSequence::DoesCalibrationRequirePrep()
{
  return RepeatedDisplay::IsUsingRepeatedDisplay() && DrivesOneWarpEnginePerDisplay();
}

int ProjectorCalibrationTaskSequence::PrepForOneProjectorCalibration()
{
  Display *display = GetDisplay();
  int const used = display ? display->GetNumMonitorUsed() : 0;
  if (DoesCalibrationRequirePrep())
  {
    for (int i = 0; i < used; ++i)
    {
      int const code = i == m_PrepDisplayCounter ? m_WarpEngineManager->UnBlankOutputOfWarpEngine(i)
                                                 : m_WarpEngineManager->BlankOutputOfWarpEngine(i);
      if (code)
      {
        return code;
      }
    }
  }
  ++m_PrepDisplayCounter;
  if (m_PrepDisplayCounter >= used)
  {
    m_PrepDisplayCounter = 0;
  }
  return KVX_SUCCESS;
}

int ProjectorCalibrationTaskSequence::DoneWithPrepForCalibration()
{
  m_PrepDisplayCounter = 0;
  if (!DoesCalibrationRequirePrep())
  {
    return KVX_SUCCESS;
  }
  int first = KVX_SUCCESS;
  int const used = GetDisplay()->GetNumMonitorUsed();
  for (int i = 0; i < used; ++i)
  {
    int const code = m_WarpEngineManager->UnBlankOutputOfWarpEngine(i);
    if (code && first == KVX_SUCCESS)
    {
      first = code;
    }
  }
  return first;
}

int ProjectorCalibrationTaskSequence::CleanUpTaskSequenceFromError()
{
  if (!DrivesOneWarpEnginePerDisplay())
  {
    return KVX_SUCCESS;
  }
  if (RepeatedDisplay::IsUsingRepeatedDisplay())
  {
    int const used = GetDisplay()->GetNumMonitorUsed();
    for (int i = 0; i < used; ++i)
    {
      m_WarpEngineManager->UnBlankOutputOfWarpEngine(i);
    }
  }
  m_WarpEngineManager->DisableWarpingBoxes();
  return KVX_SUCCESS;
}

// Error callback and reset -------------------------------------------------------------

void ProjectorCalibrationTaskSequence::DisplayErrorMessage(int const &code)
{
  Display *display = GetDisplay();
  if (!display)
  {
    if (code != KVX_SUCCESS)
    {
      ErrorHelper::GetErrorMessage(code);
    }
    return;
  }
  int const used = display->GetNumMonitorUsed();
  int const monitor = used > 0 ? GetSuggestedProjectorNumForErrorMessage() % used : 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  display->GetGlobalMonitorCoordinates(monitor, left, top, right, bottom);
  int const x = (left + right) / 2;
  int const y = (top + bottom) / 2;
  if (code == KVX_SUCCESS)
  {
    display->DisplayMessage("", x, y);
    return;
  }
  // Looking the text up writes it to the log as an error line.
  char const *text = ErrorHelper::GetErrorMessage(code);
  display->DisplayMessage(text, x, y);
}

void ProjectorCalibrationTaskSequence::DisplayErrorMessage(void *sequence, int const &code)
{
  static_cast<ProjectorCalibrationTaskSequence *>(sequence)->DisplayErrorMessage(code);
}

void ProjectorCalibrationTaskSequence::Reset()
{
  Superclass::Reset();
  m_TaskNames.clear();
  m_GeometryManager->Reset();
  m_CameraToScreen->Reset();
  m_ScreenToTexture->ResetOutputs();
  m_NumDisplay = -1;
  ReleaseCountedObject(m_MapFormer);
  if (CreateWarpingRepresentation *writer = GetMainRepresentationCreator())
  {
    writer->ResetInputs();
  }
  m_ScreenRegion->Reset();
  m_ConnectivityGraph->Reset();
  m_ColorBalanceManager->Reset();
  ReleaseCountedObject(m_IntensityMeasurer);
  ReleaseCountedObject(m_EdgeBlendCorrector);
  DeleteCalibrationLockFile();
}

void ProjectorCalibrationTaskSequence::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "CameraManager: ", m_CameraManager);
  PrintObjectField(os, indent, "MapFormer: ", m_MapFormer);
  PrintObjectField(os, indent, "ShowAllProjectors: ", m_ShowImage);
  os << indent << "NumDisplay: " << m_NumDisplay << "\n";
  os << indent << "BalanceColor: " << m_BalanceColor << "\n";
  os << indent << "MeasureIntensityVariations: " << m_MeasureIntensityVariations << "\n";
  os << indent << "CorrectIntensities: " << m_CorrectIntensities << "\n";
  os << indent << "MeasureRadialDisortion: " << m_MeasureRadialDistortion << "\n";
  PrintObjectField(os, indent, "DisplayManager: ", m_DisplayManager);
}
} // namespace kvx
