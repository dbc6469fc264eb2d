// A display for the test rig: a memory display (pictures kept in memory)
// with kvx::TestDisplayData as its second base, forwarding its operations
// as a real test display does. Reading the display back (what the
// screen-capture camera photographs) gives the composed picture of the fake
// monitors.
#ifndef kvxMemoryTestDisplay_h
#define kvxMemoryTestDisplay_h

#include "kvxMemoryDisplay.h"
#include "kvxTestDisplayData.h"

#include <algorithm>

namespace kvx
{
namespace testing
{
class MemoryTestDisplay : public MemoryDisplay, public TestDisplayData
{
  kvxTypeMacro(MemoryTestDisplay, MemoryDisplay);

public:
  static MemoryTestDisplay *New() { return new (std::nothrow) MemoryTestDisplay; }

  // The size of the composed (camera) picture.
  int Initialize(int width, int height)
  {
    SetInputTexture(width, height);
    InitializeFakeMonitors();
    // The camera photographs the composed picture.
    SetDrawingArea(unsigned(width), unsigned(height));
    return 0;
  }
  void SetShowInitialLineImage(int const &v) { m_ShowInitialLineImage = v; }

  int Clear() override
  {
    MemoryDisplay::Clear();
    PrepareClear(m_ShowInitialLineImage);
    return 0;
  }
  using MemoryDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    MemoryDisplay::PushBytes(x0, y0, x1, y1, pixels);
    PreparePushBytes(x0, y0, x1, y1, pixels);
    return 0;
  }
  // The composed picture, cut or padded to the rectangle asked for.
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    Data2D<unsigned char, 3> *all = GetAllOutputBytes();
    unsigned char *out = static_cast<unsigned char *>(pixels);
    unsigned const w = x1 - x0;
    for (unsigned y = y0; y < y1; ++y)
    {
      for (unsigned x = x0; x < x1; ++x)
      {
        unsigned char *d = out + 3 * (size_t(y - y0) * w + (x - x0));
        bool const inside = all && int(x) < all->GetWidth() && int(y) < all->GetHeight();
        for (int k = 0; k < 3; ++k)
        {
          d[k] = inside ? all->GetPixel(int(x), int(y))[k] : 0;
        }
      }
    }
    if (all)
    {
      all->UnRegister();
    }
    return 0;
  }
  void ResetWarping() override { UninitializeMesh(); }
  int LoadTexture(char const *const) override
  {
    ShowDefaultImage();
    return 0;
  }

protected:
  MemoryTestDisplay() { ConstructorInit(this); }
  ~MemoryTestDisplay() override = default;

private:
  int m_ShowInitialLineImage = 1;
};
} // namespace testing
} // namespace kvx

#endif
