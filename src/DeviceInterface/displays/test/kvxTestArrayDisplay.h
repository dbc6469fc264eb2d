// Test support for the array display: a test array display whose monitors
// the test lays out, whose local display is a GDI display on a memory window
// and whose FinishedPushingBytes is recorded; and a component display that
// records every request and answers with scripted codes.
//
//   auto display = kvx::testing::TestArrayDisplay::Make({{0, 0, 1024, 768}, {1024, 0, 2048, 768}});
//   display->SetComponents({first, second});
//   display->PushBytes(0, 0, 2048, 768, pixels);
#ifndef kvxTestArrayDisplay_h
#define kvxTestArrayDisplay_h

#include "kvxArrayOfComponentsDisplay.h"
#include "kvxMemoryWindow.h"
#include "kvxMonitorCut.h"
#include "kvxSmartPointer.h"

#include <memory>
#include <string>
#include <vector>

namespace kvx::testing
{
class RecordingComponent : public ComponentDisplay
{
public:
  kvxTypeMacro(RecordingComponent, ComponentDisplay);
  kvxNewMacro(RecordingComponent);

  std::vector<std::string> Calls;
  // The pictures pushed, copied.
  std::vector<std::vector<unsigned char>> Pictures;
  // What PushBytes, PullBytes and Clear answer.
  int PushResult = 0;
  int PullResult = 0;
  int ClearResult = 0;
  // What PullBytes fills the picture with.
  unsigned char PullValue = 0;
  bool Local = false;

  bool IsLocalDisplay() override { return Local; }
  int Clear() override
  {
    Calls.push_back("Clear");
    return ClearResult;
  }
  void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                unsigned char const *const c) override
  {
    Calls.push_back("Line " + Rect(x0, y0, x1, y1) + " " + Colour(c));
  }
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const,
               int const &size) override
  {
    Calls.push_back("Text " + std::to_string(x) + "," + std::to_string(y) + " " +
                    std::to_string(text ? std::wstring(text).size() : 0) + " " +
                    std::to_string(size));
    return 0;
  }
  int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override
  {
    Calls.push_back("Push " + Rect(int(x0), int(y0), int(x1), int(y1)));
    auto const *p = static_cast<unsigned char const *>(pixels);
    Pictures.emplace_back(p, p + size_t(x1 - x0) * (y1 - y0) * 3);
    return PushResult;
  }
  int PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override
  {
    Calls.push_back("Pull " + Rect(int(x0), int(y0), int(x1), int(y1)));
    if (!PullResult)
    {
      std::fill_n(static_cast<unsigned char *>(pixels), size_t(x1 - x0) * (y1 - y0) * 3, PullValue);
    }
    return PullResult;
  }

  // The calls that start with `kind`.
  std::vector<std::string> CallsOf(std::string const &kind) const
  {
    std::vector<std::string> found;
    for (std::string const &call : Calls)
    {
      if (call.rfind(kind, 0) == 0)
      {
        found.push_back(call);
      }
    }
    return found;
  }

protected:
  RecordingComponent() = default;
  ~RecordingComponent() override = default;

private:
  static std::string Rect(int l, int t, int r, int b)
  {
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
           std::to_string(b);
  }
  static std::string Colour(unsigned char const *c)
  {
    return c ? "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," +
                   std::to_string(c[2]) + ")"
             : "(null)";
  }
};

class TestArrayDisplay : public ArrayOfComponentsDisplay
{
public:
  kvxTypeMacro(TestArrayDisplay, ArrayOfComponentsDisplay);
  kvxNewMacro(TestArrayDisplay);

  // A display over the given monitors, each an output of its own; the
  // drawing area and the input texture are their bounding box.
  static SmartPointer<TestArrayDisplay> Make(std::vector<MonitorRect> const &monitors)
  {
    auto display = SmartPointer<TestArrayDisplay>::Take(New());
    display->SetMonitors(monitors);
    return display;
  }

  void SetMonitors(std::vector<MonitorRect> const &monitors)
  {
    this->InitializeForAddingMonitors(static_cast<int>(monitors.size()));
    int right = 0;
    int bottom = 0;
    for (MonitorRect const &m : monitors)
    {
      int across = 0;
      int down = 0;
      this->AddClusterMonitor(m.Left, m.Top, m.Right, m.Bottom, across, down);
      right = std::max(right, m.Right);
      bottom = std::max(bottom, m.Bottom);
    }
    m_Width = static_cast<unsigned>(right);
    m_Height = static_cast<unsigned>(bottom);
    m_InputTextureWidth = right;
    m_InputTextureHeight = bottom;
  }
  void SetDrawingArea(unsigned w, unsigned h)
  {
    m_Width = w;
    m_Height = h;
  }
  // One component a monitor, in monitor order.
  void SetComponents(std::vector<ComponentDisplay *> const &components)
  {
    this->AllocateComponents(static_cast<int>(components.size()));
    for (size_t i = 0; i < components.size(); ++i)
    {
      if (components[i])
      {
        components[i]->SetDisplay(this);
      }
      this->SetComponent(static_cast<int>(i), components[i]);
    }
  }
  // A GDI display on a memory window of w x h, with one monitor over it, as
  // the local display.
  int MakeLocalDisplay(int w, int h)
  {
    m_Window = std::make_unique<platform::MemoryWindow>(platform::Rect{0, 0, w, h});
    auto local = MakeNew<LocalGDIDisplay>();
    if (!local)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    int const err = local->InitializeOver(m_Window.get(), w, h);
    this->SetLocalDisplay(local);
    return err;
  }
  platform::MemoryWindow *GetWindow() const { return m_Window.get(); }
  void SetConnector(RemoteDisplayInterface *connector)
  {
    m_Connector = SmartPointer<RemoteDisplayInterface>(connector);
  }
  RemoteDisplayInterface *GetComponentConnector() const override { return m_Connector; }

  int FinishedPushingBytes(ComponentDisplay **components, int count) override
  {
    Finished.emplace_back(components, components + count);
    return FinishedResult;
  }
  int FinishedPushingBytes() override { return FinishedResult; }

  std::vector<std::vector<ComponentDisplay *>> Finished;
  int FinishedResult = 0;

  using ArrayOfComponentsDisplay::GetAllComponents;

protected:
  TestArrayDisplay() = default;
  ~TestArrayDisplay() override = default;

  // A GDI display whose layout is one monitor over the whole window.
  class LocalGDIDisplay : public WindowsGDIDisplay
  {
  public:
    kvxTypeMacro(LocalGDIDisplay, WindowsGDIDisplay);
    kvxNewMacro(LocalGDIDisplay);
    int InitializeOver(platform::Window *window, int w, int h)
    {
      m_WindowHandle = window;
      this->InitializeForAddingMonitors(1);
      int across = 0;
      int down = 0;
      this->AddClusterMonitor(0, 0, w, h, across, down);
      m_Width = static_cast<unsigned>(w);
      m_Height = static_cast<unsigned>(h);
      m_InputTextureWidth = w;
      m_InputTextureHeight = h;
      m_Bitmap = std::make_unique<platform::Framebuffer>(w, h);
      m_Bitmap->Fill(0, 0, 0, 255);
      m_Initialized = true;
      return 0;
    }

  protected:
    LocalGDIDisplay() = default;
    ~LocalGDIDisplay() override = default;
  };

  std::unique_ptr<platform::MemoryWindow> m_Window;
  SmartPointer<RemoteDisplayInterface> m_Connector;
};
} // namespace kvx::testing

#endif
