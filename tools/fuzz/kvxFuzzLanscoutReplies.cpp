// Fuzz target: search replies fed into the reply reader. The first byte
// chooses whether the extended form is accepted; the rest is one datagram,
// read into a cleared 256-byte buffer as the search reads it.
// Links: Lanscout3Objects
#include "kvxSearchReplies.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using kvx::lanscout::SearchReplies;
  if (size == 0)
    return 0;
  bool accept = (data[0] & 1) != 0;
  ++data;
  --size;
  std::uint8_t reply[SearchReplies::ReplySize] = {};
  std::memcpy(reply, data, size < sizeof reply ? size : sizeof reply);
  if (!SearchReplies::HasMagic(reply, size))
    return 0;
  std::uint8_t record[SearchReplies::ReplySize];
  if (SearchReplies::IsExtended(reply, accept))
    SearchReplies::ReadExtended(reply, record);
  else
    SearchReplies::ReadOrdinary(reply, record);
  volatile std::size_t total = SearchReplies::Text(record, 32, 16).size() +
                               SearchReplies::Text(record, 64, 16).size() +
                               SearchReplies::Text(record, 96, 32).size();
  (void)total;
  return 0;
}
