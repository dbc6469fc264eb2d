// kvx::platform::Framebuffer stands in for a GDI+ bitmap and a window's
// device context: a picture of four bytes a pixel (blue, green, red, alpha),
// rows from the top, with the few drawing calls the displays make: solid
// lines one pixel wide and text in a TrueType font (DejaVu Serif stands in
// for "Times New Roman").
//
//   kvx::platform::Framebuffer fb(1920, 1080);
//   fb.Fill(0, 0, 0, 255);
//   unsigned char red[3] = {0, 0, 255};     // blue, green, red
//   fb.DrawLine(0, 0, 100, 100, red);
//   fb.DrawText(L"1", 10, 10, red, 24);
#ifndef kvxFramebuffer_h
#define kvxFramebuffer_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
class Framebuffer
{
public:
  Framebuffer() = default;
  Framebuffer(int width, int height) { Resize(width, height); }

  // Drops the content; negative sizes count as 0.
  void Resize(int width, int height);
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  uint8_t *GetData() { return m_Pixels.data(); }
  uint8_t const *GetData() const { return m_Pixels.data(); }
  // The four bytes of pixel (x, y), or null outside the picture.
  uint8_t *Pixel(int x, int y);
  uint8_t const *Pixel(int x, int y) const;

  void Fill(uint8_t b, uint8_t g, uint8_t r, uint8_t a);
  // Copies `source` with its top-left at (x, y), clipped to this picture.
  void Blit(Framebuffer const &source, int x, int y);
  // Both ends included; colour as blue, green, red; opaque.
  void DrawLine(int x0, int y0, int x1, int y1, uint8_t const *bgr);
  // The text's top-left at (x, y), `size` pixels high (the font's em);
  // 1 when the font cannot be read, else 0.
  int DrawText(std::wstring const &text, int x, int y, uint8_t const *bgr, int size);

  // The font file DrawText uses.
  static std::string const &GetFontFile();

private:
  int m_Width = 0;
  int m_Height = 0;
  std::vector<uint8_t> m_Pixels;
};
} // namespace platform
} // namespace kvx

#endif
