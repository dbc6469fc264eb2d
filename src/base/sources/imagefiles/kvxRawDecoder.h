// The raw-picture decoder behind kvx::RawImageReader16bit and
// kvx::RawImageReader, and the hand-over of its picture: cut and centred to
// the size the camera records in its maker notes, turned into blue, green,
// red 16-bit samples. The decoder runs with fixed options (bilinear
// interpolation, the camera's white balance, 16 bits without gamma or
// brightening) and serves one decode at a time in the process. Tests replace
// the decoder through SetDecoderFactory.
#ifndef kvxRawDecoder_h
#define kvxRawDecoder_h

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvx
{
namespace raw
{
class Decoder
{
public:
  virtual ~Decoder() = default;
  // Decodes the whole picture; false with `why` set when it cannot.
  virtual bool Decode(char const *path, std::string &why) = 0;
  // Pictures of more pixels are refused before they are unpacked.
  virtual void SetMaximumPixels(int64_t pixels) { m_MaximumPixels = pixels; }
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Row y of the decoded picture: red, green, blue 16-bit samples a pixel.
  virtual uint16_t const *GetRow(int y) const = 0;
  // Frees the decoder's working picture.
  virtual void FreePicture() = 0;

protected:
  int64_t m_MaximumPixels = 250000000;
};

using DecoderFactory = std::function<std::unique_ptr<Decoder>()>;
// The LibRaw decoder when `factory` is empty.
void SetDecoderFactory(DecoderFactory factory);

// Gives the buffer of width × height × 3 samples for the handed-over
// picture; null when it cannot be had.
using SampleAllocator = std::function<uint16_t *(int width, int height)>;

// Decodes `path` and hands the cut picture to `allocate`'s buffer. Pictures
// of 100000000 bytes or more pass through "<name>.tmp" so that the decoder's
// picture is freed before the buffer is allocated. 0, 113 with a custom text
// (undecodable, or more than `maxPixels` pixels), 89, or 1 (the temporary
// file failed).
int DecodeAndHandOver(char const *path, SampleAllocator const &allocate,
                      int64_t maxPixels = 250000000);

// The picture size recorded in a Canon raw file's maker notes: values 2 and
// 3 of tag 0x0012 or values 6 and 7 of tag 0x0026, the tag read last
// winning. False when the file has neither.
bool ReadRecordedPictureSize(char const *path, int &width, int &height);

// "<name>.tmp": the last extension of the file name replaced.
std::string TemporaryNameFor(char const *path);

// The byte size at and above which the picture passes through the file.
constexpr uint64_t TemporaryFileThreshold = 100000000ull;
} // namespace raw
} // namespace kvx

#endif
