// LZW encoder for one TIFF strip, writing the same code stream as the TIFF
// library's own encoder (same table resets, same adaptive reset on a falling
// compression ratio) at a fraction of its cost; the TIFF writer hands the
// result to the library as a raw strip.
//
//   kvx::LzwStripEncoder lzw; std::vector<unsigned char> out; lzw.Encode(bytes, n, out);
#ifndef kvxLzwStripEncoder_h
#define kvxLzwStripEncoder_h

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvx
{
class LzwStripEncoder
{
public:
  LzwStripEncoder();

  // Encodes `n` bytes as one strip (clear code first, end code last) into
  // `out`, replacing its contents; an empty input gives an empty strip.
  void Encode(unsigned char const *in, size_t n, std::vector<unsigned char> &out);

private:
  void ClearTable();

  // Open addressing on (prefix code, byte): each slot holds a code, 0 when
  // empty (no string has a code below 258), and the code's string (prefix
  // code << 8 | byte) tells whether it is the one looked for. Two bytes a
  // slot keep the sparse table in the nearer caches.
  std::vector<uint16_t> m_Table;
  std::vector<uint32_t> m_Strings;
  std::vector<unsigned char> m_Scratch;
};
} // namespace kvx

#endif
