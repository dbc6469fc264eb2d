#include "kvxShowImageHelperBigMesh.h"

#include "kvxEmulateCameraProjectorSystemFromData.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

namespace kvx
{
int ShowImageHelperBigMesh::ShowWholeImage(Picture *picture)
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  if (m_Display)
  {
    m_Display->GetFullWindowSize(left, top, right, bottom);
  }
  int const width = right - left;
  int const height = bottom - top;
  Picture *output = nullptr;
  if (int const err = Warp(picture, left, top, width, height, output))
  {
    return err;
  }
  auto held = SmartPointer<Picture>::Take(output);
  if (m_WireFrameMode)
  {
    DrawWireFrame(output);
  }
  // The rectangle is the output's own, wherever the monitors start.
  unsigned const x0 = static_cast<unsigned>(left);
  unsigned const y0 = static_cast<unsigned>(top);
  unsigned const x1 = static_cast<unsigned>(left + width);
  unsigned const y1 = static_cast<unsigned>(top + height);
  int err = KVX_SUCCESS;
  if (m_Display)
  {
    err = m_Display->PushBytes(x0, y0, x1, y1, output->GetDataPointer());
  }
  if (m_EmulateResults)
  {
    EmulateCameraProjectorSystemFromData::EmulateResultsPushBytes(x0, y0, x1, y1,
                                                                  output->GetDataPointer());
  }
  return err;
}
} // namespace kvx
