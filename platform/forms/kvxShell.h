// kvx::forms::Shell opens a document or a help page with the desktop's
// program for it (the shell's open verb; an HTML help page opens in the
// browser). The Qt implementation goes through QDesktopServices; the scripted
// one records what was opened and answers Opens.
//
//   if (!shell.Open("/opt/kvx/TandemtrimHelpE.html")) ... report ...
#ifndef kvxShell_h
#define kvxShell_h

#include <string>
#include <vector>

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

class QtShell : public Shell
{
public:
  bool Open(std::string const &target) override;
};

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
