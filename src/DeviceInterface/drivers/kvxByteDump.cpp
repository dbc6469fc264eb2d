#include "kvxByteDump.h"

#include <cstdio>

namespace kvx
{
std::string ByteDump(unsigned char const *bytes, int count)
{
  std::string text;
  char one[8];
  for (int i = 0; bytes && i < count; ++i)
  {
    std::snprintf(one, sizeof one, "\\x%02x", unsigned(bytes[i]));
    text += one;
  }
  return text;
}

std::string ByteDump(char const *bytes, int count)
{
  return ByteDump(reinterpret_cast<unsigned char const *>(bytes), count);
}
} // namespace kvx
