// Fuzz target: the projector command file of the configurable RS-232 driver,
// read record by record as ReadCommandSet does (model name, serial settings,
// framing, then commands until one is refused).
// Links: kvxDeviceInterface
#include "kvxExtensibleRS232Projector.h"
#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"

#include <sstream>

namespace
{
void CheckCode(kvx::ExtensibleRS232Projector::ProjectorCode const &code)
{
  using P = kvx::ExtensibleRS232Projector;
  if (code.Length < 0 || code.Length > P::CodeTextSize - 1 || code.ValueCount > P::MaxValues)
  {
    kvx::fuzz::Fail("a command read with 0 holds a pattern beyond the record");
  }
  if (code.ValueCount >= 1 && code.Width != 1 && code.Width != 2)
  {
    kvx::fuzz::Fail("a command read with 0 holds a number width other than 1 or 2");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::istringstream in(std::string(reinterpret_cast<char const *>(data), size));
  auto projector = kvx::MakeNew<kvx::ExtensibleRS232Projector>();
  std::string name;
  in >> name;
  kvx::ExtensibleRS232Projector::SerialParams params;
  if (projector->ReadSerialParameters(in, params) != 0)
  {
    return 0;
  }
  kvx::ExtensibleRS232Projector::ProjectorCommandConfig config;
  if (projector->ReadCommandConfig(in, config) != 0)
  {
    return 0;
  }
  for (int i = 0; i < 64; ++i)
  {
    kvx::ExtensibleRS232Projector::ProjectorCommand command;
    if (projector->ReadCommand(in, command) != 0)
    {
      break;
    }
    CheckCode(command.Code);
    CheckCode(command.Reply);
  }
  return 0;
}
