#include "kvxProjectorCalibrationMultiColor.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxErrorCode.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

namespace kvx
{
ProjectorCalibrationMultiColor::ProjectorCalibrationMultiColor()
{
  for (auto &channel : m_ChannelCalibration)
  {
    channel = ProjectorCalibrationBase::New();
  }
}

ProjectorCalibrationMultiColor::~ProjectorCalibrationMultiColor()
{
  for (auto &channel : m_ChannelCalibration)
  {
    ReleaseCountedObject(channel);
  }
  ReleaseCountedObject(m_BrightImageToKeep);
}

int ProjectorCalibrationMultiColor::ResetForNextColor(void *object)
{
  return static_cast<ProjectorCalibrationMultiColor *>(object)->ResetForNextColor();
}

void ProjectorCalibrationMultiColor::ClassInitialize()
{
  ProjectorCalibrationManyGrids::ClassInitialize();
  m_ColorChannelToShow = 0;
  m_BrightColorChannelToShow = 0;
}

ProjectorCalibrationBase *
ProjectorCalibrationMultiColor::GetColorChannelCalibrationData(int const &channel) const
{
  return (channel >= 0 && channel < NumChannelsToCalibrate) ? m_ChannelCalibration[channel]
                                                            : nullptr;
}

void ProjectorCalibrationMultiColor::SetBrightImageToKeep(
    RunLengthEncodedImage<unsigned char> *image)
{
  SetCountedObject(m_BrightImageToKeep, image);
}

int ProjectorCalibrationMultiColor::ResetForNextColor()
{
  int const c = m_ColorChannelToShow;
  if (c == m_ColorChannelForBrightImageToKeep)
  {
    SetBrightImageToKeep(GetBrightImage(0));
  }
  ProjectorCalibrationBase *target =
      m_ChannelCalibration[c == -1 ? 2 : std::min(std::max(c, 0), 2)];
  target->ShallowCopyProjectorCalibrationData(this);
  target->SetCameraDeterminedInfo(GetCameraDeterminedInfo());
  if (RectilinearGrid const *grid = GetProjectorInputSpaceGrid())
  {
    auto copy = MakeNew<RectilinearGrid>();
    copy->Copy(*grid);
    target->SetProjectorInputSpaceGrid(copy.Get());
  }
  Reset();
  if (c == 2)
  {
    m_ColorChannelToShow = -1;
    m_BrightColorChannelToShow = -1;
  }
  else
  {
    ++m_ColorChannelToShow;
    ++m_BrightColorChannelToShow;
  }
  return KVX_SUCCESS;
}

void ProjectorCalibrationMultiColor::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumChannelsToCalibrate: " << NumChannelsToCalibrate << "\n";
  os << indent << "IndividualColorCalibration" << (m_ChannelCalibration[0] ? " Not Null" : " NULL")
     << "\n";
  for (int i = 0; i < NumChannelsToCalibrate; ++i)
  {
    os << indent << i << indent << "ArrayName[" << i
       << "]: " << (m_ChannelCalibration[i] ? " Not Null" : " NULL") << "\n";
    if (m_ChannelCalibration[i])
    {
      m_ChannelCalibration[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
  os << indent << "ColorChannelForBrightImageToKeep: " << m_ColorChannelForBrightImageToKeep
     << "\n";
  PrintObjectField(os, indent, "BrightImageToKeep", m_BrightImageToKeep);
}
} // namespace kvx
