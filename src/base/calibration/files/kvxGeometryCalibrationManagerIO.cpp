// The calibration files of kvx::GeometryCalibrationManager: saving a
// measured calibration and reading it back instead of measuring.
#include "kvxGeometryCalibrationManager.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxCountedValues.h"
#include "kvxCreateRawData.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"
#include "kvxImageWriter.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxReadRunLengthEncodedImage.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace kvx
{
namespace
{
char const UnmodifiedName[] = "Unmodified measured correspondences";
char const GridName[] = "InputSpaceGrid";
// Bright pictures are read back as this value wherever they are not black.
unsigned char const BrightFillValue = 200;

bool FileExists(std::string const &name)
{
  std::error_code ignored;
  return std::filesystem::is_regular_file(name, ignored);
}

std::string CalibrationFileName(int const &n)
{
  char name[CreateRawData::NameSize];
  CreateRawData::GetFileName(n, ProjectorCalibrationData::CameraCorrected, name);
  return name;
}

std::string BrightFileName(int const &display, int const &camera)
{
  char name[GeometryCalibrationManager::BrightFileNameSize];
  GeometryCalibrationManager::GetBrightFileName(display, name, camera);
  return name;
}

int NumCameras(ProjectorCalibrationBase const *p)
{
  return p && p->GetCameraGroup() ? int(p->GetCameraGroup()->GetNumCameras()) : 0;
}

// Whether the calibration data holds correspondences of the camera.
bool SawProjector(ProjectorCalibrationData const *data, int const &camera)
{
  return data && camera >= 0 && unsigned(camera) < data->GetNumCameraSpaceCorrespondences() &&
         data->AreCameraCorrespondencesSetForCamera(camera);
}

// A fresh per-camera info array of n default records.
int GiveNewInfoArray(ProjectorCalibrationBase *p, int const &n)
{
  auto info = MakeNew<DataArray<CameraCollectedInfo>>();
  if (!info)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  info->SetNumElements(unsigned(n > 0 ? n : 0));
  if (int const err = info->Allocate())
  {
    return err;
  }
  p->SetCameraDeterminedInfo(info.Get());
  return KVX_SUCCESS;
}
} // namespace

void GeometryCalibrationManager::GetBrightFileName(int const &display, char *buffer,
                                                   int const &camera)
{
  char const *dir = DirectoryInitializer::GetCalibrationDirectoryName();
  // Camera 0 keeps the name of the single-camera systems.
  if (camera == 0)
  {
    std::snprintf(buffer, BrightFileNameSize, "%s%s%d.tif", dir, "Bright", display);
  }
  else
  {
    std::snprintf(buffer, BrightFileNameSize, "%s%s%d-%d.tif", dir, "Bright", display, camera);
  }
}

int GeometryCalibrationManager::WriteProjectorCalibrationToDisk(void *manager)
{
  if (!manager)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return static_cast<GeometryCalibrationManager *>(manager)->WriteProjectorCalibrationToDisk();
}

int GeometryCalibrationManager::ReadProjectorCalibrationFromDisk(void *manager)
{
  if (!manager)
  {
    return KVX_INVALID_PARAMETERS;
  }
  return static_cast<GeometryCalibrationManager *>(manager)->ReadProjectorCalibrationFromDisk();
}

int GeometryCalibrationManager::WriteProjectorCalibrationToDisk()
{
  if (m_SelectCamerasFromFile)
  {
    WriteCameraUseArray();
  }
  int const channels = m_PerColorGeometry ? 3 : 1;
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    ProjectorCalibrationBase *display = m_Calibrations[i];
    for (int c = 0; c < channels; ++c)
    {
      ProjectorCalibrationBase *object =
          m_PerColorGeometry ? GetGeometryCalibration(i, c) : display;
      std::string const name = CalibrationFileName(i * channels + c);
      if (!object)
      {
        kvxErrorMacro(<< "No calibration object to write to " << name);
        return KVX_INVALID_PARAMETERS;
      }
      std::ofstream *out = nullptr;
      if (int const err = IOBase::OpenFileForWriting(out, name))
      {
        return err;
      }
      int err = object->Write(out);
      if (!err)
      {
        err = WriteUnProcessedData(out, object, false);
      }
      if (err)
      {
        // A failed write leaves the file as it was.
        out->setstate(std::ios::failbit);
        IOBase::FinishReplacingStream(out);
        return err;
      }
      if (!IOBase::FinishReplacingStream(out))
      {
        kvxErrorMacro(<< "Unable to finish writing " << name);
        return KVX_UNABLE_TO_WRITE_TO_STREAM;
      }
    }

    auto *multi = dynamic_cast<ProjectorCalibrationMultiColor *>(display);
    int const cameras = NumCameras(display);
    for (int j = 0; j < cameras; ++j)
    {
      RunLengthEncodedImage<unsigned char> *bright =
          m_PerColorGeometry ? (multi ? multi->GetBrightImageToKeep() : nullptr)
                             : display->GetBrightImage(j);
      if (!bright)
      {
        continue;
      }
      // A calibration whose bright pictures are missing cannot be read back:
      // the write must not count as done.
      std::string const name = BrightFileName(i, j);
      if (int const err = ImageWriter::Write(name.c_str(), bright))
      {
        kvxErrorMacro(<< "Unable to write the bright picture " << name << ": " << err);
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::WriteUnProcessedData(std::ofstream *stream,
                                                     ProjectorCalibrationBase *object,
                                                     bool const &binary)
{
  if (!stream || !object)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int const raw = binary ? 1 : 0;
  RectilinearGrid const *grid = object->GetProjectorInputSpaceGrid();
  auto none = MakeNew<RectilinearGrid>();
  if (int const err = IOBase::WriteRectilinearGrid(stream, GridName, grid ? *grid : *none, raw))
  {
    return err;
  }
  *stream << "\n";
  DataArray<CameraCollectedInfo> const *info = object->GetCameraDeterminedInfo();
  for (unsigned j = 0; info && j < info->GetNumElements(); ++j)
  {
    DataArray<Vector2> const *points = (*info)[j].GetGridMeasurements();
    if (!points)
    {
      continue;
    }
    unsigned const n = points->GetNumElements();
    *stream << UnmodifiedName << " : " << n << "\n" << n << "\n";
    WriteValues(stream, points->GetDataPointer(), n, raw);
    *stream << "\n";
  }
  if (!*stream)
  {
    kvxErrorMacro(<< "Unable to write the measurements of projector " << object->GetProjectorNum());
    return KVX_UNABLE_TO_WRITE_TO_STREAM;
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::ReadProjectorCalibrationFromDisk()
{
  if (!m_Calibrations)
  {
    kvxErrorMacro(<< "No calibration objects to read into");
    return KVX_INVALID_PARAMETERS;
  }
  int const channels = m_PerColorGeometry ? 3 : 1;
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    ProjectorCalibrationBase *display = m_Calibrations[i];
    // The per-channel objects hold no camera group of their own.
    int const cameras = NumCameras(display);
    for (int c = 0; c < channels; ++c)
    {
      ProjectorCalibrationBase *object =
          m_PerColorGeometry ? GetGeometryCalibration(i, c) : display;
      std::string const name = CalibrationFileName(i * channels + c);
      if (!object)
      {
        kvxErrorMacro(<< "No calibration object to read " << name << " into");
        return KVX_INVALID_PARAMETERS;
      }
      std::ifstream *raw = nullptr;
      if (int const err = IOBase::OpenFileForReading(raw, name))
      {
        return err;
      }
      std::unique_ptr<std::ifstream> in(raw);
      if (int const err = object->Read(in.get()))
      {
        kvxErrorMacro(<< "Unable to read the calibration data of " << name);
        return err;
      }
      if (int const err = GiveNewInfoArray(object, cameras))
      {
        return err;
      }
      if (int const err = ReadUnProcessedData(in.get(), object, false))
      {
        kvxErrorMacro(<< "Unable to read the measurements of " << name);
        return err;
      }
    }
    if (m_PerColorGeometry && display && !display->GetCameraDeterminedInfo())
    {
      if (int const err = GiveNewInfoArray(display, cameras))
      {
        return err;
      }
    }
    if (int const err = ReadBrightImage(i))
    {
      return err;
    }
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::ReadUnProcessedData(std::ifstream *stream,
                                                    ProjectorCalibrationBase *object,
                                                    bool const &binary)
{
  if (!stream || !object)
  {
    return KVX_INVALID_PARAMETERS;
  }
  int const raw = binary ? 1 : 0;
  auto grid = MakeNew<RectilinearGrid>();
  if (int const err = IOBase::ReadRectilinearGrid(stream, GridName, raw, *grid))
  {
    return err;
  }
  if (RectilinearGrid *held = object->GetProjectorInputSpaceGrid())
  {
    held->Copy(*grid);
  }
  else
  {
    object->SetProjectorInputSpaceGrid(grid.Get());
  }
  DataArray<CameraCollectedInfo> *info = object->GetCameraDeterminedInfo();
  if (!info)
  {
    kvxErrorMacro(<< "Projector " << object->GetProjectorNum() << " has no camera records");
    return KVX_INVALID_PARAMETERS;
  }
  for (unsigned j = 0; j < info->GetNumElements(); ++j)
  {
    if (!SawProjector(object, int(j)))
    {
      continue;
    }
    std::string line;
    if (IOBase::ReadLineIgnoreIrrelevantLines(stream, line) != KVX_SUCCESS)
    {
      kvxErrorMacro(<< "End of input while looking for " << UnmodifiedName);
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    if (line.find(UnmodifiedName) == std::string::npos)
    {
      kvxErrorMacro(<< "Expected " << UnmodifiedName << " but read: " << line);
      return KVX_FILE_NOT_FORMATTED_PROPERLY;
    }
    auto points = MakeNew<DataArray<Vector2>>();
    if (!points)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    if (int const err = ReadCountedValues(stream, raw, points.Get()))
    {
      return err;
    }
    (*info)[j].SetGridMeasurements(points.Get());
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::ReadBrightImage(int const &display)
{
  ProjectorCalibrationBase *object = GetGeometryCalibration(display);
  if (!object)
  {
    return KVX_INVALID_PARAMETERS;
  }
  auto *multi =
      m_PerColorGeometry ? dynamic_cast<ProjectorCalibrationMultiColor *>(object) : nullptr;
  // With per-colour geometry the records were read into the channel
  // objects; the kept bright image is the one of channel 1.
  ProjectorCalibrationBase const *decider =
      multi ? multi->GetColorChannelCalibrationData(multi->GetColorChannelForBrightImageToKeep())
            : object;
  DataArray<CameraCollectedInfo> *info = object->GetCameraDeterminedInfo();
  int const cameras = NumCameras(object);
  for (int j = 0; j < cameras; ++j)
  {
    if (!SawProjector(decider, j))
    {
      continue;
    }
    auto reader = MakeNew<ReadRunLengthEncodedImage>();
    if (!reader)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    std::string const name = BrightFileName(display, j);
    reader->SetFileName(name);
    reader->SetFillValue(BrightFillValue);
    if (int const err = reader->Update())
    {
      kvxErrorMacro(<< "Unable to read the bright picture " << name);
      return err;
    }
    if (multi)
    {
      multi->SetBrightImageToKeep(reader->GetOutput());
    }
    else if (info && unsigned(j) < info->GetNumElements())
    {
      (*info)[j].SetCompressedBrightImage(reader->GetOutput());
    }
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::CanProjectorCalibrationBeRead(CameraGroup *cameras)
{
  int const channels = m_PerColorGeometry ? 3 : 1;
  int const numCamera = cameras ? int(cameras->GetNumCameras()) : 0;
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    for (int c = 0; c < channels; ++c)
    {
      if (!FileExists(CalibrationFileName(i * channels + c)))
      {
        return KVX_FAILURE;
      }
    }
    bool bright = false;
    for (int j = 0; j < numCamera && !bright; ++j)
    {
      bright = FileExists(BrightFileName(i, j));
    }
    if (!bright)
    {
      return KVX_FAILURE;
    }
  }
  return KVX_SUCCESS;
}

int GeometryCalibrationManager::WriteCameraUseArray()
{
  ProjectorCalibrationBase const *first = GetGeometryCalibration(0);
  int const numCamera = first ? int(first->GetNumCameraSpaceCorrespondences()) : 0;
  // One camera serves every projector; without cameras there is nothing to say.
  if (numCamera <= 1)
  {
    return KVX_SUCCESS;
  }
  std::string const name =
      std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
  // A file there may have been edited by hand: it is never replaced.
  if (FileExists(name))
  {
    return KVX_SUCCESS;
  }
  int const count = m_NumCalibration * numCamera;
  std::unique_ptr<bool[]> flags(new (std::nothrow) bool[size_t(count > 0 ? count : 1)]);
  if (!flags)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    for (int j = 0; j < numCamera; ++j)
    {
      flags[size_t(i * numCamera + j)] =
          m_Calibrations[i] && m_Calibrations[i]->GetBrightImage(j) != nullptr;
    }
  }
  return OutputNumbers::OutputBoolFile(name.c_str(), flags.get(), count);
}

int GeometryCalibrationManager::ReadCameraUseArray(int const &numCamera)
{
  kvxMessageMacro(<< "Reading: " << numCamera << " " << m_NumDisplay);
  std::string const name =
      std::string(DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
  bool *raw = nullptr;
  int count = 0;
  if (int const err = OutputNumbers::InputBoolFile(name.c_str(), &raw, count))
  {
    delete[] raw;
    return err;
  }
  std::unique_ptr<bool[]> values(raw);
  kvxMessageMacro(<< "Read " << count);
  if (m_NumDisplay <= 0 || count % m_NumDisplay != 0 || count / m_NumDisplay != numCamera)
  {
    return KVX_FAILURE;
  }
  auto flags = MakeNew<DataArray<bool>>();
  flags->SetNumElements(static_cast<unsigned>(count));
  if (int const err = flags->Allocate())
  {
    return err;
  }
  std::copy_n(values.get(), count, flags->GetDataPointer());
  SetCameraUseArray(flags.Get());
  kvxMessageMacro(<< "Success");
  return KVX_SUCCESS;
}
} // namespace kvx
