#include "kvxProjectorCommandTable.h"

#include "kvxHelmlinkResultCodes.h"
#include "kvxHelmwire.h"

#include <cstring>

namespace kvx
{
namespace helmlink
{
namespace
{
constexpr ProjectorCommand Entry(std::uint8_t id1, std::uint8_t id2)
{
  return ProjectorCommand{id1, id2, 0, 0, static_cast<std::uint8_t>(id1 | 0x20), id2};
}

constexpr ProjectorCommand Table[ProjectorCommandTable::Count] = {
    Entry(0x02, 0x00), Entry(0x02, 0x01), Entry(0x02, 0x03), Entry(0x02, 0x10), Entry(0x02, 0x11),
    Entry(0x02, 0x12), Entry(0x02, 0x13), Entry(0x02, 0x14), Entry(0x02, 0x15), Entry(0x03, 0x10),
    Entry(0x00, 0xC0), Entry(0x03, 0x03), Entry(0x03, 0x04), Entry(0x03, 0x8A), Entry(0x03, 0x8C),
    Entry(0x00, 0x92), Entry(0x00, 0x88), Entry(0x01, 0x80), Entry(0x01, 0x81), Entry(0x01, 0x82),
    Entry(0x01, 0x84), Entry(0x01, 0x85), Entry(0x01, 0x86), Entry(0x00, 0x81), Entry(0x01, 0xA0),
    Entry(0x01, 0xA1), Entry(0x01, 0xA2), Entry(0x01, 0xA3), Entry(0x00, 0x85), Entry(0x03, 0x95),
    Entry(0x00, 0xC1), Entry(0x00, 0xC2), Entry(0x03, 0x8B), Entry(0x03, 0x05), Entry(0x00, 0xD0),
    Entry(0x01, 0x88), Entry(0x01, 0x90), Entry(0x03, 0x28), Entry(0x03, 0x29), Entry(0x03, 0x2B),
    Entry(0x03, 0x96), Entry(0x00, 0xBF)};
} // namespace

ProjectorCommand const &ProjectorCommandTable::Get(int number)
{
  return Table[number];
}

int ProjectorCommandTable::BuildFrame(helmwire::Helmwire &wire, int number,
                                      std::uint8_t const *data, int length, std::uint8_t *frame)
{
  if (number < 0 || number >= Count || length < 0 || length > MaxDataLength ||
      (length > 0 && !data))
  {
    return code::BadArgument;
  }
  ProjectorCommand const &command = Table[number];
  frame[0] = command.Id1;
  frame[1] = command.Id2;
  frame[2] = command.ProjectorId;
  frame[3] = static_cast<std::uint8_t>((command.ModelCode << 4) | (length >> 8));
  frame[4] = static_cast<std::uint8_t>(length & 0xFF);
  if (length > 0)
  {
    std::memcpy(frame + 5, data, length);
  }
  frame[5 + length] = static_cast<std::uint8_t>(wire.Checksum(frame, length + 5));
  return length + 6;
}
} // namespace helmlink
} // namespace kvx
