#include "kvxCreateRawData.h"

#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxIOBase.h"

#include <cstdio>
#include <fstream>
#include <memory>

namespace kvx
{
namespace
{
char const *KindOfState(int state)
{
  switch (state)
  {
  case 2:
    return "CameraIdealizedRAW";
  case 4:
    return "KeystoneCorrectionRAW";
  case 5:
    return "CylindricalCorrectionRAW";
  default:
    // 0 and 1, and the states no run writes.
    return "RAW";
  }
}
} // namespace

void CreateRawData::GetFileName(int const &n,
                                ProjectorCalibrationData::CameraCorrespondencesState const &state,
                                char *name)
{
  std::snprintf(name, NameSize, "%sWarpingData%s%d",
                DirectoryInitializer::GetCalibrationDirectoryName(),
                KindOfState(static_cast<int>(state)), n);
}

int CreateRawData::Write(char const *name, Rectangle const &cameraRec,
                         ProjectorCalibrationData const &data)
{
  std::ofstream *raw = nullptr;
  if (int const err = IOBase::OpenFileForWriting(raw, name))
  {
    return err;
  }
  std::unique_ptr<std::ofstream> stream(raw);
  *stream << cameraRec.GetMinX() << " " << cameraRec.GetMinY() << " " << cameraRec.GetMaxX() << " "
          << cameraRec.GetMaxY() << "\n";
  *stream << "# The above was the Camera Rec\n";
  data.Write(stream.get());
  return KVX_SUCCESS;
}

int CreateRawData::Read(char const *name, Rectangle &cameraRec, ProjectorCalibrationData &data)
{
  std::ifstream *raw = nullptr;
  if (int const err = IOBase::OpenFileForReading(raw, name))
  {
    return err;
  }
  std::unique_ptr<std::ifstream> stream(raw);
  float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  *stream >> v[0] >> v[1] >> v[2] >> v[3];
  cameraRec = Rectangle(v[0], v[1], v[2], v[3]);
  return data.Read(stream.get());
}

int CreateRawData::Update()
{
  for (int i = 0; i < m_AllocatedCount; ++i)
  {
    ProjectorCalibrationData const *data = m_ProjectorCalibrationData[i];
    if (!data)
    {
      continue;
    }
    char name[2048];
    GetFileName(i, data->GetCorrespondenceState(), name);
    Write(name, m_CameraRec, *data);
  }
  return KVX_SUCCESS;
}

void CreateRawData::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
