#include "kvxShowImageHelper.h"

#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxErrorCode.h"

namespace kvx
{
ShowImageHelper::~ShowImageHelper()
{
  ReleaseCountedObject(m_Display);
}

int ShowImageHelper::BeginShow()
{
  if (m_EmulateResults)
  {
    EmulateCameraProjectorSystemFromData::EmulateResultsBeginIfAppropriate(m_EmulateResults);
  }
  return KVX_SUCCESS;
}

int ShowImageHelper::EndShow()
{
  if (m_EmulateResults)
  {
    EmulateCameraProjectorSystemFromData::EmulateResultsFinalize();
  }
  return KVX_SUCCESS;
}

int ShowImageHelper::ShowWholeImage(Picture *)
{
  return KVX_NOT_IMPLEMENTED;
}

int ShowImageHelper::ShowImageOnMonitor(int const &, Picture *)
{
  return KVX_NOT_IMPLEMENTED;
}

void ShowImageHelper::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "WireFrameMode: " << m_WireFrameMode << "\n";
  os << indent << "ShowsWholeImage: " << m_ShowsWholeImage << "\n";
  os << indent << "EmulateResults: " << m_EmulateResults << "\n";
  PrintObjectField(os, indent, "Display:", m_Display);
}
} // namespace kvx
