#include "kvxFramebuffer.h"

#include "kvxTrueTypeFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvx
{
namespace platform
{
void Framebuffer::Resize(int width, int height)
{
  m_Width = std::max(width, 0);
  m_Height = std::max(height, 0);
  m_Pixels.assign(static_cast<size_t>(m_Width) * m_Height * 4, 0);
}

uint8_t *Framebuffer::Pixel(int x, int y)
{
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
  {
    return nullptr;
  }
  return m_Pixels.data() + (static_cast<size_t>(y) * m_Width + x) * 4;
}

uint8_t const *Framebuffer::Pixel(int x, int y) const
{
  return const_cast<Framebuffer *>(this)->Pixel(x, y);
}

void Framebuffer::Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a)
{
  for (size_t i = 0; i < m_Pixels.size(); i += 4)
  {
    m_Pixels[i] = b;
    m_Pixels[i + 1] = g;
    m_Pixels[i + 2] = r;
    m_Pixels[i + 3] = a;
  }
}

void Framebuffer::Blit(Framebuffer const &source, int x, int y)
{
  int const x0 = std::max(x, 0);
  int const x1 = std::min(x + source.m_Width, m_Width);
  if (x0 >= x1)
  {
    return;
  }
  for (int row = std::max(y, 0); row < std::min(y + source.m_Height, m_Height); ++row)
  {
    std::memcpy(Pixel(x0, row), source.Pixel(x0 - x, row - y), static_cast<size_t>(x1 - x0) * 4);
  }
}

void Framebuffer::DrawLine(int x0, int y0, int x1, int y1, uint8_t const *bgr)
{
  // Bresenham over 64-bit steps: far-off ends cannot overflow, and only the
  // points inside the picture are written.
  int64_t x = x0;
  int64_t y = y0;
  int64_t const dx = std::llabs(int64_t(x1) - x0);
  int64_t const dy = -std::llabs(int64_t(y1) - y0);
  int const sx = x0 < x1 ? 1 : -1;
  int const sy = y0 < y1 ? 1 : -1;
  int64_t err = dx + dy;
  // A line that never meets the picture is not walked point by point.
  if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= m_Width && x1 >= m_Width) ||
      (y0 >= m_Height && y1 >= m_Height))
  {
    return;
  }
  for (;;)
  {
    if (uint8_t *p = Pixel(static_cast<int>(x), static_cast<int>(y)))
    {
      p[0] = bgr[0];
      p[1] = bgr[1];
      p[2] = bgr[2];
      p[3] = 255;
    }
    if (x == x1 && y == y1)
    {
      break;
    }
    int64_t const e2 = 2 * err;
    if (e2 >= dy)
    {
      err += dy;
      x += sx;
    }
    if (e2 <= dx)
    {
      err += dx;
      y += sy;
    }
  }
}

std::string const &Framebuffer::GetFontFile()
{
  static std::string const file = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
  return file;
}

int Framebuffer::DrawText(std::wstring const &text, int x, int y, uint8_t const *bgr, int size)
{
  TrueTypeFont font;
  if (!font.Load(GetFontFile()))
  {
    return 1;
  }
  font.Draw(text, size,
            [&](int px, int py, uint8_t coverage)
            {
              uint8_t *p = Pixel(x + px, y + py);
              if (!p || coverage == 0)
              {
                return;
              }
              for (int c = 0; c < 3; ++c)
              {
                p[c] =
                    static_cast<uint8_t>((bgr[c] * coverage + p[c] * (255 - coverage) + 127) / 255);
              }
              p[3] = 255;
            });
  return 0;
}
} // namespace platform
} // namespace kvx
