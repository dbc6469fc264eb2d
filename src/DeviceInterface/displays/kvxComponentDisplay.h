// kvx::ComponentDisplay is one screen inside an array display: a monitor of
// this computer, the screen of another computer, or one screen several
// computers show together. The array display speaks to it in its own
// coordinates; the component moves them by its bitmap offsets and forwards
// the request to its owner's local display or remote-display connector.
//
//   component->SetDisplay(arrayDisplay);
//   component->SetBitmapOffsets(1024, 0);
//   int err = component->PushBytes(0, 0, 1024, 768, pixels);
#ifndef kvxComponentDisplay_h
#define kvxComponentDisplay_h

#include "kvxDisplay.h"
#include "kvxObject.h"

#include <string>

namespace kvx
{
class RemoteDisplayInterface;

class ComponentDisplay : public Object
{
public:
  kvxTypeMacro(ComponentDisplay, Object);

  // Counted reference to the owning array display.
  void SetDisplay(Display *const display);
  Display *GetDisplay() const { return m_Display; }

  void SetBitmapOffsets(int const x, int const y)
  {
    m_BitmapXOffset = x;
    m_BitmapYOffset = y;
  }
  int GetBitmapXOffset() const { return m_BitmapXOffset; }
  int GetBitmapYOffset() const { return m_BitmapYOffset; }

  virtual bool IsLocalDisplay() { return false; }
  virtual int Clear() { return KVX_SUCCESS; }
  virtual void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                        unsigned char const *const color) = 0;
  virtual int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const color,
                       int const &size) = 0;
  // x1 and y1 are one past the last pixel of the component-local rectangle.
  virtual int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                        unsigned const &y1, void *pixels) = 0;
  virtual int PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1,
                        unsigned const &y1, void *pixels) = 0;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ComponentDisplay() = default;
  ~ComponentDisplay() override;

  // The owner's local display or working connector; null (logged) when the
  // component has no owner or the owner has none.
  Display *GetLocalDisplay() const;
  RemoteDisplayInterface *GetConnector() const;
  // The 8-bit text a connector takes, in the process locale; a character
  // the locale cannot write becomes '?'.
  static std::string NarrowText(wchar_t const *text);

  Display *m_Display = nullptr;
  int m_BitmapXOffset = -1;
  int m_BitmapYOffset = -1;

private:
  kvxNoCopyMacro(ComponentDisplay);
};
} // namespace kvx

#endif
