#include "kvxDisplayManager.h"

#include "kvxClassInitializer.h"
#include "kvxData2D.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxGridOfRectangles.h"
#include "kvxSmartPointer.h"

#include <new>
#include <string>
#include <vector>

namespace kvx
{
DisplayManager::DisplayManager()
{
  char const *name = DirectoryInitializer::GetCalibrationDisplayImageFileName();
  m_ImageFileName = name ? name : "";
}

DisplayManager::~DisplayManager()
{
  delete[] m_DisplayUseArray;
  ReleaseCountedObject(m_Display);
}

void DisplayManager::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

int DisplayManager::GetTotalNumMonitorThatCouldBeUsed() const
{
  return m_Display ? m_Display->GetTotalNumMonitorThatCouldBeUsed() : 0;
}

void DisplayManager::InitializeDisplayUseArray()
{
  if (m_DisplayUseArray || !m_Display)
  {
    return;
  }
  int const n = m_Display->GetTotalNumMonitorThatCouldBeUsed();
  m_DisplayUseArray = new (std::nothrow) int[n > 0 ? n : 1];
  if (!m_DisplayUseArray)
  {
    kvxErrorMacro(<< "Could not allocate the monitor-use array of " << n);
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    m_DisplayUseArray[i] = 1;
  }
  m_DisplayUseArrayLength = n;
}

int DisplayManager::ResetDisplaysUsedInfo()
{
  if (!m_Display)
  {
    return KVX_FAILURE;
  }
  delete[] m_DisplayUseArray;
  m_DisplayUseArray = nullptr;
  m_DisplayUseArrayLength = -1;
  this->InitializeDisplayUseArray();
  m_DisplayUseChanged = 1;
  return KVX_SUCCESS;
}

int DisplayManager::SetDisplaysUsed(int const &i, int const &used)
{
  if (!m_Display)
  {
    return KVX_FAILURE;
  }
  if (i < 0)
  {
    return KVX_ID_TOO_SMALL;
  }
  if (i >= m_Display->GetTotalNumMonitorThatCouldBeUsed())
  {
    return KVX_ID_TOO_BIG;
  }
  this->InitializeDisplayUseArray();
  // The display may have gained monitors since the array was made.
  if (!m_DisplayUseArray || i >= m_DisplayUseArrayLength)
  {
    return KVX_ID_TOO_BIG;
  }
  if (m_DisplayUseArray[i] != used)
  {
    m_DisplayUseArray[i] = used;
    m_DisplayUseChanged = 1;
  }
  return KVX_SUCCESS;
}

int DisplayManager::GetDisplayUse(int const &i) const
{
  if (!m_DisplayUseArray || i < 0 || i >= m_DisplayUseArrayLength)
  {
    return -1;
  }
  return m_DisplayUseArray[i];
}

void DisplayManager::ActivateUseOfComponentDisplaySubset()
{
  if (!m_DisplayUseChanged || !m_Display || !m_DisplayUseArray)
  {
    return;
  }
  m_Display->SetDisplaysToBeUsed(m_DisplayUseArrayLength, m_DisplayUseArray);
  m_DisplayUseChanged = 0;
}

void DisplayManager::InitializeDisplayUseArrayFromClassInitializer()
{
  if (!m_Display)
  {
    kvxErrorMacro(<< "No display to apply \"DisplayUse\" to.");
    return;
  }
  int *values = nullptr;
  int count = 0;
  ClassInitializer::Get("DisplayUse", values, count);
  if (values && count == m_Display->GetTotalNumMonitorThatCouldBeUsed())
  {
    for (int i = 0; i < count; ++i)
    {
      this->SetDisplaysUsed(i, values[i]);
    }
    this->ActivateUseOfComponentDisplaySubset();
  }
  delete[] values;
}

void DisplayManager::GetNumberedMonitorCoordinates(int const &i, int &left, int &top, int &right,
                                                   int &bottom) const
{
  if (!m_Display || i < 0 || i >= m_Display->GetTotalNumMonitorThatCouldBeUsed())
  {
    left = top = right = bottom = -1;
    return;
  }
  m_Display->GetGlobalMonitorCoordinatesAnyMonitor(i, left, top, right, bottom);
}

void DisplayManager::DrawBigNumbersWithOneOffset()
{
  if (m_DisplayUseChanged || !m_Display || !m_DisplayUseArray)
  {
    return;
  }
  int k = 0;
  for (int i = 0; i < m_DisplayUseArrayLength; ++i)
  {
    if (!m_DisplayUseArray[i])
    {
      continue;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    m_Display->GetGlobalMonitorCoordinates(k, left, top, right, bottom);
    std::wstring number = std::to_wstring(i + 1);
    int const x = static_cast<int>((left + right) / 2.0 - 187);
    int const y = static_cast<int>((top + bottom) / 2.0) - 250;
    unsigned char colour[3] = {10, 255, 10};
    m_Display->DrawText(number.data(), x, y, colour, 500);
    ++k;
  }
}

void DisplayManager::FocusPatternOn(int const &k)
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  m_Display->GetGlobalMonitorCoordinates(k, left, top, right, bottom);
  int const w = right - left;
  int const h = bottom - top;
  if (w <= 0 || h <= 0)
  {
    return;
  }
  using Picture = Data2D<unsigned char, 3>;
  auto pattern = MakeNew<GridOfRectangles<Picture>>();
  if (!pattern)
  {
    return;
  }
  unsigned char const black[3] = {0, 0, 0};
  unsigned char const white[3] = {255, 255, 255};
  int const cw = w / 30;
  int const ch = h / 30;
  pattern->GetOutput()->SetWidth(w);
  pattern->GetOutput()->SetHeight(h);
  pattern->SetBackground(black);
  pattern->SetForeground(white);
  pattern->SetRectangleSizeX(cw);
  pattern->SetRectangleSizeY(ch);
  pattern->SetSpaceX(2 * cw);
  pattern->SetSpaceY(2 * ch);
  pattern->SetOffsetSizeX(0);
  pattern->SetOffsetSizeY(0);
  if (pattern->Update() != KVX_SUCCESS)
  {
    return;
  }
  m_Display->PushBytes(k, static_cast<unsigned>(left), static_cast<unsigned>(top),
                       static_cast<unsigned>(right), static_cast<unsigned>(bottom),
                       pattern->GetOutput()->GetDataPointer());
}

void DisplayManager::ShowCameraFocusPattern()
{
  if (m_DisplayUseChanged || !m_Display)
  {
    return;
  }
  for (int k = 0; k < m_Display->GetNumMonitorUsed(); ++k)
  {
    this->FocusPatternOn(k);
  }
}

void DisplayManager::ShowCameraFocusPattern(int k)
{
  if (m_DisplayUseChanged || !m_Display)
  {
    return;
  }
  m_Display->Clear();
  if (k >= 0 && k < m_Display->GetNumMonitorUsed())
  {
    this->FocusPatternOn(k);
  }
}

void DisplayManager::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Camera: " << (m_Display ? " Not Null" : " NULL") << "\n";
  if (m_Display)
  {
    m_Display->PrintSelf(os, indent.GetNextIndent());
  }
}
} // namespace kvx
