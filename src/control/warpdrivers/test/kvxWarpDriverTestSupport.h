// Fakes shared by the warp-driver tests: Silicon Optix helper programs that
// record their arguments and write the file their last argument names.
#ifndef kvxWarpDriverTestSupport_h
#define kvxWarpDriverTestSupport_h

#include "kvxDirectoryInitializer.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
// Installs the five helpers in <bin>/SiliconOptix/; each appends one line
// "<name> <arguments>" to Log() and writes "<name> output" into the file of
// its last argument. `failing` names one that exits with status 1.
class FakeSiliconOptixHelpers
{
public:
  explicit FakeSiliconOptixHelpers(std::string const &failing = "")
  {
    std::string const folder =
        std::string(DirectoryInitializer::GetBinaryDirectoryName()) + "SiliconOptix/";
    std::filesystem::create_directories(folder);
    m_Log = folder + "calls.txt";
    for (char const *name :
         {"invseparate", "Xfit", "Yfit", "W1CoefficientParser", "CmdW1MapScaler"})
    {
      std::string const path = folder + name;
      WriteFile(path, "#!/bin/sh\nprintf '%s\\n' \"" + std::string(name) + " $*\" >> '" + m_Log +
                          "'\nfor last; do :; done\nprintf '" + name + " output' > \"$last\"\n" +
                          (failing == name ? "exit 1\n" : "exit 0\n"));
      std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
  }

  std::vector<std::string> Calls() const
  {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(m_Log));
    for (std::string line; std::getline(in, line);)
    {
      lines.push_back(line);
    }
    return lines;
  }

private:
  std::string m_Log;
};
} // namespace testing
} // namespace kvx

#endif
