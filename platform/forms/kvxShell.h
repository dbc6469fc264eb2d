// kvx::forms::Shell opens a document or a help page with the desktop's
// program for it (the shell's open verb; an HTML help page opens in the
// browser). QtShell goes through QDesktopServices; ScriptedShell records what
// was opened for the tests.
//
//   if (!shell.Open("/opt/kvx/TandemtrimHelpE.html")) ... report ...
#ifndef kvxShell_h
#define kvxShell_h

#include <string>

namespace kvx
{
namespace forms
{
class Shell
{
public:
  virtual ~Shell() = default;
  // A path (a local file) or a URL with its scheme; true when a program
  // took it.
  virtual bool Open(std::string const &target) = 0;
};
} // namespace forms
} // namespace kvx

#endif
