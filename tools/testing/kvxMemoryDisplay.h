// A display that keeps what is pushed to it in memory, for tests of the
// display base: the monitor layout is set by the test, PushBytes copies the
// picture, DrawLine records the lines.
#ifndef kvxMemoryDisplay_h
#define kvxMemoryDisplay_h

#include "kvxDisplay.h"

#include <array>
#include <cstring>
#include <vector>

namespace kvx
{
namespace testing
{
class MemoryDisplay : public Display
{
  kvxTypeMacro(MemoryDisplay, Display);
  kvxNewMacro(MemoryDisplay);

public:
  struct Line
  {
    int X0, Y0, X1, Y1;
    std::array<unsigned char, 3> Colour;
  };

  // The drawing area and the size of the pictures shown.
  void SetDrawingArea(unsigned int w, unsigned int h)
  {
    m_Width = w;
    m_Height = h;
  }
  void SetInputTexture(int w, int h)
  {
    m_InputTextureWidth = w;
    m_InputTextureHeight = h;
  }

  int GetColorOrder() override { return 1; }
  int Clear() override
  {
    ++Clears;
    return 0;
  }
  using Display::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    ++Pushes;
    PushX = x0;
    PushY = y0;
    PushWidth = x1 - x0;
    PushHeight = y1 - y0;
    size_t const bytes = size_t(PushWidth) * PushHeight * ColorDepth;
    Pixels.assign(static_cast<unsigned char *>(pixels),
                  static_cast<unsigned char *>(pixels) + bytes);
    return 0;
  }
  int PullBytes(unsigned int const &, unsigned int const &, unsigned int const &,
                unsigned int const &, void *) override
  {
    return 0;
  }
  int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
               unsigned char const *const colour) override
  {
    Lines.push_back({x0, y0, x1, y1, {colour[0], colour[1], colour[2]}});
    return 0;
  }
  void ResetWarping() override {}
  int LoadTexture(char const *const) override { return 0; }
  int DisplayMessage(char const *const, int const &, int const &) override { return 0; }

  // The protected patterns, opened for tests.
  void ShowInitialLineImage() override { this->Display::ShowInitialLineImage(); }
  using Display::ShowInitialLineImageWithDrawLineCommands;

  // The pixel (x, y) of the last picture pushed.
  std::array<unsigned char, 3> Pixel(int x, int y) const
  {
    size_t const at = (size_t(y) * PushWidth + x) * ColorDepth;
    return {Pixels[at], Pixels[at + 1], Pixels[at + 2]};
  }

  int Clears = 0;
  int Pushes = 0;
  unsigned int PushX = 0;
  unsigned int PushY = 0;
  unsigned int PushWidth = 0;
  unsigned int PushHeight = 0;
  std::vector<unsigned char> Pixels;
  std::vector<Line> Lines;

protected:
  MemoryDisplay() = default;
  ~MemoryDisplay() override = default;
};
} // namespace testing
} // namespace kvx

#endif
