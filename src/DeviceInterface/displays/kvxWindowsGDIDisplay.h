// kvx::WindowsGDIDisplay shows the calibration patterns full screen on the
// calibrating computer: it keeps one off-screen picture (a BGRA framebuffer)
// as large as the drawing area, writes rectangles of 3-byte pixels (blue,
// green, red) into it and reads them back, and puts it on the window at
// every Render. LoadTexture warps a picture through the last calibration's
// mesh (kvx::DisplayCalibrationMesh) into the drawing area. DrawLine and
// DrawText draw on the window itself, not into the picture.
//
//   auto d = kvx::MakeNew<kvx::WindowsGDIDisplay>();
//   d->Initialize(window);              // layout, drawing area, picture
//   d->PushBytes(0, 0, w, h, pixels);   // 3 bytes a pixel
//   d->Render(window);
#ifndef kvxWindowsGDIDisplay_h
#define kvxWindowsGDIDisplay_h

#include "kvxData2D.h"
#include "kvxFramebuffer.h"
#include "kvxTriangleMesh.h"
#include "kvxWindowsDisplay.h"

#include <functional>
#include <memory>

namespace kvx
{
class EmulationRecorderInterface;

class WindowsGDIDisplay : public WindowsDisplay
{
  kvxTypeMacro(WindowsGDIDisplay, WindowsDisplay);
  kvxNewMacro(WindowsGDIDisplay);
  kvxNoCopyMacro(WindowsGDIDisplay);

public:
  using Picture = Data2D<unsigned char, 3>;

  int GetColorOrder() override { return 2; }
  int Clear() override;
  using Display::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
               unsigned char const *const colour) override;
  // Releases the process-wide calibration mesh, coordinates and weights.
  void ResetWarping() override;
  int LoadTexture(char const *const file) override;
  int DisplayMessage(char const *const text, int const &x, int const &y) override;
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour,
               int const &size) override;

  virtual int Initialize();
  virtual int Initialize(WindowHandle const &window);
  virtual bool InitializedP() { return m_Initialized; }
  virtual void Uninitialize();
  // Puts the picture and the message on `window` (the paint handling).
  virtual int Render(WindowHandle const &window);
  virtual int Render() { return 0; }

  long SetInputTextureMapSize(unsigned long width, unsigned long height);
  // The drawing area into a picture file; the writer's code on failure.
  int SaveImageToFile(char const *file);
  void SetWireFrameMode(int const &on) { m_WireFrameMode = on; }
  int GetWireFrameMode() const { return m_WireFrameMode; }
  void SetEmulateResults(int const &on) { m_EmulateResults = on; }
  int GetEmulateResults() const { return m_EmulateResults; }
  // Where emulated results go (not owned; null: nowhere).
  void SetEmulationRecorder(EmulationRecorderInterface *recorder) { m_Recorder = recorder; }
  // The off-screen picture; null before Initialize(window).
  platform::Framebuffer const *GetBitmap() const { return m_Bitmap.get(); }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WindowsGDIDisplay();
  ~WindowsGDIDisplay() override;

  void ShowInitialLineImage() override;
  int WarpAndDisplayImage(Picture *picture);
  int WarpAndDisplayImageManyProjectors(Picture *picture);
  static void DrawMesh(Picture *picture, TriangleMesh const *mesh, unsigned char const *colour);

  int m_MessagePositionX = 0;
  int m_MessagePositionY = 0;
  char *m_MessageText = nullptr;
  unsigned char m_MessageColor[3] = {255, 0, 0};
  std::unique_ptr<platform::Framebuffer> m_Bitmap;
  int m_WireFrameMode = 0;
  int m_EmulateResults = 0;
  bool m_Initialized = false;
  EmulationRecorderInterface *m_Recorder = nullptr;

private:
  // The window's surface, or the error 89 with its text.
  int WithSurface(std::function<void(platform::Framebuffer &)> const &draw);
};
} // namespace kvx

#endif
