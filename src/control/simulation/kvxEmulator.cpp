#include "kvxEmulator.h"

#include "kvxBlackPicture.h"
#include "kvxClassInitializer.h"
#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kvx
{
Emulator::Emulator() : m_GeometryCalibrationManager(GeometryCalibrationManager::New()) {}

Emulator::~Emulator()
{
  ReleaseCountedObject(m_OriginalCameraImages);
  ReleaseCountedObject(m_GeometryCalibrationManager);
}

Emulator::Picture *Emulator::GetOriginalCameraImage(int const &i) const
{
  if (!m_OriginalCameraImages || i < 0 ||
      static_cast<unsigned>(i) >= m_OriginalCameraImages->GetNumElements())
  {
    return nullptr;
  }
  return m_OriginalCameraImages->GetElement(static_cast<unsigned>(i));
}

void Emulator::InitializeSimulator()
{
  int const numCameras = GetNumCameras();
  ReleaseCountedObject(m_OriginalCameraImages);
  m_OriginalCameraImages = DataArrayOfObjects<Picture>::New();
  if (!m_OriginalCameraImages || !m_GeometryCalibrationManager)
  {
    m_InitializationError = KVX_FAILED_TO_ALLOCATE_MEMORY;
    return;
  }
  m_OriginalCameraImages->SetNumElements(static_cast<unsigned>(numCameras));
  if (int const err = m_OriginalCameraImages->Allocate())
  {
    m_InitializationError = err;
    return;
  }

  // The count first: the manager makes one calibration per display.
  m_GeometryCalibrationManager->ClassInitialize();
  m_GeometryCalibrationManager->SetNumDisplay(
      m_SimulatorDisplay ? m_SimulatorDisplay->GetNumMonitorUsed() : 0);
  m_GeometryCalibrationManager->Initialize(m_CameraGroup, m_SimulatorDisplay);

  m_InitializationError = m_GeometryCalibrationManager->ReadProjectorCalibrationFromDisk();
  if (m_InitializationError)
  {
    kvxErrorMacro(<< "failed to read calibration data");
    return;
  }
  m_InitializationError = SetupOriginalCameraImages();
  if (m_InitializationError)
  {
    kvxErrorMacro(<< "failed to get original camera images");
    return;
  }
  for (int i = 0; i < numCameras; ++i)
  {
    SimulatorOpticalObject *camera = GetCameraObject(i);
    Picture const *original = GetOriginalCameraImage(i);
    if (camera && original)
    {
      camera->m_Width = original->GetWidth();
      camera->m_Height = original->GetHeight();
    }
  }
}

int Emulator::SetupOriginalCameraImages()
{
  int const numCameras = GetNumCameras();
  std::vector<std::string> files;
  ClassInitializer::Get("EmulatorCameraImages", files);
  if (!files.empty() && static_cast<int>(files.size()) != numCameras)
  {
    kvxErrorMacro(<< "Wrong number of original camera images! Found " << files.size()
                  << " expected " << numCameras);
    return KVX_EMULATOR_WRONG_NUMBER_OF_ORIGINAL_CAMERA_IMAGES;
  }
  for (size_t i = 0; i < files.size(); ++i)
  {
    auto reader = MakeNew<WindowsReadImageFile>();
    if (!reader)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    reader->SetFileName(files[i]);
    int const err = reader->Update();
    if (err || !reader->GetOutput())
    {
      kvxErrorMacro(<< "Cannot read " << files[i]);
      return err ? err : KVX_FAILURE;
    }
    m_OriginalCameraImages->SetElement(static_cast<unsigned>(i), reader->GetOutput());
  }

  int const numCalibrations = m_GeometryCalibrationManager->GetNumCalibration();
  ProjectorCalibrationBase **calibrations =
      m_GeometryCalibrationManager->GetAllGeometryCalibration();
  for (int i = static_cast<int>(files.size()); i < numCameras; ++i)
  {
    int width = -1;
    int height = -1;
    for (int p = 0; calibrations && p < numCalibrations; ++p)
    {
      RunLengthEncodedImage<unsigned char> const *bright =
          calibrations[p] ? calibrations[p]->GetBrightImage(i) : nullptr;
      if (bright)
      {
        width = static_cast<int>(bright->GetWidth());
        height = static_cast<int>(bright->GetHeight());
      }
    }
    if (width < 0)
    {
      kvxErrorMacro(<< "Camera Not Used?");
      width = 40;
      height = 40;
    }
    auto black = simulation::NewBlackPicture(width, height);
    if (!black)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    m_OriginalCameraImages->SetElement(static_cast<unsigned>(i), black.Get());
  }
  return KVX_SUCCESS;
}

int Emulator::CreateCameraImages()
{
  if (m_InitializationError)
  {
    return m_InitializationError;
  }
  auto emulation = MakeNew<EmulateCameraProjectorSystemFromData>();
  if (!emulation)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  emulation->SetAllProjectorCalibration(m_GeometryCalibrationManager->GetNumCalibration(),
                                        m_GeometryCalibrationManager->GetAllGeometryCalibration());
  int const numCameras = GetNumCameras();
  for (int i = 0; i < numCameras; ++i)
  {
    emulation->SetOriginalCameraSpaceImage(i, GetOriginalCameraImage(i));
  }
  int const numProjectors = m_SimulatorDisplay ? m_SimulatorDisplay->GetNumComponentDisplays() : 0;
  for (int j = 0; j < numProjectors; ++j)
  {
    SimulatorComponentDisplay *component = m_SimulatorDisplay->GetComponentDisplay(j);
    emulation->SetProjectorInputImage(j, component && component->GetOpticalObject()
                                             ? component->GetOpticalObject()->m_Picture
                                             : nullptr);
  }
  emulation->Update();
  for (int i = 0; i < numCameras; ++i)
  {
    SimulatorOpticalObject *camera = GetCameraObject(i);
    if (!camera)
    {
      continue;
    }
    Picture *output = emulation->GetOutputCameraImage(i);
    if (!output && !camera->m_Picture)
    {
      camera->m_PictureChanged = false;
      continue;
    }
    camera->m_PictureChanged = true;
    camera->SetPicture(output);
    if (output && camera->m_Width < 0)
    {
      camera->m_Width = output->GetWidth();
    }
    if (output && camera->m_Height < 0)
    {
      camera->m_Height = output->GetHeight();
    }
  }
  return KVX_SUCCESS;
}

void Emulator::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "OriginalCameraImages", m_OriginalCameraImages);
  PrintObjectField(os, indent, "GeometryCalibrationManager", m_GeometryCalibrationManager);
  os << indent << "InitializationError: " << m_InitializationError << "\n";
}
} // namespace kvx
