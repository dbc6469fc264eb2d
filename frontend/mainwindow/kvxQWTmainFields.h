// The main window's field rules that need no window: splitting a dotted
// address into the four boxes of a row (LanIPAddressSprit), the integer
// check of a box (CIntCheck), the keys the number boxes accept
// (IPAddrInputKeyCheck) and the projector name shortened with "..." to fit
// its label (ShortenToWidth, with the label font's text width).
//
//   std::string p[4];
//   kvx::frontend::LanIPAddressSprit("192.168.000.010", p[0], p[1], p[2], p[3]); // 192 168 0 10
#ifndef kvxQWTmainFields_h
#define kvxQWTmainFields_h

#include <cstdint>
#include <functional>
#include <string>

namespace kvx
{
namespace frontend
{
void LanIPAddressSprit(std::string const &s, std::string &p1, std::string &p2, std::string &p3,
                       std::string &p4);
// True when the text converts to a 16-bit integer (blanks allowed, a
// fraction rounded half to even).
bool CIntCheck(std::string const &text);
// True for "0" to "9", backspace (8) and Enter (13).
bool IPAddrInputKeyCheck(int16_t key);
// The name when narrower than `limit`, else the first of the name without
// its last k characters and "..." (k = 0, 1, ...) that is; "..." when none.
std::string ShortenToWidth(std::string const &name, int limit,
                           std::function<int(std::string const &)> const &width);
} // namespace frontend
} // namespace kvx

#endif
