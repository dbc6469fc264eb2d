#include "kvxBitmapCodec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kvx
{
namespace codecs
{
namespace
{
constexpr int MaxSide = 65535;

bool SaneSize(int width, int height)
{
  return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide;
}

bool WithinPixelLimit(int64_t width, int64_t height, int64_t maxPixels, std::string &why)
{
  if (width * height > maxPixels)
  {
    char message[160];
    std::snprintf(message, sizeof message, "%lld x %lld pixels, more than the limit of %lld",
                  static_cast<long long>(width), static_cast<long long>(height),
                  static_cast<long long>(maxPixels));
    why = message;
    return false;
  }
  return true;
}

uint16_t U16(unsigned char const *p)
{
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(unsigned char const *p)
{
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
} // namespace

BitmapResult DecodeBitmap(std::string const &file, BitmapAllocator const &allocate,
                          std::int64_t maxPixels, std::string &why)
{
  auto const *d = reinterpret_cast<unsigned char const *>(file.data());
  size_t const size = file.size();
  if (size < 26)
  {
    why = "bitmap header truncated";
    return BitmapResult::Undecodable;
  }
  uint32_t const offset = U32(d + 10);
  uint32_t const headerSize = U32(d + 14);
  int64_t width, height;
  int bits, compression = 0;
  uint32_t colours = 0;
  size_t paletteEntry = 4;
  if (headerSize == 12)
  {
    width = U16(d + 18);
    height = int16_t(U16(d + 20));
    bits = U16(d + 24);
    paletteEntry = 3;
  }
  else if (headerSize >= 40 && size >= 14 + 40)
  {
    width = int32_t(U32(d + 18));
    height = int32_t(U32(d + 22));
    bits = U16(d + 28);
    compression = int(U32(d + 30));
    colours = U32(d + 46);
  }
  else
  {
    why = "unknown bitmap header";
    return BitmapResult::Undecodable;
  }
  bool const topDown = height < 0;
  height = topDown ? -height : height;
  if (!SaneSize(int(std::min<int64_t>(width, INT32_MAX)),
                int(std::min<int64_t>(height, INT32_MAX))))
  {
    why = "bitmap size out of range";
    return BitmapResult::Undecodable;
  }
  if (!WithinPixelLimit(width, height, maxPixels, why))
  {
    return BitmapResult::TooLarge;
  }
  bool const bitfields32 = compression == 3 && bits == 32;
  if ((compression != 0 && !bitfields32) ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
  {
    why = "unsupported bitmap encoding";
    return BitmapResult::Undecodable;
  }
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu}; // red, green, blue
  if (bitfields32 && size >= 14 + 40 + 12)
  {
    masks[0] = U32(d + 54);
    masks[1] = U32(d + 58);
    masks[2] = U32(d + 62);
  }
  std::vector<unsigned char> palette(256 * 3, 0);
  if (bits <= 8)
  {
    uint32_t const count = colours ? std::min<uint32_t>(colours, 1u << bits) : (1u << bits);
    size_t const at = 14 + headerSize;
    if (at + count * paletteEntry > size)
    {
      why = "bitmap palette truncated";
      return BitmapResult::Undecodable;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
      std::memcpy(&palette[3 * i], d + at + i * paletteEntry, 3);
    }
  }
  uint64_t const stride = ((uint64_t(width) * bits + 31) / 32) * 4;
  if (offset > size || stride * uint64_t(height) > size - offset)
  {
    why = "bitmap pixels truncated";
    return BitmapResult::Undecodable;
  }
  unsigned char *out = allocate(int(width), int(height));
  if (!out)
  {
    return BitmapResult::AllocationFailed;
  }
  auto shiftOf = [](uint32_t m)
  {
    int s = 0;
    while (m && !(m & 1u))
    {
      m >>= 1;
      ++s;
    }
    return s;
  };
  for (int64_t y = 0; y < height; ++y)
  {
    unsigned char const *row = d + offset + stride * uint64_t(topDown ? y : height - 1 - y);
    unsigned char *dst = out + y * width * 3;
    for (int64_t x = 0; x < width; ++x, dst += 3)
    {
      switch (bits)
      {
      case 24:
        std::memcpy(dst, row + 3 * x, 3);
        break;
      case 32:
        if (!bitfields32)
        {
          std::memcpy(dst, row + 4 * x, 3);
        }
        else
        {
          uint32_t const v = U32(row + 4 * x);
          for (int c = 0; c < 3; ++c)
          {
            uint32_t const m = masks[c];
            uint32_t const part = m ? (v & m) >> shiftOf(m) : 0;
            uint32_t const top = m ? m >> shiftOf(m) : 1;
            dst[2 - c] = (unsigned char)(top ? part * 255u / top : 0);
          }
        }
        break;
      default:
      {
        int const perByte = 8 / bits;
        unsigned const byte = row[x / perByte];
        unsigned const index = (byte >> (8 - bits * (1 + int(x % perByte)))) & ((1u << bits) - 1u);
        std::memcpy(dst, &palette[3 * index], 3);
        break;
      }
      }
    }
  }
  return BitmapResult::Ok;
}
} // namespace codecs
} // namespace kvx
