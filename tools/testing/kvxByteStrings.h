// Byte strings for the tests of drivers and peers that speak binary frames:
// a frame written as its byte values, and the code of a result without its
// custom-text mark.
//
//   EXPECT_EQ(device.Received(), kvx::testing::Bytes({0xFE, 0x00, 0x66, 0x66, 0xFF}));
#ifndef kvxByteStrings_h
#define kvxByteStrings_h

#include <initializer_list>
#include <string>

namespace kvx
{
namespace testing
{
inline std::string Bytes(std::initializer_list<int> bytes)
{
  std::string s;
  for (int b : bytes)
  {
    s += char(b);
  }
  return s;
}
} // namespace testing
} // namespace kvx

#endif
