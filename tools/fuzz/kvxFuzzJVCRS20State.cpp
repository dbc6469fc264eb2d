// Fuzz target: the state file of the JVC DLA-RS20 driver, which stands in for
// the eight picture values the projector cannot be asked for. A state read
// must hold values the projector can show, since every setter presses a key
// once per step from the stored value.
// Links: kvxDeviceInterface
#include "kvxFuzzSupport.h"
#include "kvxJVCRS20Projector.h"
#include "kvxSmartPointer.h"

namespace
{
class Projector : public kvx::JVCRS20Projector
{
public:
  kvxNewMacro(Projector);
  int Read(std::string const &file)
  {
    m_StateFileName = file;
    return ReadJVCRS20State();
  }
};

void CheckRange(int value, int minimum, int maximum)
{
  if (value != kvx::JVCRS20Projector::Unset && (value < minimum || value > maximum))
  {
    kvx::fuzz::Fail("a stored value outside the projector's range");
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "JVCRS20State_00_fuzz");
  auto projector = kvx::MakeNew<Projector>();
  projector->Read(file);
  int minimum = 0, maximum = 0, value = 0;
  projector->GetOverallContrastRange(minimum, maximum);
  projector->GetOverallContrast(value);
  CheckRange(value, minimum, maximum);
  projector->GetOverallBrightnessRange(minimum, maximum);
  projector->GetOverallBrightness(value);
  CheckRange(value, minimum, maximum);
  for (int channel = 0; channel < 3; ++channel)
  {
    projector->GetPerColorContrastRange(channel, minimum, maximum);
    projector->GetPerColorContrast(channel, value);
    CheckRange(value, minimum, maximum);
    projector->GetPerColorBrightnessRange(channel, minimum, maximum);
    projector->GetPerColorBrightness(channel, value);
    CheckRange(value, minimum, maximum);
  }
  return 0;
}
