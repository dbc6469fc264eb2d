// Fuzz target: search replies fed into the reply reader, the sender check
// and the selection's entry, as the search takes a datagram from the
// projector at 127.0.0.5. The first byte chooses whether the extended form
// is accepted (bit 0) and the selection's options (the rest); the rest is
// one datagram, read into a cleared 256-byte buffer as the search reads it.
// A reply naming another address is refused; any other gives a record and
// an entry that carry the sender's address.
// Links: Lanscout3Objects
#include "kvxFuzzSupport.h"
#include "kvxSearchReplies.h"
#include "kvxSelectionEntries.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using kvx::lanscout::SearchReplies;
  using kvx::lanscout::SelectionEntries;
  if (size == 0)
    return 0;
  bool accept = (data[0] & 1) != 0;
  std::uint32_t options = data[0] >> 1;
  ++data;
  --size;
  std::uint8_t reply[SearchReplies::ReplySize] = {};
  std::memcpy(reply, data, size < sizeof reply ? size : sizeof reply);
  if (!SearchReplies::HasMagic(reply, size))
    return 0;
  in_addr sender{};
  inet_pton(AF_INET, "127.0.0.5", &sender);
  bool extended = SearchReplies::IsExtended(reply, accept);
  if (SearchReplies::NamesOtherAddress(reply, extended, sender.s_addr))
    return 0;
  std::uint8_t record[SearchReplies::ReplySize];
  if (extended)
    SearchReplies::ReadExtended(reply, record);
  else
    SearchReplies::ReadOrdinary(reply, record);
  SearchReplies::PutAddress(record, sender.s_addr);
  if (SearchReplies::Text(record, 32, 16) != "127.0.0.5")
    kvx::fuzz::Fail("a record that does not carry its sender's address");
  auto entry = SelectionEntries::MakeEntry(record, options);
  if (SelectionEntries::AddressOf(entry) != "127.0.0.5")
    kvx::fuzz::Fail("an entry that does not carry its sender's address");
  volatile std::size_t total = SearchReplies::Text(record, 64, 16).size() +
                               SearchReplies::Text(record, 96, 32).size() +
                               SelectionEntries::StatusOf(entry);
  (void)total;
  return 0;
}
