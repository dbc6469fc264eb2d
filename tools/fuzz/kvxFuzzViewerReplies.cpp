// Fuzz target: the viewer and logo transfers fed with projector replies.
// The first byte chooses the transfer (low three bits: viewer modes 0, 1
// and 3, viewer information, cache clear, logo all at once, logo one block,
// logo authority) and the connection type (bits 5 and 6); the rest is the
// projector's side, a byte stream of chunks (kvxFuzzProjectorStream.h), one
// chunk more after each frame sent, then silence, cut into frames by the
// communication library's own assembler. The
// picture is a small bitmap (converted by the image conversion library);
// waits run on a fake clock that takes no real time.
// Links: HelmlinkObjects kvxPlatformHelmwire kvxPlatformHelmview kvxPlatformRegistry Picmill
#include "kvxFakeHelmwire.h"
#include "kvxFuzzProjectorStream.h"
#include "kvxFuzzSupport.h"
#include "kvxHelmlink.h"
#include "kvxHelmlinkClock.h"
#include "kvxHelmlinkProcess.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// A 24-bit 8 × 4 bitmap.
std::string Bitmap()
{
  std::string file(54 + 8 * 3 * 4, '\0');
  auto put = [&](std::size_t at, std::uint32_t v)
  {
    for (int i = 0; i < 4; ++i)
    {
      file[at + i] = static_cast<char>(v >> (8 * i));
    }
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()));
  put(10, 54);
  put(14, 40);
  put(18, 8);
  put(22, 4);
  file[26] = 1;
  file[28] = 24;
  for (std::size_t i = 54; i < file.size(); ++i)
  {
    file[i] = static_cast<char>(i * 37);
  }
  return file;
}

void Run(int kind, int h, std::string const &picture)
{
  std::uint16_t o[4] = {};
  switch (kind)
  {
  case 0:
    PJSetPcViewerFile(h, picture.c_str(), 0, 1, 0, 0);
    break;
  case 1:
    PJSetPcViewerFile(h, picture.c_str(), 1, 1, 1, 0);
    PJSetPcViewerFile(h, picture.c_str(), 1, 1, 1, 0);
    break;
  case 2:
    PJSetPcViewerFile(h, picture.c_str(), 3, 0, 0, 0);
    break;
  case 3:
    PJGetPcViewerInformation(h, &o[0], &o[1], &o[2], &o[3]);
    break;
  case 4:
    PJClearPcViewerCacheFile(h);
    break;
  case 5:
    if (PJInitLogo(h, picture.c_str()) >= 0)
    {
      PJSetLogo(0);
    }
    break;
  case 6:
    if (PJInitLogo(h, picture.c_str()) >= 0)
    {
      PJSetLogo(1);
      PJSetLogo(1);
    }
    break;
  default:
    PJGetLogoAuthority(h, "text");
    break;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  if (size < 1)
  {
    return 0;
  }
  static std::string const picture = kvx::fuzz::WriteInput(Bitmap(), "picture.bmp");
  auto stream = std::make_shared<kvx::fuzz::ProjectorStream>(data + 1, size - 1);
  static kvx::helmlink::HelmlinkFakeClock clock;
  clock.RealSliceUs = 0;
  clock.SliceMs = 250;
  auto fake = std::make_unique<kvx::helmwire::FakeHelmwire>();
  fake->Peer = [stream](int, Bytes const &) { return stream->Answer(); };
  kvx::helmlink::HelmlinkProcess::Reset(std::move(fake), &clock);
  int type = (data[0] >> 5) & 0x03;
  int handle = PJCommDevOpen(type, type == 1 ? "127.0.0.2" : "port", "7142", 1);
  PJSetLanRecoveryParameter(1, 0);
  Run(data[0] & 0x07, handle, picture);
  kvx::helmlink::HelmlinkProcess::Reset(std::make_unique<kvx::helmwire::FakeHelmwire>(), &clock);
  return 0;
}
