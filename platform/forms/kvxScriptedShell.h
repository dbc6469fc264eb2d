// kvx::forms::ScriptedShell plays the shell for the tests: it records every
// target opened and answers Opens.
//
//   kvx::forms::ScriptedShell shell;
//   shell.Opens = false; // no browser
#ifndef kvxScriptedShell_h
#define kvxScriptedShell_h

#include "kvxShell.h"

#include <vector>

namespace kvx
{
namespace forms
{
class ScriptedShell : public Shell
{
public:
  bool Open(std::string const &target) override
  {
    Opened.push_back(target);
    return Opens;
  }

  bool Opens = true;
  std::vector<std::string> Opened;
};
} // namespace forms
} // namespace kvx

#endif
