#include "kvxIndent.h"

namespace kvx
{
namespace
{
constexpr int MaxIndent = 40;
char const Blanks[MaxIndent + 1] = "                                        ";
} // namespace

Indent Indent::GetNextIndent() const
{
  int const next = m_Indent + 2;
  return Indent(next > MaxIndent ? MaxIndent : next);
}

std::ostream &operator<<(std::ostream &os, Indent const &ind)
{
  // Out-of-range levels, which the system never makes, print as the nearest
  // valid one.
  int n = ind.GetIndentation();
  n = n < 0 ? 0 : (n > MaxIndent ? MaxIndent : n);
  os.write(Blanks, n);
  return os;
}
} // namespace kvx
