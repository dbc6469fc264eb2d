#include "kvxLzwStripEncoder.h"

#include <cstring>

namespace kvx
{
namespace
{
// At most 4094 codes: one slot in sixteen taken, so that few lookups meet
// another string first (a mispredicted branch each); clearing the 128 KB
// at a reset costs less than those.
constexpr int TableBits = 16;
constexpr uint32_t TableSize = 1u << TableBits;
constexpr int Shift = TableBits - 12; // a code's place in a slot number
constexpr int MaxCodes = 4096;
constexpr unsigned CodeClear = 256;
constexpr unsigned CodeEnd = 257;
constexpr int CodeFirst = 258;
constexpr int CodeLimit = 4094; // the table is reset when this code is reached
constexpr int MinBits = 9;
constexpr long RatioCheckGap = 10000;

// A fixed random word per byte. A string's slot is its prefix code spread
// over the table and mixed with the byte's word: from one code to the next
// lookup is a shift and an exclusive or, where a multiplicative hash of the
// whole key would lengthen every step of the chain of lookups.
struct ByteMix
{
  uint32_t Value[256];

  constexpr ByteMix() : Value()
  {
    uint32_t s = 0x9E3779B9u;
    for (uint32_t &v : Value)
    {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      v = s & (TableSize - 1);
    }
  }
};
constexpr ByteMix Mix;

// MSB-first packing of variable-width codes: whole bytes are stored eight
// at a time with no branch, the output having room to spare.
class BitWriter
{
public:
  explicit BitWriter(unsigned char *out) : m_Out(out) {}

  void Put(unsigned code, int bits)
  {
    m_Bits = (m_Bits << bits) | code;
    m_Pending += bits;
    uint64_t const word = m_Bits << (64 - m_Pending);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t const bigEndian = __builtin_bswap64(word);
    std::memcpy(m_Out, &bigEndian, 8);
#else
    for (int k = 0; k < 8; ++k)
    {
      m_Out[k] = (unsigned char)(word >> (56 - 8 * k));
    }
#endif
    m_Out += m_Pending >> 3;
    m_Pending &= 7;
  }

  // Writes out what is pending, the last byte padded with zero bits.
  unsigned char *Finish()
  {
    if (m_Pending > 0)
    {
      *m_Out++ = (unsigned char)(m_Bits << (8 - m_Pending));
      m_Pending = 0;
    }
    return m_Out;
  }

private:
  unsigned char *m_Out;
  uint64_t m_Bits = 0;
  int m_Pending = 0;
};
} // namespace

LzwStripEncoder::LzwStripEncoder() : m_Table(TableSize), m_Strings(MaxCodes) {}

void LzwStripEncoder::ClearTable()
{
  std::memset(m_Table.data(), 0, TableSize * sizeof(uint16_t));
}

void LzwStripEncoder::Encode(unsigned char const *in, size_t n, std::vector<unsigned char> &out)
{
  out.clear();
  if (!in || n == 0)
  {
    return;
  }
  // At most one 12-bit code per input byte, a clear code per table fill or
  // ratio check, the first and last codes, and the writer's eight bytes
  // past the end. The codes go to a block kept from strip to strip, so no
  // strip pays for clearing its worst-case size.
  size_t const room = n + n / 2 + n / 256 + 32;
  if (m_Scratch.size() < room)
  {
    m_Scratch.resize(room);
  }
  BitWriter writer(m_Scratch.data());
  int bits = MinBits;
  int maxCode = (1 << MinBits) - 1;
  int nextCode = CodeFirst;
  long inCount = 1;
  long outCount = 0; // in bits
  long checkpoint = RatioCheckGap;
  long ratio = 0;
  auto put = [&](unsigned code)
  {
    writer.Put(code, bits);
    outCount += bits;
  };
  auto reset = [&]()
  {
    ClearTable();
    ratio = 0;
    inCount = 0;
    outCount = 0;
    nextCode = CodeFirst;
    put(CodeClear);
    bits = MinBits;
    maxCode = (1 << MinBits) - 1;
  };
  ClearTable();
  put(CodeClear);
  uint16_t *const table = m_Table.data();
  uint32_t *const strings = m_Strings.data();
  // The current string's code, and the table's slots, hold codes shifted
  // into place for the slot number: from one found code to the next lookup
  // is a single exclusive or.
  unsigned prefix = unsigned(in[0]) << Shift;
  for (size_t i = 1; i < n; ++i)
  {
    unsigned const c = in[i];
    ++inCount;
    uint32_t const key = (prefix << (8 - Shift)) | c;
    uint32_t slot = prefix ^ Mix.Value[c];
    unsigned code;
    bool found = false;
    while ((code = table[slot]) != 0)
    {
      if (strings[code >> Shift] == key)
      {
        found = true;
        break;
      }
      slot = (slot + 1) & (TableSize - 1);
    }
    if (found)
    {
      prefix = code;
      continue;
    }
    put(prefix >> Shift);
    prefix = c << Shift;
    table[slot] = uint16_t(nextCode << Shift);
    strings[nextCode] = key;
    if (++nextCode == CodeLimit)
    {
      reset();
    }
    else if (nextCode > maxCode)
    {
      ++bits;
      maxCode = (1 << bits) - 1;
    }
    else if (inCount >= checkpoint)
    {
      // The ratio is input bytes per output bit, 24.8 fixed point; the
      // table starts over once it stops improving.
      checkpoint = inCount + RatioCheckGap;
      long r = 0;
      if (inCount > 0x007fffff)
      {
        long const scaled = outCount >> 8;
        r = scaled == 0 ? 0x7fffffff : inCount / scaled;
      }
      else
      {
        r = (inCount << 8) / outCount;
      }
      if (r <= ratio)
      {
        reset();
      }
      else
      {
        ratio = r;
      }
    }
  }
  put(prefix >> Shift);
  put(CodeEnd);
  out.assign(m_Scratch.data(), writer.Finish());
}
} // namespace kvx
