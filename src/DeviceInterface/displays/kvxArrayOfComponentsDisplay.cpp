#include "kvxArrayOfComponentsDisplay.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxLocaleText.h"
#include "kvxMonitorCut.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace kvx
{
namespace
{
using Picture = Data2D<unsigned char, 3>;

int const MessageFontSize = 24;

// A rectangle given far corner first, or a picture without pixels, would be
// read as a huge one.
int CheckRectangle(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                   unsigned int const &y1, void const *pixels)
{
  if (x1 < x0 || y1 < y0 || (!pixels && x1 > x0 && y1 > y0))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "Bad rectangle " + std::to_string(x0) + " " + std::to_string(y0) +
                                   " " + std::to_string(x1) + " " + std::to_string(y1) +
                                   " for the array display");
  }
  return KVX_SUCCESS;
}

MonitorRect ToRect(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                   unsigned int const &y1)
{
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
}

// A picture of width x height; null (with the code) when there is no memory.
SmartPointer<Picture> NewPicture(int const width, int const height, int &err)
{
  auto picture = MakeNew<Picture>();
  if (!picture)
  {
    err = KVX_FAILED_TO_ALLOCATE_MEMORY;
    return picture;
  }
  picture->SetWidth(width);
  picture->SetHeight(height);
  err = picture->Allocate();
  if (err)
  {
    return SmartPointer<Picture>();
  }
  return picture;
}
} // namespace

ArrayOfComponentsDisplay::~ArrayOfComponentsDisplay()
{
  ReleaseCountedObject(m_LocalDisplay);
  ReleaseAll(m_UsedComponents);
  ReleaseAll(m_AllComponents);
}

void ArrayOfComponentsDisplay::ReleaseAll(std::vector<ComponentDisplay *> &components)
{
  for (ComponentDisplay *&component : components)
  {
    ReleaseCountedObject(component);
  }
  components.clear();
}

int ArrayOfComponentsDisplay::CountReferencesFromComponents() const
{
  std::set<ComponentDisplay const *> holders;
  for (auto const *list : {&m_UsedComponents, &m_AllComponents})
  {
    for (ComponentDisplay const *component : *list)
    {
      if (component && component->GetDisplay() == this)
      {
        holders.insert(component);
      }
    }
  }
  return static_cast<int>(holders.size());
}

void ArrayOfComponentsDisplay::UnRegister() const
{
  if (!m_ReleasingComponents && this->GetReferenceCount() > 1 &&
      this->GetReferenceCount() - 1 == this->CountReferencesFromComponents())
  {
    // The caller's is the last reference from outside.
    auto *self = const_cast<ArrayOfComponentsDisplay *>(this);
    m_ReleasingComponents = true;
    ReleaseAll(self->m_UsedComponents);
    ReleaseAll(self->m_AllComponents);
    self->m_HaveAllComponents = false;
    m_ReleasingComponents = false;
  }
  this->Superclass::UnRegister();
}

void ArrayOfComponentsDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
}

Display *ArrayOfComponentsDisplay::GetComponentLocalDisplay() const
{
  return m_LocalDisplay;
}

void ArrayOfComponentsDisplay::SetLocalDisplay(WindowsGDIDisplay *const display)
{
  SetCountedObject(m_LocalDisplay, display);
}

void ArrayOfComponentsDisplay::AllocateComponents(int const count)
{
  ReleaseAll(m_UsedComponents);
  ReleaseAll(m_AllComponents);
  m_HaveAllComponents = false;
  m_UsedComponents.assign(static_cast<size_t>(count < 0 ? 0 : count), nullptr);
}

int ArrayOfComponentsDisplay::SetComponent(int const slot, ComponentDisplay *const component)
{
  if (slot < 0 || slot >= static_cast<int>(m_UsedComponents.size()))
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS, "No component slot " + std::to_string(slot) +
                                                           " of " +
                                                           std::to_string(m_UsedComponents.size()));
  }
  SetCountedObject(m_UsedComponents[static_cast<size_t>(slot)], component);
  return KVX_SUCCESS;
}

ComponentDisplay *ArrayOfComponentsDisplay::GetUsedComponent(int const i) const
{
  ComponentDisplay *component = i >= 0 && i < static_cast<int>(m_UsedComponents.size())
                                    ? m_UsedComponents[size_t(i)]
                                    : nullptr;
  if (!component)
  {
    kvxErrorMacro(<< "Used monitor " << i << " has no component display");
  }
  return component;
}

void ArrayOfComponentsDisplay::GetFullWindowSizeLocalMachine(int &left, int &top, int &right,
                                                             int &bottom) const
{
  if (!m_LocalDisplay)
  {
    left = top = right = bottom = 0;
    return;
  }
  m_LocalDisplay->GetFullWindowSizeLocalMachine(left, top, right, bottom);
}

void ArrayOfComponentsDisplay::ClassInitialize()
{
  int overlapX = 0;
  int overlapY = 0;
  int perRow = 1;
  bool clear = true;
  ClassInitializer::Get("DisplaySignalXOverlap", overlapX, 0, -10000, 10000);
  ClassInitializer::Get("DisplaySignalYOverlap", overlapY, 0, -10000, 10000);
  ClassInitializer::Get("NumMonitorPerRow", perRow, 1, 1, 1000);
  ClassInitializer::Get("ClearOnSetArrayToBeUsed", clear, true, false, true);
  kvxErrorAtLineMacro(64, << "OverlapMonitorArray should be phased out.");
  if (!m_MonitorArray)
  {
    this->SetMonitorArray(MakeNew<OverlapMonitorArray>());
  }
  if (m_MonitorArray)
  {
    m_MonitorArray->SetDisplaySignalXOverlap(overlapX);
    m_MonitorArray->SetDisplaySignalYOverlap(overlapY);
    m_MonitorArray->SetNumMonitorPerRow(perRow);
  }
  m_ClearOnSetArrayToBeUsed = clear;
}

void ArrayOfComponentsDisplay::SetDisplaysToBeUsed(int const &count, int const *flags)
{
  if (count != this->GetTotalNumMonitorThatCouldBeUsed() || !flags)
  {
    // The base logs the refusal; the components stay as they are.
    this->DisplayCoordinates::SetDisplaysToBeUsed(count, flags);
    return;
  }
  if (!m_HaveAllComponents)
  {
    m_AllComponents = std::move(m_UsedComponents);
    m_UsedComponents.clear();
    m_HaveAllComponents = true;
  }
  else
  {
    ReleaseAll(m_UsedComponents);
  }
  this->DisplayCoordinates::SetDisplaysToBeUsed(count, flags);

  int monitor = 0;
  int const clusters = static_cast<int>(this->GetNumClusterMonitor());
  for (int c = 0; c < clusters; ++c)
  {
    int const inCluster = this->GetNumMonitorInCluster(c);
    for (int k = 0; k < inCluster && monitor < count; ++k, ++monitor)
    {
      if (!flags[monitor])
      {
        continue;
      }
      ComponentDisplay *component = monitor < static_cast<int>(m_AllComponents.size())
                                        ? m_AllComponents[static_cast<size_t>(monitor)]
                                        : nullptr;
      if (component)
      {
        component->Register();
      }
      m_UsedComponents.push_back(component);
    }
  }

  if (m_ClearOnSetArrayToBeUsed)
  {
    for (ComponentDisplay *component : m_AllComponents)
    {
      if (component)
      {
        component->Clear();
      }
    }
  }
}

int ArrayOfComponentsDisplay::Clear()
{
  if (m_LocalDisplay)
  {
    if (m_MonitorArray && m_LocalDisplay->GetMonitorArray())
    {
      m_LocalDisplay->GetMonitorArray()->Copy(*m_MonitorArray);
    }
    m_LocalDisplay->SetShowInitialLineImage(m_ShowInitialLineImage);
  }
  int result = KVX_SUCCESS;
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    ComponentDisplay *component = this->GetUsedComponent(i);
    if (!component)
    {
      continue;
    }
    result = component->Clear();
    if (result < 0)
    {
      return result;
    }
  }
  if (m_ShowInitialLineImage)
  {
    this->ShowInitialLineImage();
  }
  return result;
}

int ArrayOfComponentsDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                                        unsigned int const &x1, unsigned int const &y1,
                                        void *pixels)
{
  if (int const err = CheckRectangle(x0, y0, x1, y1, pixels))
  {
    return err;
  }
  MonitorRect const picture = ToRect(x0, y0, x1, y1);
  int const used = this->GetNumMonitorUsed();
  std::vector<ComponentDisplay *> received;
  received.reserve(static_cast<size_t>(used > 0 ? used : 0));
  for (int i = 0; i < used; ++i)
  {
    MonitorRect monitor;
    this->GetGlobalMonitorCoordinates(i, monitor.Left, monitor.Top, monitor.Right, monitor.Bottom);
    MonitorRect piece;
    if (!monitorcut::PictureOnMonitor(picture, monitor, piece))
    {
      continue;
    }
    ComponentDisplay *component = this->GetUsedComponent(i);
    if (!component)
    {
      return KVX_FAILURE;
    }
    int err = KVX_SUCCESS;
    SmartPointer<Picture> part = NewPicture(piece.Width(), piece.Height(), err);
    if (!part)
    {
      return kvxCustomErrorMacro(err,
                                 "Could not allocate the piece of monitor " + std::to_string(i));
    }
    monitorcut::CopyRegion(static_cast<unsigned char const *>(pixels), picture.Width(), piece,
                           part->GetDataPointer());
    err = component->PushBytes(0, 0, static_cast<unsigned>(piece.Width()),
                               static_cast<unsigned>(piece.Height()), part->GetDataPointer());
    if (err)
    {
      return err;
    }
    received.push_back(component);
  }
  if (int const err =
          this->FinishedPushingBytes(received.data(), static_cast<int>(received.size())))
  {
    return err;
  }
  int delay = 0;
  ClassInitializer::Get("LocalDisplayDelay", delay, 0, 0, 5000);
  Clock::SleepFor(delay);
  return KVX_SUCCESS;
}

int ArrayOfComponentsDisplay::PushBytes(int const &monitor, unsigned int const &x0,
                                        unsigned int const &y0, unsigned int const &x1,
                                        unsigned int const &y1, void *pixels)
{
  if (int const err = CheckRectangle(x0, y0, x1, y1, pixels))
  {
    return err;
  }
  if (monitor < 0 || monitor >= this->GetNumMonitorUsed())
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "No used monitor " + std::to_string(monitor) + " of " +
                                   std::to_string(this->GetNumMonitorUsed()));
  }
  ComponentDisplay *component = this->GetUsedComponent(monitor);
  if (!component)
  {
    return KVX_FAILURE;
  }
  if (int const err = component->PushBytes(0, 0, x1 - x0, y1 - y0, pixels))
  {
    return err;
  }
  return this->FinishedPushingBytes(&component, 1);
}

int ArrayOfComponentsDisplay::PullBytes(unsigned int const &x0, unsigned int const &y0,
                                        unsigned int const &x1, unsigned int const &y1,
                                        void *pixels)
{
  if (int const err = CheckRectangle(x0, y0, x1, y1, pixels))
  {
    return err;
  }
  MonitorRect const picture = ToRect(x0, y0, x1, y1);
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    MonitorRect monitor;
    this->GetGlobalMonitorCoordinates(i, monitor.Left, monitor.Top, monitor.Right, monitor.Bottom);
    MonitorRect fromMonitor;
    int left = 0;
    int top = 0;
    if (!monitorcut::PullFromMonitor(picture, monitor, fromMonitor, left, top))
    {
      continue;
    }
    ComponentDisplay *component = this->GetUsedComponent(i);
    if (!component)
    {
      return KVX_FAILURE;
    }
    int err = KVX_SUCCESS;
    SmartPointer<Picture> full = NewPicture(monitor.Width(), monitor.Height(), err);
    if (!full)
    {
      return kvxCustomErrorMacro(err,
                                 "Could not allocate the picture of monitor " + std::to_string(i));
    }
    err = component->PullBytes(0, 0, static_cast<unsigned>(monitor.Width()),
                               static_cast<unsigned>(monitor.Height()), full->GetDataPointer());
    if (err)
    {
      return err;
    }
    monitorcut::PasteRegion(full->GetDataPointer(), monitor.Width(), fromMonitor,
                            static_cast<unsigned char *>(pixels), picture.Width(), left, top);
  }
  return KVX_SUCCESS;
}

int ArrayOfComponentsDisplay::DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                                       unsigned char const *const colour)
{
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    MonitorRect monitor;
    this->GetGlobalMonitorCoordinates(i, monitor.Left, monitor.Top, monitor.Right, monitor.Bottom);
    int a = 0, b = 0, c = 0, d = 0;
    if (!monitorcut::LineOnMonitor(x0, y0, x1, y1, monitor, a, b, c, d))
    {
      continue;
    }
    if (ComponentDisplay *component = this->GetUsedComponent(i))
    {
      component->DrawLine(a, b, c, d, colour);
    }
  }
  return KVX_SUCCESS;
}

int ArrayOfComponentsDisplay::DrawText(wchar_t *text, int const &x, int const &y,
                                       unsigned char *const colour, int const &size)
{
  if (!text)
  {
    return KVX_SUCCESS;
  }
  for (int i = 0; i < this->GetNumMonitorUsed(); ++i)
  {
    MonitorRect monitor;
    this->GetGlobalMonitorCoordinates(i, monitor.Left, monitor.Top, monitor.Right, monitor.Bottom);
    int mx = 0;
    int my = 0;
    if (!monitorcut::TextOnMonitor(x, y, monitor, mx, my))
    {
      continue;
    }
    if (ComponentDisplay *component = this->GetUsedComponent(i))
    {
      component->DrawText(text, mx, my, colour, size);
    }
  }
  return KVX_SUCCESS;
}

void ArrayOfComponentsDisplay::ShowInitialLineImage()
{
  if (static_cast<int>(m_Width) != m_InputTextureWidth ||
      static_cast<int>(m_Height) != m_InputTextureHeight)
  {
    return;
  }
  int const overlapX = m_MonitorArray ? m_MonitorArray->GetDisplaySignalXOverlap() : 0;
  int const overlapY = m_MonitorArray ? m_MonitorArray->GetDisplaySignalYOverlap() : 0;
  std::vector<ComponentDisplay *> const &all = this->GetAllComponents();
  int const count =
      std::min(static_cast<int>(all.size()), this->GetTotalNumMonitorThatCouldBeUsed());
  for (int k = 0; k < count; ++k)
  {
    ComponentDisplay *component = all[static_cast<size_t>(k)];
    if (!component)
    {
      continue;
    }
    MonitorRect monitor;
    this->GetGlobalMonitorCoordinatesAnyMonitor(k, monitor.Left, monitor.Top, monitor.Right,
                                                monitor.Bottom);
    for (monitorcut::ColoredLine const &line :
         monitorcut::InitialLines(monitor.Width(), monitor.Height(), overlapX, overlapY))
    {
      component->DrawLine(line.X0, line.Y0, line.X1, line.Y1, line.Color);
    }
  }
}

void ArrayOfComponentsDisplay::Uninitialize()
{
  ReleaseAll(m_UsedComponents);
  ReleaseAll(m_AllComponents);
  m_HaveAllComponents = false;
  m_LocalComputerIndex = -1;
  this->WindowsGDIDisplay::Uninitialize();
}

int ArrayOfComponentsDisplay::Render(WindowHandle const &window)
{
  int const result = m_LocalDisplay ? m_LocalDisplay->Render(window) : KVX_SUCCESS;
  if (m_MessageText)
  {
    std::wstring text = localetext::Widen(m_MessageText, std::strlen(m_MessageText));
    this->DrawText(text.data(), m_MessagePositionX, m_MessagePositionY, m_MessageColor,
                   MessageFontSize);
  }
  this->WindowsGDIDisplay::Render();
  return result;
}

int ArrayOfComponentsDisplay::Render()
{
  if (m_LocalDisplay)
  {
    m_LocalDisplay->Render();
  }
  return KVX_SUCCESS;
}
} // namespace kvx
