// kvx::WideToUtf8 turns the platform's wide text (UTF-32) into the UTF-8 the
// file system takes; what is no character becomes U+FFFD.
//
//   std::ifstream in(kvx::WideToUtf8(info.getSrcFile()));
#ifndef kvxWideText_h
#define kvxWideText_h

#include <string>

namespace kvx
{
std::string WideToUtf8(std::wstring const &wide);
} // namespace kvx

#endif
