// kvx::WindowsGDITestDisplay runs a calibration against synthetic projectors
// on one ordinary screen: a GDI display whose monitor layout is replaced by
// the test data's fake monitors. Every pushed picture goes to the test data
// first, and the combined output of all fake projectors is then shown
// through the GDI display's picture; the screen-capture camera sees it.
//
//   auto d = kvx::MakeNew<kvx::WindowsGDITestDisplay>();
//   d->Initialize(window);   // real screen size, fake monitors
//   d->PushBytes(x0, y0, x1, y1, pixels);
#ifndef kvxWindowsGDITestDisplay_h
#define kvxWindowsGDITestDisplay_h

#include "kvxTestDisplayData.h"
#include "kvxWindowsGDIDisplay.h"

namespace kvx
{
class WindowsGDITestDisplay : public WindowsGDIDisplay, public TestDisplayData
{
  kvxTypeMacro(WindowsGDITestDisplay, WindowsGDIDisplay);
  kvxNoCopyMacro(WindowsGDITestDisplay);

public:
  static WindowsGDITestDisplay *New();

  void PrintSelf(std::ostream &os, Indent indent) const override;
  int Clear() override;
  using Picture = WindowsGDIDisplay::Picture;
  using WindowsGDIDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  void ResetWarping() override;
  // Shows the default test picture; the file is not read.
  int LoadTexture(char const *const file) override;
  int Initialize() override { return KVX_SUCCESS; }
  int Initialize(WindowHandle const &window) override;

protected:
  WindowsGDITestDisplay() = default;
  ~WindowsGDITestDisplay() override = default;

  int DisplayAllBytes();
  // Fake monitors laid out two to a column.
  int GetXOffset(int const &n) const { return (n / 2) * GetXSpacing(); }
  int GetYOffset(int const &n) const { return (n % 2) * GetYSpacing(); }
  int GetMinX(int const &n) const { return (n / 2) * GetInputWidth(); }
  int GetMinY(int const &n) const { return (n % 2) * GetInputHeight(); }
};
} // namespace kvx

#endif
