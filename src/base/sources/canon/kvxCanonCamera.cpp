#include "kvxCanonCamera.h"

#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxRadialLensWarp.h"
#include "kvxRawImageReader16bit.h"
#include "kvxWindowsReadImageFile.h"

#include <cstdio>
#include <filesystem>
#include <limits>

namespace kvx
{
CanonCamera::CanonCamera()
{
  // Every picture already is a file: no extra copies.
  m_SaveCameraImages = 0;
}

CanonCamera::~CanonCamera()
{
  ReleaseCountedObject(m_CanonCommunications);
}

void CanonCamera::PrintSelf(std::ostream &os, Indent indent) const
{
  os << indent << "Canon Camera\n";
}

int CanonCamera::Initialize()
{
  if (m_CanonCommunications)
  {
    return KVX_SUCCESS;
  }
  m_CanonCommunications = CanonCommunicationsEDSDK2::New();
  if (!m_CanonCommunications)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  m_CanonCommunications->SetHardwareId(m_HardwareId);
  if (m_RemoteCameraInUse)
  {
    m_Usable = false;
    return KVX_SUCCESS;
  }
  int const r = m_CanonCommunications->InitializeStateFromCamera();
  // Only an SDK side that could not start makes the camera unusable; other
  // failures are retried at the first picture.
  m_Usable = !ErrorHelper::AreErrorsTheSame(r, KVX_UNABLE_TO_INITIALIZE_CANON);
  return r;
}

int CanonCamera::SetCanonCommunications(CanonCommunicationsEDSDK2 *comms)
{
  SetCountedObject(m_CanonCommunications, comms);
  m_Usable = true;
  return KVX_SUCCESS;
}

std::string CanonCamera::FormTempImageName(int const &count) const
{
  std::string const prefix = m_HardwareId == 0 ? "" : std::to_string(m_HardwareId) + "-";
  char number[16];
  std::snprintf(number, sizeof number, "%02d", count);
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "tmp" + prefix + number + "." +
         (m_Desired16bit ? "cr2" : "jpg");
}

std::wstring CanonCamera::GetLastImageFileTaken()
{
  if (m_ImageCount < 1)
  {
    return std::wstring();
  }
  return std::filesystem::path(FormTempImageName(m_ImageCount - 1)).wstring();
}

int CanonCamera::Update()
{
  if (!m_CanonCommunications)
  {
    kvxErrorMacro(<< "The Canon camera is not initialized.");
    return KVX_UNABLE_TO_INITIALIZE_CANON;
  }
  // Refused before the camera takes a picture that could not be counted.
  if (int r = CheckImageCount())
  {
    return r;
  }
  std::string const name = FormTempImageName(m_ImageCount);
  m_CanonCommunications->SetUseRaw(m_Desired16bit != 0);
  m_CanonCommunications->SetUseLargeResolution(m_ResolutionRange > 50);
  if (int r = m_CanonCommunications->Update(name.c_str()))
  {
    return r;
  }
  if (int r = GetImageFromFile(name.c_str()))
  {
    return r;
  }
  GetFocalLengthAndRadialDistortion();
  return KVX_SUCCESS;
}

namespace
{
// Reads the picture with a reader of type TReader into the container; the
// reader's code, and the picture's size when it was read.
template <class TReader>
int ReadInto(char const *fileName, ImageContainer *container, int &width, int &height)
{
  TReader *reader = TReader::New();
  reader->SetFileName(fileName);
  int const r = reader->Update();
  if (r == KVX_SUCCESS && reader->GetOutput())
  {
    container->SetImageData(reader->GetOutput());
    width = reader->GetOutput()->GetWidth();
    height = reader->GetOutput()->GetHeight();
  }
  reader->Release();
  return r;
}
} // namespace

int CanonCamera::CheckImageCount() const
{
  if (m_ImageCount < 0 || m_ImageCount == std::numeric_limits<int>::max())
  {
    kvxErrorMacro(<< "Picture number " << m_ImageCount << " cannot be counted.");
    return KVX_INVALID_PARAMETERS;
  }
  return KVX_SUCCESS;
}

int CanonCamera::GetImageFromFile(char const *fileName)
{
  if (int r = CheckImageCount())
  {
    return r;
  }
  int r;
  int width = 0, height = 0;
  if (m_Desired16bit)
  {
    r = ReadInto<RawImageReader16bit>(fileName, m_OutputImageContainer, width, height);
  }
  else
  {
    r = ReadInto<WindowsReadImageFile>(fileName, m_OutputImageContainer, width, height);
  }
  if (r == KVX_SUCCESS)
  {
    if (m_CameraCalibration)
    {
      m_CameraCalibration->SetCameraDimensions(width, height);
    }
    ++m_ImageCount;
  }
  return r;
}

void CanonCamera::GetFocalLengthAndRadialDistortion()
{
  if (!m_CanonCommunications)
  {
    return;
  }
  if ((!m_CameraCalibration && m_RadialDistortionState < 0) ||
      m_CanonCommunications->DidFocalLengthChange())
  {
    m_RadialDistortionState = 1;
    int fromFocalLength = 0;
    ClassInitializer::Get("RadialDistortionFromFocalLength", fromFocalLength, 0, 0, 1);
    if (fromFocalLength == 1)
    {
      SetRadialLensDistortionBasedOnFocalLength();
    }
  }
  std::wstring const model = m_CanonCommunications->GetCameraName();
  m_FocalLengthInPixels = CanonCommunicationsBase::GetFocalLengthInPixels(
      model.c_str(), m_CanonCommunications->GetFocalLength());
}

int CanonCamera::SetRadialLensDistortionBasedOnFocalLength()
{
  std::string file = std::string(DirectoryInitializer::GetInformationDirectoryName()) +
                     "CameraCalibration/CanonHighRes";
  if (m_CanonCommunications->GetFocalLengthMin() == 11 &&
      m_CanonCommunications->GetFocalLengthMax() == 22)
  {
    file += "_11_22_";
  }
  file += std::to_string(m_CanonCommunications->GetFocalLength());
  return ReadCalibrationData(file.c_str());
}

// ---- exposure ------------------------------------------------------------------

int CanonCamera::IncreaseGain()
{
  return m_GainAdjustmentType == KVX_GAIN_ADJUST_SHUTTER ? DecreaseShutterSpeed()
                                                         : IncreaseAperature();
}

int CanonCamera::DecreaseGain()
{
  return m_GainAdjustmentType == KVX_GAIN_ADJUST_SHUTTER ? IncreaseShutterSpeed()
                                                         : DecreaseAperature();
}

#define kvxCanonForwardMacro(call, none)                                                           \
  return m_CanonCommunications ? m_CanonCommunications->call : (none)

int CanonCamera::GetISOSpeed()
{
  kvxCanonForwardMacro(GetISOSpeed(), -1);
}

int CanonCamera::SetISOSpeed(int iso)
{
  kvxCanonForwardMacro(SetISOSpeed(iso), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::IncreaseISOSpeed()
{
  kvxCanonForwardMacro(IncreaseISOSpeed(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::DecreaseISOSpeed()
{
  kvxCanonForwardMacro(DecreaseISOSpeed(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::SetShutterTime(float const &seconds)
{
  kvxCanonForwardMacro(SetShutterTime(seconds), KVX_UNABLE_TO_INITIALIZE_CANON);
}

float CanonCamera::GetShutterTime()
{
  kvxCanonForwardMacro(GetShutterTime(), -1.0f);
}

int CanonCamera::IncreaseShutterSpeed()
{
  kvxCanonForwardMacro(IncreaseShutterSpeed(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::DecreaseShutterSpeed()
{
  kvxCanonForwardMacro(DecreaseShutterSpeed(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::IncreaseAperature()
{
  kvxCanonForwardMacro(IncreaseAperature(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

int CanonCamera::DecreaseAperature()
{
  kvxCanonForwardMacro(DecreaseAperature(), KVX_UNABLE_TO_INITIALIZE_CANON);
}

#undef kvxCanonForwardMacro
} // namespace kvx
