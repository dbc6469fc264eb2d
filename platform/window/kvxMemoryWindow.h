// kvx::platform::MemoryWindow is a window that exists only in memory, for
// tests: its rectangles and frame are set by the test, its surface can be
// read back, and it can be told to have no surface or to refuse its return.
//
//   kvx::platform::MemoryWindow w({0, 0, 1920, 1080});
//   display->Initialize(&w); ...; w.GetSurface()->Pixel(5, 5);
#ifndef kvxMemoryWindow_h
#define kvxMemoryWindow_h

#include "kvxPlatformWindow.h"

namespace kvx
{
namespace platform
{
class MemoryWindow : public Window
{
public:
  explicit MemoryWindow(Rect const &client = Rect{}, Rect const &frame = Rect{})
  {
    SetClientRect(client);
    m_Frame = frame;
  }

  void SetClientRect(Rect const &client)
  {
    m_Client = client;
    m_Surface.Resize(client.Width(), client.Height());
  }
  void SetFrame(Rect const &frame) { m_Frame = frame; }
  void SetHasSurface(bool on) { m_HasSurface = on; }
  void SetReleaseFails(bool on) { m_ReleaseFails = on; }
  int GetPresentCount() const { return m_PresentCount; }
  // The surface whether or not the window hands it out.
  Framebuffer &GetContent() { return m_Surface; }

  Rect GetClientRect() const override { return m_Client; }
  Rect GetWindowRect() const override { return AdjustWindowRect(m_Client); }
  Rect GetFrame() const override { return m_Frame; }
  Framebuffer *GetSurface() override { return m_HasSurface ? &m_Surface : nullptr; }
  bool ReleaseSurface() override { return !m_ReleaseFails; }
  int Present(Framebuffer const &picture) override
  {
    ++m_PresentCount;
    m_Surface.Blit(picture, 0, 0);
    return 0;
  }

private:
  Rect m_Client;
  Rect m_Frame;
  Framebuffer m_Surface;
  bool m_HasSurface = true;
  bool m_ReleaseFails = false;
  int m_PresentCount = 0;
};
} // namespace platform
} // namespace kvx

#endif
