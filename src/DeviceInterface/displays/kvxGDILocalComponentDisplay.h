// kvx::GDILocalComponentDisplay is a monitor of this computer inside an array
// display: every request goes to the owner's local display, moved by the
// monitor's position inside it.
//
//   auto *local = kvx::GDILocalComponentDisplay::New();
//   local->SetDisplay(networkDisplay);
//   local->SetBitmapOffsets(1024, 0);
#ifndef kvxGDILocalComponentDisplay_h
#define kvxGDILocalComponentDisplay_h

#include "kvxComponentDisplay.h"

namespace kvx
{
class GDILocalComponentDisplay : public ComponentDisplay
{
public:
  kvxTypeMacro(GDILocalComponentDisplay, ComponentDisplay);
  kvxNewMacro(GDILocalComponentDisplay);

  bool IsLocalDisplay() override { return true; }
  // Without a local display: 1 (logged).
  int Clear() override;
  void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                unsigned char const *const color) override;
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const color,
               int const &size) override;
  int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;
  int PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;

protected:
  GDILocalComponentDisplay() = default;
  ~GDILocalComponentDisplay() override = default;

private:
  kvxNoCopyMacro(GDILocalComponentDisplay);
};
} // namespace kvx

#endif
