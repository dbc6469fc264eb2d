// kvx::Display is the abstract display on which calibration patterns are
// drawn: GDI, OpenGL, Direct3D, network and component displays implement its
// drawing operations over the monitor layout of kvx::DisplayCoordinates.
// Pixels pushed to a display are ColorDepth (3) bytes each, rows from the top.
// The base draws one pattern of its own: the initial line image, which
// outlines every used monitor so the operator can check the layout.
//
// The name clashes with Xlib's global Display type: refer to it as
// kvx::Display and never put `using namespace kvx` next to X headers.
#ifndef kvxDisplay_h
#define kvxDisplay_h

#include "kvxDisplayCoordinates.h"

namespace kvx
{
class Display : public DisplayCoordinates
{
  kvxTypeMacro(Display, DisplayCoordinates);
  kvxNoCopyMacro(Display);

public:
  // Bytes per pixel of the images pushed to a display.
  static constexpr int ColorDepth = 3;

  // The channel order of the display's pixels (1 in order, 2 reversed).
  virtual int GetColorOrder() = 0;
  virtual int Clear() = 0;
  // Shows a picture of ColorDepth bytes a pixel in the rectangle that starts
  // at (x0, y0) of the drawing area; the last two values give its far corner
  // (exclusive), which for a picture at the origin are its width and height.
  virtual int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                        unsigned int const &y1, void *pixels) = 0;
  // The same for one monitor; the base ignores the monitor.
  virtual int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                        unsigned int const &x1, unsigned int const &y1, void *pixels);
  virtual int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                        unsigned int const &y1, void *pixels) = 0;
  // A line from (x0, y0) to (x1, y1) in a colour of three bytes.
  virtual int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                       unsigned char const *const colour) = 0;
  virtual void ResetWarping() = 0;
  virtual int LoadTexture(char const *const file) = 0;
  virtual int DisplayMessage(char const *const text, int const &x, int const &y) = 0;
  // Text, x, y, colour, size; the base draws nothing.
  virtual int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour,
                       int const &size);

  // The layout's Reset.
  void Reset() { this->DisplayCoordinates::Reset(); }
  int GetInputTextureWidth() const { return m_InputTextureWidth; }
  int GetInputTextureHeight() const { return m_InputTextureHeight; }
  void SetShowInitialLineImage(int const &on) { m_ShowInitialLineImage = on; }
  int GetShowInitialLineImage() const { return m_ShowInitialLineImage; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  Display() = default;
  ~Display() override = default;

  // Outlines every used monitor in a picture of the input texture's size and
  // pushes it; the picture stays black unless the drawing area has the
  // texture's size.
  virtual void ShowInitialLineImage();
  // The same lines through DrawLine; nothing is pushed.
  void ShowInitialLineImageWithDrawLineCommands();

  int m_InputTextureHeight = 0;
  int m_InputTextureWidth = 0;
  int m_ShowInitialLineImage = 1;
  // Set by displays that join the monitors of one graphics card into clusters.
  bool m_JoinMonitorsIntoClusters = false;
};
} // namespace kvx

#endif
