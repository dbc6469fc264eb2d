// Fuzz target: the front end's settings file read into the settings record;
// what is written from it reads back to the same file once the first write
// has settled the input's oddities (repeated keys, quotes, fractions).
// Links: Tandemtrim
#include "kvxFuzzSupport.h"
#include "kvxProfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxinifile.h"

#include <sstream>

namespace
{
std::string ReadAndWrite(std::string const &file)
{
  using namespace kvx::frontend;
  Settings() = SettingsRecord();
  ResetSettings();
  ReadSettings(file);
  std::ostringstream out;
  if (!WriteSettings(out))
  {
    kvx::fuzz::Fail("settings that were read cannot be written");
  }
  return out.str();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using namespace kvx::frontend;
  static ScriptedFormServices services;
  UseBuiltInCameras();
  std::string const first = ReadAndWrite(kvx::fuzz::WriteInput(data, size, "Tandemtrim.ini"));
  std::string const second = ReadAndWrite(kvx::fuzz::WriteInput(first, "second.ini"));
  std::string const third = ReadAndWrite(kvx::fuzz::WriteInput(second, "third.ini"));
  if (third != second)
  {
    kvx::fuzz::Fail("written settings do not read back to the same file");
  }
  return 0;
}
