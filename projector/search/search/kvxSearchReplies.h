// kvx::lanscout::SearchReplies reads the datagrams of the projector search:
// the request built for a search, a reply of the ordinary or the extended
// form turned into the 256-byte result record, and the record of a target
// that never answered. Every reader works on a cleared 256-byte buffer, so
// the bytes past a short datagram read as zero; the texts are copied up to
// their field length and need no terminator.
//
//   uint8_t record[256]; SearchReplies::ReadOrdinary(buffer, record);
#ifndef kvxSearchReplies_h
#define kvxSearchReplies_h

#include <cstddef>
#include <cstdint>
#include <string>

namespace kvx
{
namespace lanscout
{
class SearchReplies
{
public:
  static constexpr std::size_t ReplySize = 256;
  static constexpr std::size_t RequestSize = 128;
  static constexpr uint8_t ExtendedCode = 0x5F;
  static constexpr uint32_t UncheckedMark = 8;

  static uint32_t Get32(uint8_t const *bytes, std::size_t offset);
  static void Put32(uint8_t *bytes, std::size_t offset, uint32_t value);
  static uint16_t Get16(uint8_t const *bytes, std::size_t offset);
  static void Put16(uint8_t *bytes, std::size_t offset, uint16_t value);

  static bool HasMagic(uint8_t const *datagram, std::size_t length);
  static void PutMagic(uint8_t *bytes);
  static bool IsExtended(uint8_t const *reply, bool acceptExtended);

  // A 256-byte reply buffer (zero past the datagram) into a result record.
  static void ReadOrdinary(uint8_t const *reply, uint8_t *record);
  static void ReadExtended(uint8_t const *reply, uint8_t *record);
  // True when the reply's own address text is an address other than
  // `senderNetworkOrder`, the source of its datagram (an empty or unreadable
  // text names none).
  static bool NamesOtherAddress(uint8_t const *reply, bool extended, uint32_t senderNetworkOrder);
  // Writes the address text of a record.
  static void PutAddress(uint8_t *record, uint32_t addressNetworkOrder);
  // The record of a target that did not answer: kind, status 255, address.
  static void ReadSilent(int kind, uint32_t addressNetworkOrder, uint8_t *record);

  // A bounded text of a record or reply (stops at the first zero or the field's end).
  static std::string Text(uint8_t const *bytes, std::size_t offset, std::size_t width);
  static std::string Dotted(uint32_t addressNetworkOrder);
};
} // namespace lanscout
} // namespace kvx

#endif
