#include "kvxDirectXFont.h"

#include "kvxSetGet.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kvx
{
namespace d3d = platform::d3d;

namespace
{
// The screen's vertical resolution the point sizes are given for.
int const PixelsPerInch = 96;
// A character is two triangles: six pre-transformed vertices of 7 floats.
std::size_t const FloatsPerVertex = 7;
std::size_t const FlushAfterVertices = 294;

char const *FontFile(unsigned long flags)
{
  bool const bold = (flags & DirectXFont::Bold) != 0;
  bool const italic = (flags & DirectXFont::Italic) != 0;
  if (bold)
  {
    return italic ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf"
                  : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  }
  return italic ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"
                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

void PushVertex(std::vector<float> &out, float x, float y, d3d::D3DCOLOR colour, float u, float v)
{
  float c;
  std::memcpy(&c, &colour, 4);
  out.insert(out.end(), {x, y, 0.9f, 1.0f, c, u, v});
}

// The states the text is drawn with, saved before and put back after.
struct SavedState
{
  d3d::D3DRENDERSTATETYPE render[9] = {
      d3d::D3DRS_ALPHABLENDENABLE, d3d::D3DRS_SRCBLEND, d3d::D3DRS_DESTBLEND,
      d3d::D3DRS_ALPHATESTENABLE,  d3d::D3DRS_ALPHAREF, d3d::D3DRS_ALPHAFUNC,
      d3d::D3DRS_FILLMODE,         d3d::D3DRS_CULLMODE, d3d::D3DRS_ZENABLE};
  std::uint32_t renderValues[9] = {};
  d3d::D3DTEXTURESTAGESTATETYPE stage[6] = {d3d::D3DTSS_COLOROP,   d3d::D3DTSS_COLORARG1,
                                            d3d::D3DTSS_COLORARG2, d3d::D3DTSS_ALPHAOP,
                                            d3d::D3DTSS_ALPHAARG1, d3d::D3DTSS_ALPHAARG2};
  std::uint32_t stageValues[6] = {};
  d3d::D3DSAMPLERSTATETYPE sampler[3] = {d3d::D3DSAMP_MAGFILTER, d3d::D3DSAMP_MINFILTER,
                                         d3d::D3DSAMP_MIPFILTER};
  std::uint32_t samplerValues[3] = {};
  d3d::Texture *texture = nullptr;

  void Save(d3d::Device *device)
  {
    for (int i = 0; i < 9; ++i)
    {
      device->GetRenderState(render[i], &renderValues[i]);
    }
    for (int i = 0; i < 6; ++i)
    {
      device->GetTextureStageState(0, stage[i], &stageValues[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
      device->GetSamplerState(0, sampler[i], &samplerValues[i]);
    }
    texture = device->GetTexture(0);
    if (texture)
    {
      texture->AddRef();
    }
  }
  void Restore(d3d::Device *device)
  {
    for (int i = 0; i < 9; ++i)
    {
      device->SetRenderState(render[i], renderValues[i]);
    }
    for (int i = 0; i < 6; ++i)
    {
      device->SetTextureStageState(0, stage[i], stageValues[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
      device->SetSamplerState(0, sampler[i], samplerValues[i]);
    }
    device->SetTexture(0, texture);
    d3d::SafeRelease(texture);
  }
};
} // namespace

DirectXFont::DirectXFont(char const *face, unsigned long height, unsigned long flags)
    : m_FontName(face ? std::string(face).substr(0, 80) : std::string()), m_FontHeight(height),
      m_Flags(flags)
{
}

DirectXFont::~DirectXFont()
{
  this->InvalidateDeviceObjects();
  this->DeleteDeviceObjects();
}

float DirectXFont::GetLineHeight() const
{
  return (m_Glyphs[0].v1 - m_Glyphs[0].v0) * float(m_TextureHeight) / m_TextScale;
}

d3d::HRESULT DirectXFont::InitDeviceObjects(d3d::Device *device)
{
  if (!device)
  {
    return d3d::D3DERR_INVALIDCALL;
  }
  this->DeleteDeviceObjects();
  m_Device = device;
  m_Device->AddRef();
  m_TextureWidth = m_FontHeight < 16   ? 256
                   : m_FontHeight < 31 ? 512
                   : m_FontHeight < 61 ? 1024
                                       : 2048;
  m_TextScale = 1.0f;
  if (m_TextureWidth > device->GetMaxTextureWidth())
  {
    m_TextScale = float(device->GetMaxTextureWidth()) / float(m_TextureWidth);
    m_TextureWidth = device->GetMaxTextureWidth();
  }
  m_TextureHeight = m_TextureWidth;
  std::ifstream in(FontFile(m_Flags), std::ios::binary);
  std::vector<unsigned char> const bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
  stbtt_fontinfo info;
  if (bytes.empty() ||
      !stbtt_InitFont(&info, bytes.data(), stbtt_GetFontOffsetForIndex(bytes.data(), 0)))
  {
    kvxErrorMacro(<< "No font file for " << m_FontName << ": " << FontFile(m_Flags));
    return d3d::E_FAIL;
  }
  // Points to pixels, as the font height of a device context is given.
  float const pixels = std::round(float(m_FontHeight) * float(PixelsPerInch) * m_TextScale / 72.0f);
  float const scale = stbtt_ScaleForPixelHeight(&info, pixels);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
  int const lineHeight = int(std::ceil(float(ascent - descent) * scale));
  int const baseline = int(std::round(float(ascent) * scale));
  int blankAdvance = 0, blankBearing = 0;
  stbtt_GetCodepointHMetrics(&info, ' ', &blankAdvance, &blankBearing);
  m_Spacing = int(std::ceil(0.3f * float(lineHeight)));

  std::vector<std::uint8_t> coverage(std::size_t(m_TextureWidth) * m_TextureHeight, 0);
  int x = m_Spacing;
  int y = 0;
  for (int c = 32; c < 127; ++c)
  {
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&info, c, &advance, &bearing);
    int const width = int(std::ceil(float(advance) * scale));
    if (x + width + m_Spacing > int(m_TextureWidth))
    {
      x = m_Spacing;
      y += lineHeight + 1;
    }
    if (y + lineHeight > int(m_TextureHeight))
    {
      break;
    }
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetCodepointBitmapBox(&info, c, scale, scale, &x0, &y0, &x1, &y1);
    int const gx = x + int(std::round(float(bearing) * scale));
    int const gy = y + baseline + y0;
    int const gw = std::min(x1 - x0, int(m_TextureWidth) - std::max(gx, 0));
    int const gh = std::min(y1 - y0, int(m_TextureHeight) - std::max(gy, 0));
    if (gw > 0 && gh > 0 && gx >= 0 && gy >= 0)
    {
      stbtt_MakeCodepointBitmap(&info, &coverage[std::size_t(gy) * m_TextureWidth + gx], gw, gh,
                                int(m_TextureWidth), scale, scale, c);
    }
    Glyph &g = m_Glyphs[c - 32];
    g.u0 = float(x - m_Spacing) / float(m_TextureWidth);
    g.v0 = float(y) / float(m_TextureHeight);
    g.u1 = float(x + width + m_Spacing) / float(m_TextureWidth);
    g.v1 = float(y + lineHeight) / float(m_TextureHeight);
    x += width + 2 * m_Spacing;
  }

  d3d::HRESULT hr = device->CreateTexture(m_TextureWidth, m_TextureHeight, 1, 0,
                                          d3d::D3DFMT_A4R4G4B4, d3d::D3DPOOL_MANAGED, &m_Texture);
  if (d3d::Failed(hr))
  {
    return hr;
  }
  d3d::D3DLOCKED_RECT locked;
  hr = m_Texture->LockRect(0, &locked, nullptr, 0);
  if (d3d::Failed(hr))
  {
    return hr;
  }
  for (unsigned row = 0; row < m_TextureHeight; ++row)
  {
    std::uint16_t *texels = reinterpret_cast<std::uint16_t *>(
        static_cast<unsigned char *>(locked.pBits) + row * locked.Pitch);
    for (unsigned column = 0; column < m_TextureWidth; ++column)
    {
      std::uint16_t const alpha = coverage[std::size_t(row) * m_TextureWidth + column] >> 4;
      texels[column] = alpha ? std::uint16_t(alpha << 12 | 0x0FFF) : 0;
    }
  }
  return m_Texture->UnlockRect(0);
}

d3d::HRESULT DirectXFont::RestoreDeviceObjects()
{
  m_Restored = m_Device != nullptr;
  return m_Restored ? d3d::D3D_OK : d3d::D3DERR_INVALIDCALL;
}

d3d::HRESULT DirectXFont::InvalidateDeviceObjects()
{
  m_Restored = false;
  return d3d::D3D_OK;
}

d3d::HRESULT DirectXFont::DeleteDeviceObjects()
{
  d3d::SafeRelease(m_Texture);
  d3d::SafeRelease(m_Device);
  return d3d::D3D_OK;
}

void DirectXFont::Flush(std::vector<float> &vertices)
{
  if (!vertices.empty())
  {
    m_Device->DrawTransformedTriangles(vertices.data(),
                                       std::uint32_t(vertices.size() / FloatsPerVertex));
    vertices.clear();
  }
}

d3d::HRESULT DirectXFont::DrawText(float x, float y, d3d::D3DCOLOR colour, char const *text,
                                   unsigned long flags)
{
  if (!m_Device || !m_Texture || !m_Restored)
  {
    return d3d::E_FAIL;
  }
  if (!text)
  {
    return d3d::D3DERR_INVALIDCALL;
  }
  float const lineHeight = this->GetLineHeight();
  if (flags & (CenteredX | CenteredY))
  {
    d3d::D3DVIEWPORT9 viewport;
    m_Device->GetViewport(&viewport);
    float width = 0, lineWidth = 0, height = lineHeight;
    for (char const *p = text; *p; ++p)
    {
      unsigned char const c = static_cast<unsigned char>(*p);
      if (c == '\n')
      {
        lineWidth = 0;
        height += lineHeight;
      }
      else if (c >= 32 && c < 127)
      {
        Glyph const &g = m_Glyphs[c - 32];
        lineWidth += (g.u1 - g.u0) * float(m_TextureWidth) / m_TextScale - 2.0f * float(m_Spacing);
        width = std::max(width, lineWidth);
      }
    }
    if (flags & CenteredX)
    {
      x = (float(viewport.Width) - width) / 2;
    }
    if (flags & CenteredY)
    {
      y = (float(viewport.Height) - height) / 2;
    }
  }
  SavedState saved;
  saved.Save(m_Device);
  m_Device->SetTexture(0, m_Texture);
  m_Device->SetRenderState(d3d::D3DRS_ALPHABLENDENABLE, 1);
  m_Device->SetRenderState(d3d::D3DRS_SRCBLEND, d3d::D3DBLEND_SRCALPHA);
  m_Device->SetRenderState(d3d::D3DRS_DESTBLEND, d3d::D3DBLEND_INVSRCALPHA);
  m_Device->SetRenderState(d3d::D3DRS_ALPHATESTENABLE, 1);
  m_Device->SetRenderState(d3d::D3DRS_ALPHAREF, 0x08);
  m_Device->SetRenderState(d3d::D3DRS_ALPHAFUNC, d3d::D3DCMP_GREATEREQUAL);
  m_Device->SetRenderState(d3d::D3DRS_FILLMODE, d3d::D3DFILL_SOLID);
  m_Device->SetRenderState(d3d::D3DRS_CULLMODE, d3d::D3DCULL_CCW);
  m_Device->SetRenderState(d3d::D3DRS_ZENABLE, (m_Flags & ZEnable) ? 1 : 0);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_COLOROP, d3d::D3DTOP_MODULATE);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_COLORARG1, d3d::D3DTA_TEXTURE);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_COLORARG2, d3d::D3DTA_DIFFUSE);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_ALPHAOP, d3d::D3DTOP_MODULATE);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG1, d3d::D3DTA_TEXTURE);
  m_Device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
  d3d::D3DTEXTUREFILTERTYPE const filter =
      (flags & Filtered) ? d3d::D3DTEXF_LINEAR : d3d::D3DTEXF_POINT;
  m_Device->SetSamplerState(0, d3d::D3DSAMP_MAGFILTER, filter);
  m_Device->SetSamplerState(0, d3d::D3DSAMP_MINFILTER, filter);
  m_Device->SetSamplerState(0, d3d::D3DSAMP_MIPFILTER, d3d::D3DTEXF_NONE);

  std::vector<float> vertices;
  float const startX = x;
  x -= float(m_Spacing);
  for (char const *p = text; *p; ++p)
  {
    unsigned char const c = static_cast<unsigned char>(*p);
    if (c == '\n')
    {
      x = startX - float(m_Spacing);
      y += lineHeight;
    }
    if (c < 32 || c >= 127)
    {
      continue;
    }
    Glyph const &g = m_Glyphs[c - 32];
    float const w = (g.u1 - g.u0) * float(m_TextureWidth) / m_TextScale;
    float const h = (g.v1 - g.v0) * float(m_TextureHeight) / m_TextScale;
    if (c != ' ')
    {
      // Corners on pixel edges: Direct3D's pixel centres lie on whole numbers.
      float const l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
      PushVertex(vertices, l, b, colour, g.u0, g.v1);
      PushVertex(vertices, l, t, colour, g.u0, g.v0);
      PushVertex(vertices, r, b, colour, g.u1, g.v1);
      PushVertex(vertices, r, t, colour, g.u1, g.v0);
      PushVertex(vertices, r, b, colour, g.u1, g.v1);
      PushVertex(vertices, l, t, colour, g.u0, g.v0);
      if (vertices.size() / FloatsPerVertex > FlushAfterVertices)
      {
        this->Flush(vertices);
      }
    }
    x += w - 2.0f * float(m_Spacing);
  }
  this->Flush(vertices);
  saved.Restore(m_Device);
  return d3d::D3D_OK;
}
} // namespace kvx
