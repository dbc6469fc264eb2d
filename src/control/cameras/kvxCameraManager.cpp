#include "kvxCameraManager.h"

#include "kvxCameraGroup.h"
#include "kvxCanonCamera.h"
#include "kvxCanonCameraGroup.h"
#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxNullCamera.h"
#include "kvxScreenCaptureCamera.h"
#include "kvxSerialReader.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsCamera.h"
#include "kvxWindowsReadImageFile.h"

#include <cstdio>
#include <cstring>

namespace kvx
{
namespace
{
CameraManager::CanonGroupFactory g_CanonGroupFactory = Chooser::ChooseCameraPort;

Camera *NewNullCamera()
{
  return NullCamera::New();
}

void CopyBounded(char *destination, char const *text)
{
  std::snprintf(destination, CameraManager::MaxNameLength + 1, "%s", text ? text : "");
}
} // namespace

void CameraManager::SetCanonCameraGroupFactory(CanonGroupFactory factory)
{
  g_CanonGroupFactory = factory;
}

CameraManager::CanonGroupFactory CameraManager::GetCanonCameraGroupFactory()
{
  return g_CanonGroupFactory;
}

CameraManager::CameraManager()
{
  m_DesiredCameraName[0] = '\0';
  m_CameraCalibrationFileName[0] = '\0';
  this->UseNullHardware(NewNullCamera);
  this->ClassInitialize();
}

CameraManager::~CameraManager()
{
  ReleaseCountedObject(m_CameraGroup);
}

void CameraManager::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Desired Camera Name " << m_DesiredCameraName << "\n";
}

void CameraManager::ClassInitialize()
{
  int n = 1;
  ClassInitializer::Get("NumCamera", n, 1, 1, 1000);
  std::string name;
  ClassInitializer::Get("CameraName", name, "");
  std::string calibration;
  ClassInitializer::Get("CameraCalibrationFileName", calibration, "");
  std::string port;
  ClassInitializer::Get("CameraPortType", port, "Server");
  this->SetNumCamera(n);
  this->SetDesiredCameraName(name.c_str());
  this->SetCameraCalibrationFileName(
      (std::string(DirectoryInitializer::GetInformationDirectoryName()) + calibration).c_str());
  this->SetCanonCameraPortType(port);
}

void CameraManager::SetNumCamera(int const &n)
{
  m_NumCamera = n;
  m_NeedsToBeReinit = true;
}

void CameraManager::SetDesiredCameraName(char const *name)
{
  CopyBounded(m_DesiredCameraName, name);
  m_NeedsToBeReinit = true;
}

void CameraManager::SetCameraCalibrationFileName(char const *name)
{
  CopyBounded(m_CameraCalibrationFileName, name);
  m_NeedsToBeReinit = true;
}

void CameraManager::SetCanonCameraPortType(std::string const &type)
{
  m_CanonCameraPortType = type;
  m_NeedsToBeReinit = true;
}

void CameraManager::Init()
{
  if (!m_NeedsToBeReinit)
  {
    return;
  }
  this->CreateArray(m_NumCamera);
  CameraGroup *group = CameraGroup::New();
  SetCountedObject(m_CameraGroup, group);
  if (group)
  {
    group->Release();
    group->SetCameras(m_HardwareArray);
  }
  m_NeedsToBeReinit = false;
}

bool CameraManager::DidWeSuccessfullyConnectToAllCameras() const
{
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    if (this->IsNullHardware(this->GetIthHardwareObject(i)))
    {
      return false;
    }
  }
  return true;
}

bool CameraManager::DidWeSuccessfullyConnectToACamera(int const &i) const
{
  return i >= 0 && !this->IsNullHardware(this->GetIthHardwareObject(static_cast<unsigned>(i)));
}

Camera *CameraManager::GetNthCamera(int const &i) const
{
  return i < 0 ? this->GetNullHardware() : this->GetIthHardwareObject(static_cast<unsigned>(i));
}

int CameraManager::SetNthCamera(int const &i, Camera *camera)
{
  if (i < 0)
  {
    return KVX_ID_TOO_SMALL;
  }
  return this->SetIthHardwareObject(static_cast<unsigned>(i), camera);
}

int CameraManager::GetNumCameras() const
{
  return m_CameraGroup ? static_cast<int>(m_CameraGroup->GetNumCameras()) : 0;
}

int CameraManager::ConnectToAllCameras()
{
  this->Init();
  if (this->DidWeSuccessfullyConnectToAllCameras())
  {
    return KVX_SUCCESS;
  }
  if (std::strcmp(m_DesiredCameraName, "Simulator") == 0 ||
      std::strcmp(m_DesiredCameraName, "Canon") == 0)
  {
    return this->ConnectThroughGroup();
  }
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    if (int const err = this->ConnectToCamera(static_cast<int>(i)))
    {
      return err;
    }
  }
  this->InitializeCameraHardwareIds();
  this->ReadCameraMaskImages();
  return KVX_SUCCESS;
}

int CameraManager::ConnectThroughGroup()
{
  bool const simulator = std::strcmp(m_DesiredCameraName, "Simulator") == 0;
  ReleaseCountedObject(m_CameraGroup);
  if (simulator)
  {
    m_CameraGroup = SimulatorCameraGroup::New();
  }
  else if (g_CanonGroupFactory)
  {
    m_CameraGroup = g_CanonGroupFactory(m_CanonCameraPortType);
  }
  if (!m_CameraGroup)
  {
    kvxErrorMacro(<< "No camera group for the camera name " << m_DesiredCameraName);
    return KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA;
  }
  m_CameraGroup->SetCameras(m_HardwareArray);
  int const err = m_CameraGroup->Initialize();
  this->InitializeCameraHardwareIds();
  // Masks are read also after a failed start: the cameras that came up use them.
  this->ReadCameraMaskImages();
  return err;
}

void CameraManager::StoreNewCamera(int const &i, Camera *camera)
{
  auto held = SmartPointer<Camera>::Take(camera);
  this->SetIthHardwareObject(static_cast<unsigned>(i), held);
}

int CameraManager::ConnectToCamera(int const &i)
{
  unsigned int const place = static_cast<unsigned int>(i);
  if (!this->IsNullHardware(this->GetIthHardwareObject(place)))
  {
    return KVX_SUCCESS;
  }
  std::string const name = m_DesiredCameraName;
  if (name == "SerialReader" || name == "SerialFileReader")
  {
    SerialReader *reader = SerialReader::New();
    this->StoreNewCamera(i, reader);
    if (reader)
    {
      reader->ClassInitialize();
    }
  }
  else if (name == "ScreenCapture")
  {
    this->StoreNewCamera(i, ScreenCaptureCamera::New());
  }
  else if (name.empty() || name == "Canon")
  {
    CanonCamera *canon = CanonCamera::New();
    this->StoreNewCamera(i, canon);
    if (canon)
    {
      canon->Initialize();
      if (!canon->IsUsable())
      {
        this->ClearIthHardwareObject(i);
      }
    }
  }
  if (this->IsNullHardware(this->GetIthHardwareObject(place)))
  {
    WindowsCamera *video = WindowsCamera::New();
    this->StoreNewCamera(i, video);
    if (video)
    {
      video->SetDesiredCameraName(m_DesiredCameraName);
      if (video->TryToFindCamera())
      {
        this->ClearIthHardwareObject(i);
      }
    }
  }
  Camera *camera = this->GetIthHardwareObject(place);
  if (camera)
  {
    camera->ReadCalibrationData(m_CameraCalibrationFileName);
  }
  if (!this->IsNullHardware(camera))
  {
    return KVX_SUCCESS;
  }
  if (i == 0)
  {
    return KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA;
  }
  char text[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(text, sizeof(text),
                "Camera %d not Found. Please check to make sure the camera is plugged in. Also, "
                "check to make sure another program is not using the camera. You can verify the "
                "camera connection using the Camera Setup Wizard.",
                i + 1);
  return ErrorHelper::ErrorWithCustomMessage(KVX_COULD_NOT_CONNECT_TO_ANY_CAMERA, text);
}

void CameraManager::InitializeCameraHardwareIds()
{
  for (unsigned int i = 0; i < this->GetNumberOfPlaces(); ++i)
  {
    if (Camera *camera = this->GetIthHardwareObject(i))
    {
      camera->SetHardwareId(static_cast<int>(i));
    }
  }
}

std::string CameraManager::GetCameraMaskFileName(int const &i)
{
  std::string name = std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraMask";
  if (i > 0)
  {
    name += std::to_string(i);
  }
  return name + ".tif";
}

void CameraManager::ReadCameraMaskImages()
{
  if (!m_CameraGroup)
  {
    return;
  }
  auto reader = SmartPointer<WindowsReadImageFile>::Take(WindowsReadImageFile::New());
  if (!reader)
  {
    return;
  }
  int const count = static_cast<int>(m_CameraGroup->GetNumCameras());
  for (int i = 0; i < count; ++i)
  {
    Camera *camera = m_CameraGroup->GetCamera(i);
    reader->SetFileName(GetCameraMaskFileName(i));
    if (!camera || reader->Update() || !reader->GetOutput())
    {
      continue;
    }
    ColorImage<unsigned char> const &picture = *reader->GetOutput();
    auto mask = MakeNew<Data2D<unsigned char, 1>>();
    mask->SetWidth(picture.GetWidth());
    mask->SetHeight(picture.GetHeight());
    if (mask->Allocate())
    {
      continue;
    }
    // Black in all three channels hides that pixel of every picture.
    unsigned char const *in = picture.GetDataPointer();
    unsigned char *out = mask->GetDataPointer();
    size_t const pixels = static_cast<size_t>(picture.GetWidth()) * picture.GetHeight();
    for (size_t p = 0; p < pixels; ++p)
    {
      out[p] = (in[3 * p] | in[3 * p + 1] | in[3 * p + 2]) ? 1 : 0;
    }
    auto encoded = MakeNew<RunLengthEncodedImage<unsigned char>>();
    if (encoded->Compress(*mask) == 0)
    {
      camera->SetMask(encoded);
    }
  }
}

int CameraManager::TakeAndSetBackgroundImages()
{
  if (!m_CameraGroup)
  {
    return KVX_FAILURE;
  }
  if (int const err = m_CameraGroup->Update())
  {
    return err;
  }
  int const count = static_cast<int>(m_CameraGroup->GetNumCameras());
  for (int i = 0; i < count; ++i)
  {
    Camera *camera = m_CameraGroup->GetCamera(i);
    if (!camera)
    {
      continue;
    }
    camera->SetBackground(camera->GetOutputImageContainer());
    auto fresh = MakeNew<ImageContainer>();
    camera->SetOutputImageContainer(fresh);
  }
  return KVX_SUCCESS;
}
} // namespace kvx
