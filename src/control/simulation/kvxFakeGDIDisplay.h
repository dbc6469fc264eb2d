// kvx::FakeGDIDisplay is a GDI display of imaginary monitors: the layout
// comes from the "FakeDisplay..." keys, and every picture it is asked to
// show is written to "DisplayedImage.tif" in the temporary directory instead
// of being shown. Clearing, reading back, lines and messages do nothing.
// LayOutMonitors is the same layout for other stand-in displays.
//
//   auto d = kvx::MakeNew<kvx::FakeGDIDisplay>();
//   d->Initialize(window);            // 2048 x 768 with the defaults
//   d->PushBytes(0, 0, w, h, pixels); // -> <temp>DisplayedImage.tif
#ifndef kvxFakeGDIDisplay_h
#define kvxFakeGDIDisplay_h

#include "kvxWindowsGDIDisplay.h"

namespace kvx
{
class FakeGDIDisplay : public WindowsGDIDisplay
{
  kvxTypeMacro(FakeGDIDisplay, WindowsGDIDisplay);
  kvxNewMacro(FakeGDIDisplay);
  kvxNoCopyMacro(FakeGDIDisplay);

public:
  // Lays out the monitors of the keys into `layout` and its monitor array;
  // width and height get the size of the whole layout.
  static void LayOutMonitors(DisplayCoordinates *layout, unsigned int &width,
                             unsigned int &height);

  int GetColorOrder() override { return 2; }
  int Clear() override { return KVX_SUCCESS; }
  using WindowsGDIDisplay::PushBytes;
  // The bytes, (x1 - x0) x (y1 - y0) pixels of three bytes, into the file.
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  int PullBytes(unsigned int const &, unsigned int const &, unsigned int const &,
                unsigned int const &, void *) override
  {
    return KVX_SUCCESS;
  }
  int DrawLine(int const &, int const &, int const &, int const &,
               unsigned char const *const) override
  {
    return KVX_SUCCESS;
  }
  int DisplayMessage(char const *const, int const &, int const &) override { return KVX_SUCCESS; }
  using WindowsGDIDisplay::Initialize;
  int Initialize(WindowHandle const &window) override;

protected:
  FakeGDIDisplay() = default;
  ~FakeGDIDisplay() override = default;
};
} // namespace kvx

#endif
