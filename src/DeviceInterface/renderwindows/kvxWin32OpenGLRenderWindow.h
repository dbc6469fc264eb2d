// kvx::Win32OpenGLRenderWindow is the concrete render window: it owns (or
// adopts) a window with its pixel format and OpenGL context, switches to
// full screen, renders into a memory bitmap instead of a window and keeps
// the cursor state. The window is a platform GL surface with a
// compatibility-profile context: a headless pbuffer, or a GLFW window on the
// desktop when KVX_WINDOW is "desktop" (headless, with a warning, when there
// is no desktop). The window's messages are taken at each Frame and
// GetEventPending and handled by MessageProc: a close from outside runs the
// destroy path, a resize sets the size, a repaint renders; GetEventPending
// tells a waiting mouse button press.
//
//   kvx::Win32OpenGLRenderWindow *w = kvx::Win32OpenGLRenderWindow::New();
//   w->SetOffScreenRendering(0); w->SetSize(1024, 768); w->Initialize();
//   /* draw */ w->Frame(); unsigned char *rgb = w->GetPixelData(0, 0, 1023, 767, 1);
//   delete[] rgb; w->Release();
#ifndef kvxWin32OpenGLRenderWindow_h
#define kvxWin32OpenGLRenderWindow_h

#include "kvxGLWindowSurface.h"
#include "kvxOpenGLRenderWindow.h"

#include <deque>
#include <vector>

namespace kvx
{
class Win32OpenGLRenderWindow : public OpenGLRenderWindow
{
public:
  kvxTypeMacro(Win32OpenGLRenderWindow, OpenGLRenderWindow);
  kvxNewMacro(Win32OpenGLRenderWindow);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The window messages that reach MessageProc.
  enum Message
  {
    MessageCreate = 1,
    MessageDestroy = 2,
    MessageSize = 5,
    MessagePaint = 15,
    MessageEraseBackground = 20
  };

  // A window handle is a platform surface; the device context is the
  // surface drawn into, the context the surface's OpenGL context.
  void SetDisplayId(void *dc) override
  {
    m_DeviceContext = static_cast<platform::GLWindowSurface *>(dc);
  }
  void SetWindowId(void *window) override
  {
    this->SetWindowId(static_cast<platform::GLWindowSurface *>(window));
  }
  void SetParentId(void *parent) override
  {
    this->SetParentId(static_cast<platform::GLWindowSurface *>(parent));
  }
  void *GetGenericDisplayId() override { return this->GetContextId(); }
  void *GetGenericWindowId() override { return m_WindowId; }
  void *GetGenericParentId() override { return m_ParentId; }
  void *GetGenericContext() override { return m_DeviceContext; }
  void *GetGenericDrawable() override { return m_WindowId; }
  // A window handle in text ("%i") is an X11 window of the desktop. A
  // window this program did not make cannot carry its context, so the
  // render window opens its own window inside it, covering it from (0, 0);
  // the given window is not destroyed. A parent's handle makes the window
  // a child of it, placed at the position within it. Text without a number
  // is ignored with a warning.
  void SetWindowInfo(char *info) override;
  void SetParentInfo(char *info) override;
  void SetPosition(int *xy) override { this->SetPosition(xy[0], xy[1]); }
  void SetPosition(int x, int y) override;
  int *GetSize() override;
  void SetSize(int *wh) override { this->SetSize(wh[0], wh[1]); }
  void SetSize(int width, int height) override;
  // The work area, written into the stored size.
  int *GetScreenSize() override;
  void SetWindowName(char const *name) override;
  void MakeCurrent() override;
  void Start() override;
  void Finalize() override;
  void Frame() override;
  void HideCursor() override;
  void ShowCursor() override;
  // (x, y) with y counted from the bottom: the pointer goes to client (x,
  // height - y - 1) of a window on the desktop; a headless window has none.
  void SetCursorPosition(int x, int y) override;
  void SetFullScreen(int v) override;
  // Refused with a warning once the window exists.
  void SetStereoCapableWindow(int v) override;
  void WindowRemap() override;
  // Handles the window's messages; no mouse message is ever pending.
  int GetEventPending() override;
  void SetNextWindowId(void *window) override
  {
    this->SetNextWindowId(static_cast<platform::GLWindowSurface *>(window));
  }
  void SetNextWindowInfo(char *info) override;
  char const *ReportCapabilities() override;
  int SupportsOpenGL() override;
  int IsDirect() override;

  virtual void WindowInitialize();
  virtual void Initialize();
  virtual void PrefFullScreen();
  virtual platform::GLWindowSurface *GetWindowId() const { return m_WindowId; }
  virtual void SetWindowId(platform::GLWindowSurface *window);
  virtual void SetParentId(platform::GLWindowSurface *parent) { m_ParentId = parent; }
  virtual void SetNextWindowId(platform::GLWindowSurface *window) { m_NextWindowId = window; }
  virtual void SetupPalette(platform::GLWindowSurface *) {}
  // False after a failure, which is logged with its caption and ends the
  // window's set-up.
  virtual bool SetupPixelFormat(platform::GLWindowSurface *dc, platform::PixelFormatRequest request,
                                int debug);
  // Stores the shape; 0 to 9 also set the pointer over a desktop window
  // (0, 1 arrow; 2, 4 and 3, 5 the diagonal resizes; 6 vertical and 7
  // horizontal resize; 8 all-way resize; 9 hand).
  virtual void SetCurrentCursor(int shape);
  // The X11 windows taken from text: the one opened inside, the parent and
  // the one of the next remap (0: none).
  unsigned long GetHostWindow() const { return m_HostWindow; }
  unsigned long GetParentWindow() const { return m_ParentWindow; }
  unsigned long GetNextHostWindow() const { return m_NextHostWindow; }
  // Renders into a memory bitmap (on) or back into the window (off).
  virtual void SetOffScreenRendering(int v);
  virtual long MessageProc(int message, long wParam, long lParam);

  void SetDeviceContext(platform::GLWindowSurface *dc)
  {
    m_DeviceContext = dc;
    m_DeviceContextSupplied = 1;
  }
  void *GetContextId()
  {
    return m_DeviceContext && m_DeviceContext->HasContext() ? m_DeviceContext : nullptr;
  }
  // The off-screen picture: 24-bit rows padded to 4 bytes, bottom row first,
  // blue-green-red; null when not rendering off screen.
  unsigned char *GetMemoryData();
  platform::GLWindowSurface *GetMemoryDC() { return m_MemoryDC; }
  void SetMakeWindowVisible(bool const &v) { m_MakeWindowVisible = v; }
  bool GetMakeWindowVisible() const { return m_MakeWindowVisible; }
  int GetCursorHidden() const { return m_CursorHidden; }

  // Hands what the window system sent the window to MessageProc; its mouse
  // messages, left to the default handling, are dropped.
  void ProcessMessages();

  void SetupMemoryRendering(int width, int height);
  void ResumeScreenRendering();
  // Releases the context.
  void Clean();
  // Clears to black and draws one red-green-blue triangle.
  void Test2();

protected:
  Win32OpenGLRenderWindow();
  ~Win32OpenGLRenderWindow() override;

  void CreateAWindow(int x, int y, int width, int height);
  void CreateOffScreenDC(int width, int height);
  void CleanUpOffScreenRendering();
  // Handles the window's messages but its mouse messages, which wait in
  // m_MouseMessages for GetEventPending or the next ProcessMessages.
  void TakeWindowMessages();

  platform::GLWindowSurface *m_DeviceContext = nullptr;
  int m_DeviceContextSupplied = 0;
  platform::GLWindowSurface *m_WindowId = nullptr;
  platform::GLWindowSurface *m_ParentId = nullptr;
  platform::GLWindowSurface *m_NextWindowId = nullptr;
  unsigned long m_HostWindow = 0;
  unsigned long m_ParentWindow = 0;
  unsigned long m_NextHostWindow = 0;
  std::deque<platform::WindowMessage> m_MouseMessages;
  int m_OwnWindow = 0;
  bool m_MakeWindowVisible = true;
  int m_MemoryRowBytes = 0;
  std::vector<unsigned char> m_MemoryData;
  platform::GLWindowSurface *m_MemoryDC = nullptr;
  int m_ScreenMapped = 0;
  int m_ScreenWindowSize[2] = {0, 0};
  platform::GLWindowSurface *m_ScreenDeviceContext = nullptr;
  int m_ScreenDoubleBuffer = 0;
  int m_CursorHidden = 0;
  char *m_Capabilities = nullptr;
};
} // namespace kvx

#endif
