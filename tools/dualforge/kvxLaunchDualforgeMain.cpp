// LaunchDualforge (level 1): what the front end's tests start in place of
// the Java calibration front end's launcher. The script file named by
// KVX_DUALFORGE_SCRIPT holds "key=value" lines:
//   record=<file>      the arguments (one "arg=" line each) and the registry
//                      hand-over's values ("<key>\<name>=<value>") go there
//   result=<file>      copied to the registry's OutputDirectory
//   lasterror=<n>      written as LastError of the front end's key
//   lasterrormessage=<text>
//   exit=<n>           the exit code (0 without)
// Without a script it only exits with 0.
#include "kvxRegistry.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
using kvx::platform::Hive;
using kvx::platform::Registry;

constexpr char const *LanSettings = "SOFTWARE\\Vyr Projector Toolchest\\LanSettings";
constexpr char const *Tandemtrim = "SOFTWARE\\Vyr Projector Toolchest\\Tandemtrim";

std::map<std::string, std::string> ReadScript(char const *path)
{
  std::map<std::string, std::string> script;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line))
  {
    size_t const equal = line.find('=');
    if (equal != std::string::npos)
    {
      script[line.substr(0, equal)] = line.substr(equal + 1);
    }
  }
  return script;
}

void RecordKey(std::ofstream &out, char const *key, std::initializer_list<char const *> strings,
               std::initializer_list<char const *> numbers)
{
  for (char const *name : strings)
  {
    std::string value;
    if (Registry::ReadString(Hive::CurrentUser, key, name, value))
    {
      out << key << "\\" << name << "=" << value << "\n";
    }
  }
  for (char const *name : numbers)
  {
    uint32_t value = 0;
    if (Registry::ReadDword(Hive::CurrentUser, key, name, value))
    {
      out << key << "\\" << name << "=" << int32_t(value) << "\n";
    }
  }
}
} // namespace

int main(int argc, char **argv)
{
  char const *scriptPath = std::getenv("KVX_DUALFORGE_SCRIPT");
  if (scriptPath == nullptr)
  {
    return 0;
  }
  std::map<std::string, std::string> script = ReadScript(scriptPath);
  if (!script["record"].empty())
  {
    std::ofstream out(script["record"]);
    for (int i = 0; i < argc; ++i)
    {
      out << "arg=" << argv[i] << "\n";
    }
    RecordKey(out, LanSettings,
              {"LanName1", "LanName2", "LanName3", "LanName4", "LanPort1", "LanPort2", "LanPort3",
               "LanPort4"},
              {"NumberOfProjector", "DrawWait"});
    RecordKey(
        out, Tandemtrim,
        {"DllDirectory", "OutputDirectory", "Camera", "CameraThreshold", "DesiredSpotSpacing"},
        {"ResolutionX", "ResolutionY", "ImageBoundary", "MasterProjector", "RatioHeight",
         "RatioWidth", "DesiredPixelX", "DesiredPixelY", "NormalizeByBrightRegion"});
  }
  if (!script["result"].empty())
  {
    std::string output;
    if (Registry::ReadString(Hive::CurrentUser, Tandemtrim, "OutputDirectory", output))
    {
      std::ifstream in(script["result"], std::ios::binary);
      std::string const content((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
      std::ofstream(output, std::ios::binary) << content;
    }
  }
  if (script.count("lasterror"))
  {
    Registry::WriteDword(Hive::CurrentUser, Tandemtrim, "LastError",
                         uint32_t(std::atoi(script["lasterror"].c_str())));
  }
  if (script.count("lasterrormessage"))
  {
    Registry::WriteString(Hive::CurrentUser, Tandemtrim, "LastErrorMessage",
                          script["lasterrormessage"]);
  }
  return std::atoi(script["exit"].c_str());
}
