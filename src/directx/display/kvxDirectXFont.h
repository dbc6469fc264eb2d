// kvx::DirectXFont draws short texts on a Direct3D device: the printable
// ASCII characters are rasterised once into a glyph texture (DejaVu Sans
// stands in for "Arial" and the other faces), and a text is drawn as
// pre-transformed quads over it, with the device's state saved around the
// drawing. Companion of the Direct3D display.
//
//   kvx::DirectXFont font("Arial", 12, kvx::DirectXFont::Bold);
//   font.InitDeviceObjects(device); font.RestoreDeviceObjects();
//   font.DrawText(10, 10, 0xFF64FF64, "Ready", 0);
#ifndef kvxDirectXFont_h
#define kvxDirectXFont_h

#include "kvxD3DDevice.h"

#include <string>
#include <vector>

namespace kvx
{
class DirectXFont
{
public:
  enum Flags
  {
    Bold = 1,
    Italic = 2,
    ZEnable = 4
  };
  enum DrawFlags
  {
    CenteredX = 1,
    CenteredY = 2,
    Filtered = 8
  };

  DirectXFont(char const *face, unsigned long height, unsigned long flags = 0);
  ~DirectXFont();
  DirectXFont(DirectXFont const &) = delete;
  DirectXFont &operator=(DirectXFont const &) = delete;

  // The glyph texture on `device`; E_FAIL when no font file can be read.
  platform::d3d::HRESULT InitDeviceObjects(platform::d3d::Device *device);
  platform::d3d::HRESULT RestoreDeviceObjects();
  platform::d3d::HRESULT InvalidateDeviceObjects();
  platform::d3d::HRESULT DeleteDeviceObjects();
  platform::d3d::HRESULT DrawText(float x, float y, platform::d3d::D3DCOLOR colour,
                                  char const *text, unsigned long flags);

  std::string const &GetFontName() const { return m_FontName; }
  unsigned long GetFontHeight() const { return m_FontHeight; }
  unsigned GetTextureWidth() const { return m_TextureWidth; }
  float GetTextScale() const { return m_TextScale; }
  // The height of a line of text in pixels.
  float GetLineHeight() const;

private:
  struct Glyph
  {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  };
  void Flush(std::vector<float> &vertices);

  std::string m_FontName;
  unsigned long m_FontHeight;
  unsigned long m_Flags;
  platform::d3d::Device *m_Device = nullptr;
  platform::d3d::Texture *m_Texture = nullptr;
  unsigned m_TextureWidth = 0;
  unsigned m_TextureHeight = 0;
  float m_TextScale = 1.0f;
  int m_Spacing = 0;
  bool m_Restored = false;
  Glyph m_Glyphs[128 - 32];
};
} // namespace kvx

#endif
