// Fuzz target: the state files of the JVC drivers, which stand in for the
// picture values these projectors cannot be asked for: the RS20's own file
// (eight values) and the projector state file of every driver (eleven), read
// by the RS20 and the RS1. A state read must hold values the projector can
// show, since every setter presses a key once per step from the stored value.
// Links: kvxDeviceInterface
#include "kvxFuzzSupport.h"
#include "kvxJVCRS1Projector.h"
#include "kvxJVCRS20Projector.h"
#include "kvxSmartPointer.h"

namespace
{
class RS20 : public kvx::JVCRS20Projector
{
public:
  kvxNewMacro(RS20);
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

// Contrast and brightness, overall and per colour, against their ranges;
// values a driver does not keep are skipped.
void CheckValues(kvx::ProjectorConnection &projector)
{
  int minimum = 0, maximum = 0, value = 0;
  if (projector.GetOverallContrast(value) == 0 &&
      projector.GetOverallContrastRange(minimum, maximum) == 0)
  {
    CheckRange(value, minimum, maximum);
  }
  if (projector.GetOverallBrightness(value) == 0 &&
      projector.GetOverallBrightnessRange(minimum, maximum) == 0)
  {
    CheckRange(value, minimum, maximum);
  }
  for (int channel = 0; channel < 3; ++channel)
  {
    if (projector.GetPerColorContrast(channel, value) == 0 &&
        projector.GetPerColorContrastRange(channel, minimum, maximum) == 0)
    {
      CheckRange(value, minimum, maximum);
    }
    if (projector.GetPerColorBrightness(channel, value) == 0 &&
        projector.GetPerColorBrightnessRange(channel, minimum, maximum) == 0)
    {
      CheckRange(value, minimum, maximum);
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "JVCState_00_fuzz");
  auto rs1 = kvx::MakeNew<kvx::JVCRS1Projector>();
  rs1->ReadState(file.c_str());
  CheckValues(*rs1);
  auto rs20 = kvx::MakeNew<RS20>();
  rs20->ReadState(file.c_str());
  CheckValues(*rs20);
  rs20->Read(file);
  CheckValues(*rs20);
  return 0;
}
