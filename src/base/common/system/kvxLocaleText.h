#ifndef kvxLocaleText_h
#define kvxLocaleText_h

// Camera names come as text of the process locale; the camera classes keep
// them as wide text. Internal to the sources library.

#include <cstddef>
#include <cwchar>
#include <string>

namespace kvx
{
namespace localetext
{
// `size` bytes of locale text as wide text; a byte that is not text of the
// locale is kept as it is, so that no name is lost.
inline std::wstring Widen(char const *text, size_t size)
{
  std::wstring wide;
  std::mbstate_t state{};
  char const *p = text;
  size_t left = size;
  while (left > 0)
  {
    wchar_t w;
    size_t n = std::mbrtowc(&w, p, left, &state);
    if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0)
    {
      w = static_cast<wchar_t>(static_cast<unsigned char>(*p));
      n = 1;
      state = std::mbstate_t{};
    }
    wide.push_back(w);
    p += n;
    left -= n;
  }
  return wide;
}
} // namespace localetext
} // namespace kvx

#endif
