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

  // Open addressing on (prefix code, byte); each slot holds the key in its
  // upper 20 bits and the code in its lower 12, all ones when empty.
  std::vector<uint32_t> m_Table;
};
} // namespace kvx

#endif
