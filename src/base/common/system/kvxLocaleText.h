#ifndef kvxLocaleText_h
#define kvxLocaleText_h

// Text of the process locale to wide text and back: camera names, display
// messages and any text the system once converted with the thread's code page.
//
//   std::wstring w = kvx::localetext::Widen(text, std::strlen(text));
//   std::string n = kvx::localetext::Narrow(w.c_str(), w.size());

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

// `size` wide characters as locale text; a character the locale cannot
// write becomes '?', so the text keeps its length in characters.
inline std::string Narrow(wchar_t const *text, size_t size)
{
  std::string narrow;
  std::mbstate_t state{};
  char buffer[16];
  for (size_t i = 0; i < size; ++i)
  {
    size_t n = std::wcrtomb(buffer, text[i], &state);
    if (n == static_cast<size_t>(-1))
    {
      narrow.push_back('?');
      state = std::mbstate_t{};
      continue;
    }
    narrow.append(buffer, n);
  }
  return narrow;
}
} // namespace localetext
} // namespace kvx

#endif
