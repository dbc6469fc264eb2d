#include "kvxTrueTypeFont.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

namespace kvx
{
namespace platform
{
struct TrueTypeFont::Info
{
  stbtt_fontinfo font;
};

TrueTypeFont::TrueTypeFont() = default;
TrueTypeFont::~TrueTypeFont() = default;

bool TrueTypeFont::Load(std::string const &file)
{
  std::ifstream in(file, std::ios::binary);
  if (!in)
  {
    return false;
  }
  m_Bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto info = std::make_unique<Info>();
  int const offset = stbtt_GetFontOffsetForIndex(m_Bytes.data(), 0);
  if (m_Bytes.empty() || offset < 0 || !stbtt_InitFont(&info->font, m_Bytes.data(), offset))
  {
    return false;
  }
  m_Info = std::move(info);
  return true;
}

void TrueTypeFont::Draw(std::wstring const &text, int size,
                        std::function<void(int, int, uint8_t)> const &plot) const
{
  if (!m_Info || size <= 0)
  {
    return;
  }
  stbtt_fontinfo const *font = &m_Info->font;
  float const scale = stbtt_ScaleForMappingEmToPixels(font, static_cast<float>(size));
  int ascent = 0;
  int descent = 0;
  int gap = 0;
  stbtt_GetFontVMetrics(font, &ascent, &descent, &gap);
  int const baseline = static_cast<int>(std::lround(ascent * scale));
  float pen = 0.0f;
  for (size_t i = 0; i < text.size(); ++i)
  {
    int const cp = static_cast<int>(text[i]);
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(font, cp, &advance, &bearing);
    int w = 0;
    int h = 0;
    int xoff = 0;
    int yoff = 0;
    unsigned char *bitmap = stbtt_GetCodepointBitmap(font, scale, scale, cp, &w, &h, &xoff, &yoff);
    int const left = static_cast<int>(std::lround(pen)) + xoff;
    for (int row = 0; bitmap && row < h; ++row)
    {
      for (int col = 0; col < w; ++col)
      {
        plot(left + col, baseline + yoff + row, bitmap[row * w + col]);
      }
    }
    stbtt_FreeBitmap(bitmap, nullptr);
    pen += advance * scale;
    if (i + 1 < text.size())
    {
      pen += scale * stbtt_GetCodepointKernAdvance(font, cp, static_cast<int>(text[i + 1]));
    }
  }
}
} // namespace platform
} // namespace kvx
