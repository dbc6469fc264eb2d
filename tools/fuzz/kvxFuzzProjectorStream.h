// The projector's side of the projector control fuzz targets: the input's
// chunks (a two-byte length, little-endian, then that many bytes) make one
// byte stream, one chunk more after each frame the library sends, and the
// communication library's own frame assembler cuts it into the frames the
// library receives, as its TCP and serial channels do: every frame is as
// long as its header says, stray bytes and floods included.
//
//   auto stream = std::make_shared<kvx::fuzz::ProjectorStream>(data + 1, size - 1);
//   fake->Peer = [stream](int, Bytes const &) { return stream->Answer(); };
#ifndef kvxFuzzProjectorStream_h
#define kvxFuzzProjectorStream_h

#include "kvxFakeHelmwire.h"
#include "kvxFrameAssembler.h"
#include "kvxFuzzSupport.h"
#include "kvxHelmwire.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace kvx
{
namespace fuzz
{
class ProjectorStream
{
public:
  ProjectorStream(std::uint8_t const *data, std::size_t size)
  {
    for (std::size_t at = 0; at + 2 <= size;)
    {
      std::size_t length = data[at] | (data[at + 1] << 8);
      at += 2;
      length = length < size - at ? length : size - at;
      m_Chunks.emplace_back(data + at, data + at + length);
      at += length;
    }
  }

  // The frames that the next chunk completes.
  helmwire::FakeHelmwire::Frames Answer()
  {
    helmwire::FakeHelmwire::Frames frames;
    if (m_Chunks.empty())
    {
      return frames;
    }
    std::vector<std::uint8_t> const chunk = std::move(m_Chunks.front());
    m_Chunks.pop_front();
    std::uint8_t buffer[helmwire::ReceiveBufferSize];
    for (std::size_t at = 0; at < chunk.size();)
    {
      int const added = m_Frames.Add(chunk.data() + at, static_cast<int>(chunk.size() - at));
      at += static_cast<std::size_t>(added);
      int taken = 0;
      for (int length; (length = m_Frames.Take(buffer, true)) > 0; ++taken)
      {
        if (length > helmwire::MaxFrameLength)
        {
          Fail("a frame longer than its header allows");
        }
        frames.emplace_back(buffer, buffer + length);
      }
      if (added == 0 && taken == 0)
      {
        Fail("the frame assembler is full and holds no frame");
      }
    }
    if (m_Frames.Pending() > helmwire::FrameAssembler::Capacity)
    {
      Fail("the frame assembler holds more than a frame and a read");
    }
    return frames;
  }

private:
  std::deque<std::vector<std::uint8_t>> m_Chunks;
  helmwire::FrameAssembler m_Frames;
};
} // namespace fuzz
} // namespace kvx

#endif
