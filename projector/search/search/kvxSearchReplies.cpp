#include "kvxSearchReplies.h"

#include <arpa/inet.h>
#include <cstring>

namespace kvx
{
namespace lanscout
{
namespace
{
void CopyText(uint8_t const *from, std::size_t fromOffset, uint8_t *to, std::size_t toOffset,
              std::size_t width)
{
  std::size_t n = 0;
  while (n < width && from[fromOffset + n] != 0)
    ++n;
  std::memcpy(to + toOffset, from + fromOffset, n);
  std::memset(to + toOffset + n, 0, width - n);
}

void Copy(uint8_t const *from, uint8_t *to, std::size_t offset, std::size_t width)
{
  std::memcpy(to + offset, from + offset, width);
}
} // namespace

uint32_t SearchReplies::Get32(uint8_t const *b, std::size_t o)
{
  return static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 |
         static_cast<uint32_t>(b[o + 2]) << 16 | static_cast<uint32_t>(b[o + 3]) << 24;
}

void SearchReplies::Put32(uint8_t *b, std::size_t o, uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[o + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t SearchReplies::Get16(uint8_t const *b, std::size_t o)
{
  return static_cast<uint16_t>(b[o] | b[o + 1] << 8);
}

void SearchReplies::Put16(uint8_t *b, std::size_t o, uint16_t v)
{
  b[o] = static_cast<uint8_t>(v);
  b[o + 1] = static_cast<uint8_t>(v >> 8);
}

bool SearchReplies::HasMagic(uint8_t const *d, std::size_t length)
{
  return length >= 4 && std::memcmp(d, "QZPJ", 4) == 0;
}

void SearchReplies::PutMagic(uint8_t *bytes)
{
  std::memcpy(bytes, "QZPJ", 4);
}

bool SearchReplies::IsExtended(uint8_t const *reply, bool acceptExtended)
{
  return acceptExtended && reply[4] == ExtendedCode;
}

void SearchReplies::ReadOrdinary(uint8_t const *r, uint8_t *out)
{
  std::memset(out, 0, ReplySize);
  Copy(r, out, 0, 32);
  CopyText(r, 32, out, 32, 16);
  Copy(r, out, 56, 8);
  CopyText(r, 64, out, 64, 16);
  Copy(r, out, 88, 8);
  CopyText(r, 96, out, 96, 32);
  Copy(r, out, 136, 4);
  Copy(r, out, 160, 64);
}

void SearchReplies::ReadExtended(uint8_t const *r, uint8_t *out)
{
  std::memset(out, 0, ReplySize);
  Copy(r, out, 0, 16);
  Put32(out, 16, Get32(r, 16) & ~0x80u);
  Put32(out, 20, Get32(r, 180));
  Put32(out, 24, Get32(r, 184));
  Put32(out, 28, Get32(r, 188));
  CopyText(r, 20, out, 32, 16);
  CopyText(r, 84, out, 64, 16);
  CopyText(r, 148, out, 96, 32);
}

bool SearchReplies::NamesOtherAddress(uint8_t const *reply, bool extended, uint32_t sender)
{
  std::string text = Text(reply, extended ? 20 : 32, 16);
  in_addr named{};
  return inet_pton(AF_INET, text.c_str(), &named) == 1 && named.s_addr != sender;
}

void SearchReplies::PutAddress(uint8_t *record, uint32_t address)
{
  std::string text = Dotted(address);
  std::memset(record + 32, 0, 16);
  std::memcpy(record + 32, text.data(), text.size() < 16 ? text.size() : 16);
}

void SearchReplies::ReadSilent(int kind, uint32_t address, uint8_t *out)
{
  std::memset(out, 0, ReplySize);
  Put32(out, 16, static_cast<uint32_t>(kind));
  Put32(out, 20, 255);
  PutAddress(out, address);
}

std::string SearchReplies::Text(uint8_t const *bytes, std::size_t offset, std::size_t width)
{
  std::size_t n = 0;
  while (n < width && bytes[offset + n] != 0)
    ++n;
  return std::string(reinterpret_cast<char const *>(bytes + offset), n);
}

std::string SearchReplies::Dotted(uint32_t address)
{
  char text[INET_ADDRSTRLEN] = {};
  in_addr a{};
  a.s_addr = address;
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}
} // namespace lanscout
} // namespace kvx
