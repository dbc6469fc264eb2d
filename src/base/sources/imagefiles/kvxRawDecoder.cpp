#include "kvxRawDecoder.h"

#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <libraw/libraw.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace kvx
{
namespace raw
{
namespace
{
class LibRawDecoder : public Decoder
{
public:
  LibRawDecoder() : m_Raw(new (std::nothrow) LibRaw(0)) {}
  ~LibRawDecoder() override { FreePicture(); }

  bool Decode(char const *path, std::string &why) override
  {
    if (!m_Raw)
    {
      why = "no memory for the decoder";
      return false;
    }
    libraw_output_params_t &o = m_Raw->imgdata.params;
    o.user_qual = 0;     // bilinear interpolation
    o.use_camera_wb = 1; // the camera's white balance
    o.output_bps = 16;   // 16 bits a sample,
    o.gamm[0] = 1.0;     // no gamma curve
    o.gamm[1] = 1.0;
    o.no_auto_bright = 1; // and no brightening
    int r = m_Raw->open_file(path);
    if (r == LIBRAW_SUCCESS)
    {
      libraw_image_sizes_t const &size = m_Raw->imgdata.sizes;
      int64_t const pixels =
          std::max(int64_t(size.raw_width) * size.raw_height, int64_t(size.width) * size.height);
      if (pixels > m_MaximumPixels)
      {
        why = std::to_string(std::max(size.raw_width, size.width)) + " x " +
              std::to_string(std::max(size.raw_height, size.height)) +
              " pixels, more than the limit of " + std::to_string(m_MaximumPixels);
        FreePicture();
        return false;
      }
      r = m_Raw->unpack();
    }
    if (r == LIBRAW_SUCCESS)
    {
      r = m_Raw->dcraw_process();
    }
    if (r == LIBRAW_SUCCESS)
    {
      m_Image = m_Raw->dcraw_make_mem_image(&r);
    }
    if (r != LIBRAW_SUCCESS || !m_Image)
    {
      why = libraw_strerror(r);
      FreePicture();
      return false;
    }
    if (m_Image->type != LIBRAW_IMAGE_BITMAP || m_Image->colors != 3 || m_Image->bits != 16)
    {
      why = "the decoder gave no 16-bit colour picture";
      FreePicture();
      return false;
    }
    return true;
  }

  int GetWidth() const override { return m_Image ? int(m_Image->width) : 0; }
  int GetHeight() const override { return m_Image ? int(m_Image->height) : 0; }
  uint16_t const *GetRow(int y) const override
  {
    return reinterpret_cast<uint16_t const *>(m_Image->data) + size_t(y) * m_Image->width * 3;
  }
  void FreePicture() override
  {
    if (m_Image)
    {
      LibRaw::dcraw_clear_mem(m_Image);
      m_Image = nullptr;
    }
    if (m_Raw)
    {
      m_Raw->recycle();
    }
  }

private:
  std::unique_ptr<LibRaw> m_Raw;
  libraw_processed_image_t *m_Image = nullptr;
};

std::mutex g_DecodeMutex;
DecoderFactory g_Factory;

std::unique_ptr<Decoder> MakeDecoder()
{
  if (g_Factory)
  {
    return g_Factory();
  }
  return std::make_unique<LibRawDecoder>();
}

// Reads TIFF structures of a raw file through bounded, seeking reads.
class TiffWalker
{
public:
  explicit TiffWalker(FILE *f) : m_File(f) {}

  bool Header(uint32_t &ifd0)
  {
    unsigned char h[8];
    if (!Read(0, h, 8))
    {
      return false;
    }
    if (h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0)
    {
      m_Little = true;
    }
    else if (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42)
    {
      m_Little = false;
    }
    else
    {
      return false;
    }
    ifd0 = U32(h + 4);
    return true;
  }

  struct Entry
  {
    uint16_t Tag, Type;
    uint32_t Count;
    unsigned char Value[4];
  };

  // The entries of the directory at `offset` (at most 1000).
  bool Directory(uint32_t offset, std::vector<Entry> &entries)
  {
    unsigned char n[2];
    if (!Read(offset, n, 2))
    {
      return false;
    }
    uint16_t const count = U16(n);
    if (count > 1000)
    {
      return false;
    }
    std::vector<unsigned char> raw(size_t(count) * 12);
    if (count && !Read(offset + 2, raw.data(), raw.size()))
    {
      return false;
    }
    entries.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
      unsigned char const *e = &raw[12 * i];
      entries[i].Tag = U16(e);
      entries[i].Type = U16(e + 2);
      entries[i].Count = U32(e + 4);
      std::memcpy(entries[i].Value, e + 8, 4);
    }
    return true;
  }

  // The 16-bit values of a SHORT entry (at most 4096).
  bool Shorts(Entry const &e, std::vector<uint16_t> &values)
  {
    if (e.Type != 3 || e.Count == 0 || e.Count > 4096)
    {
      return false;
    }
    std::vector<unsigned char> bytes(size_t(e.Count) * 2);
    if (bytes.size() <= 4)
    {
      std::memcpy(bytes.data(), e.Value, bytes.size());
    }
    else if (!Read(U32(e.Value), bytes.data(), bytes.size()))
    {
      return false;
    }
    values.resize(e.Count);
    for (size_t i = 0; i < e.Count; ++i)
    {
      values[i] = U16(&bytes[2 * i]);
    }
    return true;
  }

  bool Text(Entry const &e, std::string &text)
  {
    // A text of no characters has no terminating zero either: not a text.
    if (e.Type != 2 || e.Count == 0 || e.Count > 4096)
    {
      return false;
    }
    std::vector<char> bytes(e.Count);
    if (e.Count <= 4)
    {
      std::memcpy(bytes.data(), e.Value, e.Count);
    }
    else if (!Read(U32(e.Value), bytes.data(), bytes.size()))
    {
      return false;
    }
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    return true;
  }

  uint32_t Offset(Entry const &e) const { return U32(e.Value); }

private:
  bool Read(uint64_t offset, void *dst, size_t n)
  {
    return std::fseek(m_File, long(offset), SEEK_SET) == 0 && std::fread(dst, 1, n, m_File) == n;
  }
  uint16_t U16(unsigned char const *p) const
  {
    return m_Little ? uint16_t(p[0] | (p[1] << 8)) : uint16_t((p[0] << 8) | p[1]);
  }
  uint32_t U32(unsigned char const *p) const
  {
    return m_Little ? uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                          (uint32_t(p[3]) << 24)
                    : (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) |
                          uint32_t(p[3]);
  }

  FILE *m_File;
  bool m_Little = true;
};

int Undecodable(char const *path, std::string const &why)
{
  std::string const text = std::string("Could not decode image file: ") + path;
  kvxErrorMacro(<< text << " (" << why << ")");
  return ErrorHelper::ErrorWithCustomMessage(KVX_FAILED_TO_READ_IMAGE, text.c_str());
}

// Row y of the cut in blue, green, red order.
void CopyRowReversed(uint16_t const *src, int count, uint16_t *dst)
{
  for (int x = 0; x < count; ++x, src += 3, dst += 3)
  {
    dst[0] = src[2];
    dst[1] = src[1];
    dst[2] = src[0];
  }
}
} // namespace

void SetDecoderFactory(DecoderFactory factory)
{
  std::lock_guard<std::mutex> lock(g_DecodeMutex);
  g_Factory = std::move(factory);
}

bool ReadRecordedPictureSize(char const *path, int &width, int &height)
{
  FILE *f = std::fopen(path, "rb");
  if (!f)
  {
    return false;
  }
  TiffWalker tiff(f);
  bool found = false;
  uint32_t ifd0 = 0;
  std::vector<TiffWalker::Entry> entries;
  uint32_t exif = 0;
  std::string make;
  if (tiff.Header(ifd0) && tiff.Directory(ifd0, entries))
  {
    for (auto const &e : entries)
    {
      if (e.Tag == 0x010F)
      {
        tiff.Text(e, make);
      }
      else if (e.Tag == 0x8769)
      {
        exif = tiff.Offset(e);
      }
    }
  }
  uint32_t makerNote = 0;
  // Only Canon maker notes have this layout.
  if (exif && make.find("Canon") != std::string::npos && tiff.Directory(exif, entries))
  {
    for (auto const &e : entries)
    {
      if (e.Tag == 0x927C)
      {
        makerNote = tiff.Offset(e);
      }
    }
  }
  if (makerNote && tiff.Directory(makerNote, entries))
  {
    std::vector<uint16_t> v;
    for (auto const &e : entries)
    {
      if (e.Tag == 0x0012 && tiff.Shorts(e, v) && v.size() >= 4 && v[2] && v[3])
      {
        width = v[2];
        height = v[3];
        found = true;
      }
      else if (e.Tag == 0x0026 && tiff.Shorts(e, v) && v.size() >= 8 && v[6] && v[7])
      {
        width = v[6];
        height = v[7];
        found = true;
      }
    }
  }
  std::fclose(f);
  return found;
}

std::string TemporaryNameFor(char const *path)
{
  std::string name = path;
  size_t const slash = name.find_last_of('/');
  size_t const dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
  {
    name.erase(dot);
  }
  return name + ".tmp";
}

int DecodeAndHandOver(char const *path, SampleAllocator const &allocate, int64_t maxPixels)
{
  std::lock_guard<std::mutex> lock(g_DecodeMutex);
  std::unique_ptr<Decoder> decoder = MakeDecoder();
  std::string why;
  if (decoder)
  {
    decoder->SetMaximumPixels(maxPixels);
  }
  if (!decoder || !decoder->Decode(path, why))
  {
    return Undecodable(path, why);
  }
  int const fullWidth = decoder->GetWidth();
  int const fullHeight = decoder->GetHeight();
  if (fullWidth <= 0 || fullHeight <= 0)
  {
    return Undecodable(path, "the decoder gave an empty picture");
  }
  if (int64_t(fullWidth) * fullHeight > maxPixels)
  {
    return Undecodable(path, std::to_string(fullWidth) + " x " + std::to_string(fullHeight) +
                                 " pixels, more than the limit of " + std::to_string(maxPixels));
  }
  int width = fullWidth;
  int height = fullHeight;
  if (ReadRecordedPictureSize(path, width, height))
  {
    // A recorded size larger than the decoded picture is cut to it.
    width = std::min(width, fullWidth);
    height = std::min(height, fullHeight);
  }
  int const x0 = (fullWidth - width) / 2;
  int const y0 = (fullHeight - height) / 2;
  uint64_t const bytes = uint64_t(width) * uint64_t(height) * 6;
  if (bytes < TemporaryFileThreshold)
  {
    uint16_t *out = allocate(width, height);
    if (!out)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    for (int y = 0; y < height; ++y)
    {
      CopyRowReversed(decoder->GetRow(y0 + y) + size_t(x0) * 3, width, out + size_t(y) * width * 3);
    }
    return 0;
  }
  // Large pictures: park the cut on disk so that the decoder's picture and
  // the output never occupy memory together.
  std::string const temporary = TemporaryNameFor(path);
  FILE *f = std::fopen(temporary.c_str(), "wb");
  if (!f)
  {
    std::perror(temporary.c_str());
    kvxErrorMacro(<< "Could not create " << temporary << ": " << std::strerror(errno));
    return KVX_FAILURE;
  }
  std::vector<uint16_t> row(size_t(width) * 3);
  bool ok = true;
  for (int y = 0; ok && y < height; ++y)
  {
    CopyRowReversed(decoder->GetRow(y0 + y) + size_t(x0) * 3, width, row.data());
    ok = std::fwrite(row.data(), sizeof(uint16_t), row.size(), f) == row.size();
  }
  ok = std::fclose(f) == 0 && ok;
  decoder->FreePicture();
  uint16_t *out = ok ? allocate(width, height) : nullptr;
  if (ok && out)
  {
    f = std::fopen(temporary.c_str(), "rb");
    ok = f && std::fread(out, 1, size_t(bytes), f) == size_t(bytes);
    if (f)
    {
      std::fclose(f);
    }
  }
  if (std::remove(temporary.c_str()) != 0)
  {
    std::fprintf(stderr, "Error deleting file %s: %s\n", temporary.c_str(), std::strerror(errno));
  }
  if (!ok)
  {
    kvxErrorMacro(<< "Could not pass the picture of " << path << " through " << temporary);
    return KVX_FAILURE;
  }
  return out ? 0 : KVX_FAILED_TO_ALLOCATE_MEMORY;
}
} // namespace raw
} // namespace kvx
