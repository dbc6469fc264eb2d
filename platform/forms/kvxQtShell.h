// kvx::forms::QtShell opens documents and help pages through
// QDesktopServices: a path as a local file, anything else as a URL.
//
//   kvx::forms::QtShell shell;
//   shell.Open("/opt/kvx/TandemtrimHelpE.html");
#ifndef kvxQtShell_h
#define kvxQtShell_h

#include "kvxShell.h"

namespace kvx
{
namespace forms
{
class QtShell : public Shell
{
public:
  bool Open(std::string const &target) override;
};
} // namespace forms
} // namespace kvx

#endif
