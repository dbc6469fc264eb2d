#include "kvxDisplay.h"

#include "kvxColorImage.h"

#include <functional>

namespace kvx
{
namespace
{
using LineDrawer = std::function<void(int x0, int y0, int x1, int y1, unsigned char const *colour)>;

unsigned char const LeftColour[3] = {0, 0, 255};
unsigned char const RightColour[3] = {0, 255, 0};
unsigned char const TopColour[3] = {255, 255, 0};
unsigned char const BottomColour[3] = {0, 255, 255};
unsigned char const OverlapColour[3] = {128, 50, 50};
} // namespace

int Display::PushBytes(int const &, unsigned int const &x0, unsigned int const &y0,
                       unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  return this->PushBytes(x0, y0, x1, y1, pixels);
}

int Display::DrawText(wchar_t *, int const &, int const &, unsigned char *const, int const &)
{
  return 0;
}

namespace
{
// The outline of every used monitor, and the overlap lines of the monitor
// array, in the order and colours of the initial line image.
void DrawInitialLines(DisplayCoordinates const &layout, LineDrawer const &draw)
{
  OverlapMonitorArray const *array = layout.GetMonitorArray();
  for (int i = 0; i < layout.GetNumMonitorUsed(); ++i)
  {
    int l = 0;
    int t = 0;
    int r = 0;
    int b = 0;
    layout.GetGlobalMonitorCoordinates(i, l, t, r, b);
    draw(l, t, l, b - 1, LeftColour);
    draw(r - 1, t, r - 1, b - 1, RightColour);
    draw(l, t, r - 1, t, TopColour);
    draw(l, b - 1, r - 1, b - 1, BottomColour);
    kvxErrorMacro(<< "OverlapMonitorArray should be phased out.");
    int const ox = array ? array->GetDisplaySignalXOverlap() : 0;
    int const oy = array ? array->GetDisplaySignalYOverlap() : 0;
    if (ox > 0)
    {
      draw(l + ox - 1, t, l + ox - 1, b - 1, OverlapColour);
      draw(r - ox, t, r - ox, b - 1, OverlapColour);
    }
    if (oy > 0)
    {
      draw(l, t + oy - 1, r - 1, t + oy - 1, OverlapColour);
      draw(l, b - oy, r - 1, b - oy, OverlapColour);
    }
  }
}
} // namespace

void Display::ShowInitialLineImage()
{
  if (m_InputTextureWidth < 1 || m_InputTextureHeight < 1)
  {
    kvxErrorMacro(<< "No input texture to show the initial line image in (" << m_InputTextureWidth
                  << " x " << m_InputTextureHeight << ")");
    if (m_InputTextureWidth < 0 || m_InputTextureHeight < 0)
    {
      return;
    }
    // An empty texture still gets its (empty) black image, as every display
    // expects one push per initial line image.
    unsigned char none[ColorDepth] = {};
    unsigned int const zero = 0;
    unsigned int const w = static_cast<unsigned int>(m_InputTextureWidth);
    unsigned int const h = static_cast<unsigned int>(m_InputTextureHeight);
    this->PushBytes(zero, zero, w, h, none);
    return;
  }
  ColorImage<unsigned char> *image = ColorImage<unsigned char>::New();
  if (!image)
  {
    kvxErrorMacro(<< "Unable to allocate the initial line image");
    return;
  }
  image->SetWidth(m_InputTextureWidth);
  image->SetHeight(m_InputTextureHeight);
  if (image->Allocate() != 0)
  {
    kvxErrorMacro(<< "Unable to allocate the initial line image of " << m_InputTextureWidth << " x "
                  << m_InputTextureHeight);
    image->Release();
    return;
  }
  image->Zero();
  // Desktop coordinates only fit the picture when the drawing area has its size.
  if (m_Width == static_cast<unsigned int>(m_InputTextureWidth) &&
      m_Height == static_cast<unsigned int>(m_InputTextureHeight))
  {
    DrawInitialLines(*this, [image](int x0, int y0, int x1, int y1, unsigned char const *colour)
                     { image->DrawLine(colour, x0, y0, x1, y1); });
  }
  unsigned int const zero = 0;
  unsigned int const w = static_cast<unsigned int>(m_InputTextureWidth);
  unsigned int const h = static_cast<unsigned int>(m_InputTextureHeight);
  this->PushBytes(zero, zero, w, h, image->GetDataPointer());
  image->Release();
}

void Display::ShowInitialLineImageWithDrawLineCommands()
{
  DrawInitialLines(*this, [this](int x0, int y0, int x1, int y1, unsigned char const *colour)
                   { this->DrawLine(x0, y0, x1, y1, colour); });
}

void Display::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Show Initial Line Image: " << m_ShowInitialLineImage << "\n";
}
} // namespace kvx
