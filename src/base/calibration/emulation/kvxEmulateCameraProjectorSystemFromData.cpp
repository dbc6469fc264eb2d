#include "kvxEmulateCameraProjectorSystemFromData.h"

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxDisplay.h"
#include "kvxEmulateCameraProjectorPairFromData.h"
#include "kvxGeometryCalibrationManager.h"
#include "kvxImageWriter.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace kvx
{
namespace
{
// The one active emulator of the result recording. The displays push from
// their own thread while calibration control begins and ends the
// recording, so every use of it holds the lock.
std::mutex g_ActiveLock;
EmulateCameraProjectorSystemFromData *g_Active = nullptr;

template <class T> DataArrayOfObjects<T> *NewNullArray(unsigned n)
{
  auto *a = DataArrayOfObjects<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(n);
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  return a;
}

template <class T> T *ElementOrNull(DataArrayOfObjects<T> const *a, int const &i)
{
  return a && i >= 0 && unsigned(i) < a->GetNumElements() ? a->GetElement(unsigned(i)) : nullptr;
}

template <class T>
void StoreElement(DataArrayOfObjects<T> *a, int const &i, T *object, char const *what)
{
  if (!a || i < 0 || unsigned(i) >= a->GetNumElements())
  {
    kvxErrorMacro(<< "No " << what << " " << i << " among the " << (a ? a->GetNumElements() : 0u));
    return;
  }
  a->SetElement(unsigned(i), object);
}

// The manager's projectors when it can feed an emulator: a display and at
// least one calibration object.
bool ManagerProjectors(GeometryCalibrationManager *&manager, int &count)
{
  manager = GeometryCalibrationManager::GetManager();
  if (!manager || !manager->GetDisplay() || !manager->GetAllGeometryCalibration())
  {
    return false;
  }
  count = std::min(manager->GetNumDisplay(), manager->GetNumCalibration());
  return count > 0;
}

void PushProjector(EmulateCameraProjectorSystemFromData *e, int const &projector,
                   Data2D<unsigned char, 3> *picture)
{
  e->SetProjectorInputImage(projector, picture);
  e->Update();
  e->SetProjectorInputImage(projector, nullptr);
}

void ReleaseActive()
{
  if (g_Active)
  {
    g_Active->Release();
    g_Active = nullptr;
  }
}
} // namespace

EmulateCameraProjectorSystemFromData::~EmulateCameraProjectorSystemFromData()
{
  ReleaseArrays();
}

void EmulateCameraProjectorSystemFromData::ReleaseArrays()
{
  ReleaseCountedObject(m_ProjectorCalibrations);
  ReleaseCountedObject(m_CameraImages);
  ReleaseCountedObject(m_OutputCameraImages);
  ReleaseCountedObject(m_ProjectorImages);
}

void EmulateCameraProjectorSystemFromData::SetAllProjectorCalibration(
    int const &numProjector, ProjectorCalibrationBase **calibrations)
{
  ReleaseArrays();
  unsigned const p = calibrations && numProjector > 0 ? unsigned(numProjector) : 0u;
  ProjectorCalibrationBase const *first = p ? calibrations[0] : nullptr;
  unsigned const c = first ? first->GetNumCameraSpaceCorrespondences() : 0u;
  m_ProjectorCalibrations = NewNullArray<ProjectorCalibrationBase>(p);
  m_CameraImages = NewNullArray<Picture>(c);
  m_OutputCameraImages = NewNullArray<Picture>(c);
  m_ProjectorImages = NewNullArray<Picture>(p);
  if (!m_ProjectorCalibrations || !m_CameraImages || !m_OutputCameraImages || !m_ProjectorImages)
  {
    kvxErrorMacro(<< "Unable to hold " << p << " projectors and " << c << " cameras");
    ReleaseArrays();
    return;
  }
  for (unsigned i = 0; i < p; ++i)
  {
    m_ProjectorCalibrations->SetElement(i, calibrations[i]);
  }
}

void EmulateCameraProjectorSystemFromData::SetOriginalCameraSpaceImage(int const &camera,
                                                                       Picture *picture)
{
  StoreElement(m_CameraImages, camera, picture, "camera");
}

void EmulateCameraProjectorSystemFromData::SetProjectorInputImage(int const &projector,
                                                                  Picture *picture)
{
  StoreElement(m_ProjectorImages, projector, picture, "projector");
}

EmulateCameraProjectorSystemFromData::Picture *
EmulateCameraProjectorSystemFromData::GetOutputCameraImage(int const &camera) const
{
  return ElementOrNull(m_OutputCameraImages, camera);
}

unsigned EmulateCameraProjectorSystemFromData::GetNumCameraImage() const
{
  return m_OutputCameraImages ? m_OutputCameraImages->GetNumElements() : 0u;
}

unsigned EmulateCameraProjectorSystemFromData::GetNumProjector() const
{
  return m_ProjectorCalibrations ? m_ProjectorCalibrations->GetNumElements() : 0u;
}

void EmulateCameraProjectorSystemFromData::InitializeOutputCameraImage(int const &camera)
{
  if (!m_OutputCameraImages || camera < 0 || unsigned(camera) >= GetNumCameraImage())
  {
    return;
  }
  Picture *out = m_OutputCameraImages->GetElement(unsigned(camera));
  if (!out)
  {
    auto fresh = MakeNew<Picture>();
    m_OutputCameraImages->SetElement(unsigned(camera), fresh.Get());
    out = fresh.Get();
  }
  if (!out || out->GetDataPointer())
  {
    return;
  }
  if (Picture *background = ElementOrNull(m_CameraImages, camera))
  {
    out->DeepCopy(*background);
    return;
  }
  for (int p = int(GetNumProjector()) - 1; p >= 0; --p)
  {
    ProjectorCalibrationBase const *calibration = m_ProjectorCalibrations->GetElement(unsigned(p));
    RunLengthEncodedImage<unsigned char> const *bright =
        calibration ? calibration->GetBrightImage(camera) : nullptr;
    if (bright)
    {
      out->SetWidth(bright->GetWidth());
      out->SetHeight(bright->GetHeight());
      if (out->Allocate() == KVX_SUCCESS)
      {
        out->Zero();
      }
      return;
    }
  }
}

void EmulateCameraProjectorSystemFromData::InitializeAllOutputCameraImages()
{
  for (unsigned c = 0; c < GetNumCameraImage(); ++c)
  {
    if (!m_OutputCameraImages->GetElement(c))
    {
      InitializeOutputCameraImage(int(c));
    }
  }
}

int EmulateCameraProjectorSystemFromData::Update()
{
  InitializeAllOutputCameraImages();
  for (int p = int(GetNumProjector()) - 1; p >= 0; --p)
  {
    Picture *picture = m_ProjectorImages->GetElement(unsigned(p));
    ProjectorCalibrationBase *calibration = m_ProjectorCalibrations->GetElement(unsigned(p));
    if (!picture || !calibration)
    {
      continue;
    }
    auto pair = MakeNew<EmulateCameraProjectorPairFromData>();
    if (!pair)
    {
      continue;
    }
    pair->SetProjectorCalibrationData(calibration);
    for (unsigned c = 0; c < GetNumCameraImage(); ++c)
    {
      // Only a camera that saw the projector holds its correspondences.
      if (!calibration->GetBrightImage(int(c)))
      {
        continue;
      }
      pair->SetInput(picture);
      pair->SetOutput(m_OutputCameraImages->GetElement(c));
      pair->SetCameraNum(int(c));
      pair->SetZeroImageFirst(0);
      pair->Update();
    }
  }
  return 0;
}

void EmulateCameraProjectorSystemFromData::ClassInitializeImages(
    EmulateCameraProjectorSystemFromData *emulator, unsigned const &numCamera)
{
  if (!emulator)
  {
    return;
  }
  for (unsigned c = 0; c < numCamera; ++c)
  {
    char key[64];
    if (c == 0)
    {
      std::snprintf(key, sizeof(key), "EmulatorCameraImage");
    }
    else
    {
      std::snprintf(key, sizeof(key), "EmulatorCameraImage%u", c);
    }
    std::string file;
    ClassInitializer::Get(key, file, std::string());
    if (file.empty())
    {
      continue;
    }
    auto reader = MakeNew<WindowsReadImageFile>();
    reader->SetFileName(file);
    if (reader->Update() != KVX_SUCCESS)
    {
      kvxWarningMacro(<< "Unable to read the background picture " << file << " of camera " << c);
      continue;
    }
    emulator->SetOriginalCameraSpaceImage(int(c), reader->GetOutput());
  }
}

EmulateCameraProjectorSystemFromData::Picture *
EmulateCameraProjectorSystemFromData::GetDisplaySubImage(Display *display, int const &monitor,
                                                         unsigned const &x0, unsigned const &y0,
                                                         unsigned const &x1, unsigned const &y1,
                                                         Picture *picture)
{
  if (!display || !picture || monitor < 0 || monitor >= display->GetNumMonitorUsed())
  {
    return nullptr;
  }
  int mx0 = 0, my0 = 0, mx1 = 0, my1 = 0;
  display->GetGlobalMonitorCoordinates(monitor, mx0, my0, mx1, my1);
  // In 64 bits: desktop coordinates may be negative, the rectangle's are not.
  int64_t const ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
  if (mx0 >= ax1 || ax0 >= mx1 || my0 >= ay1 || ay0 >= my1)
  {
    return nullptr;
  }
  int const left = int(std::max<int64_t>(mx0 - ax0, 0));
  int const top = int(std::max<int64_t>(my0 - ay0, 0));
  int const right = int(std::min<int64_t>(mx1, ax1) - ax0);
  int const bottom = int(std::min<int64_t>(my1, ay1) - ay0);
  return picture->Crop(left, top, right, bottom);
}

void EmulateCameraProjectorSystemFromData::EmulateResultsBeginIfAppropriate(int const &enable)
{
  std::lock_guard<std::mutex> hold(g_ActiveLock);
  ReleaseActive();
  GeometryCalibrationManager *manager = nullptr;
  int count = 0;
  if (!enable || !ManagerProjectors(manager, count))
  {
    return;
  }
  g_Active = EmulateCameraProjectorSystemFromData::New();
  if (!g_Active)
  {
    return;
  }
  g_Active->SetAllProjectorCalibration(count, manager->GetAllGeometryCalibration());
  ClassInitializeImages(g_Active, g_Active->GetNumCameraImage());
}

void EmulateCameraProjectorSystemFromData::EmulateResultsPushBytes(int const &projector,
                                                                   Picture *picture)
{
  std::lock_guard<std::mutex> hold(g_ActiveLock);
  if (g_Active)
  {
    PushProjector(g_Active, projector, picture);
  }
}

void EmulateCameraProjectorSystemFromData::EmulateResultsPushBytes(unsigned const &x0,
                                                                   unsigned const &y0,
                                                                   unsigned const &x1,
                                                                   unsigned const &y1, void *data)
{
  std::lock_guard<std::mutex> hold(g_ActiveLock);
  GeometryCalibrationManager *manager = nullptr;
  int count = 0;
  if (!g_Active || !data || x1 <= x0 || y1 <= y0 || !ManagerProjectors(manager, count))
  {
    return;
  }
  auto desktop = MakeNew<Picture>();
  desktop->SetWidth(int(x1 - x0));
  desktop->SetHeight(int(y1 - y0));
  if (desktop->Allocate() != KVX_SUCCESS)
  {
    return;
  }
  std::memcpy(desktop->GetDataPointer(), data, size_t(x1 - x0) * size_t(y1 - y0) * 3);
  for (int m = 0; m < count; ++m)
  {
    auto part = SmartPointer<Picture>::Take(
        GetDisplaySubImage(manager->GetDisplay(), m, x0, y0, x1, y1, desktop.Get()));
    if (part)
    {
      PushProjector(g_Active, m, part.Get());
    }
  }
}

void EmulateCameraProjectorSystemFromData::EmulateResultsFinalize()
{
  std::lock_guard<std::mutex> hold(g_ActiveLock);
  if (!g_Active)
  {
    return;
  }
  for (unsigned c = 0; c < g_Active->GetNumCameraImage(); ++c)
  {
    Picture *out = g_Active->GetOutputCameraImage(int(c));
    if (!out || !out->GetDataPointer())
    {
      continue;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Emulator%u.tif", c);
    std::string const file = std::string(DirectoryInitializer::GetTempDirectoryName()) + name;
    if (int const err = ImageWriter::Write(file.c_str(), out))
    {
      kvxErrorMacro(<< "Unable to write " << file << ": " << err);
    }
  }
  ReleaseActive();
}

EmulateCameraProjectorSystemFromData *EmulateCameraProjectorSystemFromData::GetActiveEmulator()
{
  std::lock_guard<std::mutex> hold(g_ActiveLock);
  return g_Active;
}

void EmulateCameraProjectorSystemFromData::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "ProjectorCalibrationBase", m_ProjectorCalibrations);
  PrintObjectField(os, indent, "CameraImages", m_CameraImages);
  PrintObjectField(os, indent, "OutputCameraImages", m_OutputCameraImages);
  PrintObjectField(os, indent, "ProjectorImages", m_ProjectorImages);
}
} // namespace kvx
