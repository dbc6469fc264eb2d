#include "kvxEmulateCameraProjectorPairFromData.h"

#include "kvxCameraSpaceToAndFromInputSpace.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
EmulateCameraProjectorPairFromData::~EmulateCameraProjectorPairFromData()
{
  ReleaseCountedObject(m_ProjectorCalibrationData);
}

void EmulateCameraProjectorPairFromData::SetProjectorCalibrationData(ProjectorCalibrationData *data)
{
  SetCountedObject(m_ProjectorCalibrationData, data);
}

void EmulateCameraProjectorPairFromData::SetOutput(Picture *output)
{
  // The source's output is never null.
  if (output)
  {
    SetCountedObject(m_Output, output);
  }
}

int EmulateCameraProjectorPairFromData::Update()
{
  UpdateCameraOutput(m_ProjectorCalibrationData, m_CameraNum);
  return 0;
}

void EmulateCameraProjectorPairFromData::UpdateCameraOutput(ProjectorCalibrationData *data,
                                                            int const &camera)
{
  Picture *out = m_Output;
  if (!data || !out->GetDataPointer() || !m_Input->GetDataPointer())
  {
    return;
  }
  // Mode 2: bilinear, so a spot keeps its centre between camera pixels.
  auto warped =
      SmartPointer<Picture>::Take(CameraSpaceToAndFromInputSpace::MapInputSpaceImageToCameraSpace(
          m_Input, data, camera, 2, out->GetWidth(), out->GetHeight()));
  if (m_ZeroImageFirst)
  {
    out->Zero();
  }
  if (!warped || !warped->GetDataPointer() || warped->GetWidth() != out->GetWidth() ||
      warped->GetHeight() != out->GetHeight())
  {
    return;
  }
  unsigned char *o = out->GetDataPointer();
  unsigned char const *w = warped->GetDataPointer();
  size_t const n = size_t(out->GetWidth()) * size_t(out->GetHeight()) * 3;
  for (size_t i = 0; i < n; ++i)
  {
    o[i] = static_cast<unsigned char>(std::min(255, int(o[i]) + int(w[i])));
  }
}

void EmulateCameraProjectorPairFromData::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "CameraNum: " << m_CameraNum << "\n";
  PrintObjectField(os, indent, "ProjectorCalibrationData: ", m_ProjectorCalibrationData);
}
} // namespace kvx
