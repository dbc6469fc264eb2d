// kvx::Indent is the indentation level of the PrintSelf dumps: each nested
// level adds two spaces, up to forty.
#ifndef kvxIndent_h
#define kvxIndent_h

#include <cstdint>
#include <ostream>

namespace kvx
{
class Indent
{
public:
  Indent(int ind = 0) : m_Indent(ind) {}

  int GetIndentation() const { return m_Indent; }

  // Two spaces deeper, at most 40.
  Indent GetNextIndent() const;

private:
  int32_t m_Indent;
};

std::ostream &operator<<(std::ostream &os, Indent const &ind);
} // namespace kvx

#endif
