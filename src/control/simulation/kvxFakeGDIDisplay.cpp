#include "kvxFakeGDIDisplay.h"

#include "kvxBorrowedPicture.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageWriter.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <string>

namespace kvx
{
void FakeGDIDisplay::LayOutMonitors(DisplayCoordinates *layout, unsigned int &width,
                                    unsigned int &height)
{
  int w = 1024;
  int h = 768;
  int n = 2;
  int overlapX = 0;
  int overlapY = 0;
  int perRow = 2;
  ClassInitializer::Get("FakeDisplayComponentWidth", w, 1024, 1, 5000);
  ClassInitializer::Get("FakeDisplayComponentHeight", h, 768, 1, 5000);
  ClassInitializer::Get("FakeDisplayNumComponentDisplay", n, 2, 1, 500);
  ClassInitializer::Get("DisplaySignalXOverlap", overlapX, 0, 0, 10000);
  ClassInitializer::Get("DisplaySignalYOverlap", overlapY, 0, 0, 10000);
  ClassInitializer::Get("NumMonitorPerRow", perRow, 2, 0, 10000);
  if (perRow == 0)
  {
    // The layout divides by it.
    kvxWarningMacro(<< "NumMonitorPerRow 0 counts as 1");
    perRow = 1;
  }
  int single = 0;
  ClassInitializer::Get("CreateSingleCluster", single, 0, 0, 1);

  layout->InitializeForAddingMonitors(n);
  int right = 0;
  int bottom = 0;
  if (single && n % perRow == 0)
  {
    right = perRow * w;
    bottom = (n / perRow) * h;
    int across = 0;
    int down = 0;
    layout->AddClusterMonitor(0, 0, right, bottom, across, down);
  }
  else
  {
    for (int k = 0; k < n; ++k)
    {
      int const left = (k % perRow) * w;
      int const top = (k / perRow) * h;
      int across = 0;
      int down = 0;
      layout->AddClusterMonitor(left, top, left + w, top + h, across, down);
      right = std::max(right, left + w);
      bottom = std::max(bottom, top + h);
    }
  }
  width = static_cast<unsigned int>(right);
  height = static_cast<unsigned int>(bottom);
  if (OverlapMonitorArray *array = layout->GetMonitorArray())
  {
    array->SetDisplaySignalXOverlap(overlapX);
    array->SetDisplaySignalYOverlap(overlapY);
    array->SetNumMonitorPerRow(perRow);
    array->SetNumMonitorPerColumn((n - 1) / perRow + 1);
  }
}

int FakeGDIDisplay::Initialize(WindowHandle const &window)
{
  LayOutMonitors(this, m_Width, m_Height);
  m_InputTextureWidth = static_cast<int>(m_Width);
  m_InputTextureHeight = static_cast<int>(m_Height);
  m_WindowHandle = window;
  m_Initialized = true;
  return KVX_SUCCESS;
}

int FakeGDIDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                              unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  if (x1 <= x0 || y1 <= y0 || !pixels)
  {
    kvxWarningMacro(<< "Nothing to write for the rectangle " << x0 << " " << y0 << " " << x1
                    << " " << y1);
    return KVX_SUCCESS;
  }
  auto picture = SmartPointer<BorrowedPicture>::Take(BorrowedPicture::New(
      static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), pixels));
  if (picture)
  {
    std::string const file =
        std::string(DirectoryInitializer::GetTempDirectoryName()) + "DisplayedImage.tif";
    // What is shown matters to nobody; a failed write is not an error here.
    ImageWriter::Write(file.c_str(), picture.Get());
  }
  return KVX_SUCCESS;
}
} // namespace kvx
