#include "kvxSimulatedProjectorConnection.h"

#include "kvxErrorHelper.h"
#include "kvxSimulator.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorComponentDisplay.h"
#include "kvxSimulatorDisplay.h"

#include <cwchar>
#include <string>

namespace kvx
{
void SimulatedProjectorConnection::GetName(wchar_t *const name)
{
  if (name)
  {
    std::wcsncpy(name, L"Simulated Projector", 63);
    name[63] = L'\0';
  }
}

int SimulatedProjectorConnection::InitializeProjector(char *address,
                                                      DeprecatedSerialPort *(*serial)(std::string))
{
  DoNothingProjector::InitializeProjector(address, serial);
  std::string const text = address ? address : "";
  size_t used = 0;
  int number = -1;
  try
  {
    number = std::stoi(text, &used);
  }
  catch (std::exception const &)
  {
    used = 0;
  }
  if (used == 0 || used != text.size() || number < 0)
  {
    return kvxCustomErrorMacro(KVX_INVALID_PARAMETERS,
                               "A simulated projector's address is its number");
  }
  m_Projector = number;
  ApplyGains();
  return KVX_SUCCESS;
}

int SimulatedProjectorConnection::SetOverallContrast(int const &value)
{
  int const err = DoNothingProjector::SetOverallContrast(value);
  ApplyGains();
  return err;
}

int SimulatedProjectorConnection::SetPerColorContrast(int const &channel, int const &value)
{
  int const err = DoNothingProjector::SetPerColorContrast(channel, value);
  ApplyGains();
  return err;
}

bool SimulatedProjectorConnection::ApplyGains() const
{
  auto const *simulator = dynamic_cast<Simulator const *>(SimulatorCameraGroup::GetSimulator());
  SimulatorDisplay const *display = simulator ? simulator->GetSimulatorDisplay() : nullptr;
  if (!display || m_Projector < 0 || m_Projector >= display->GetNumComponentDisplays())
  {
    return false;
  }
  SimulatorComponentDisplay const *component = display->GetComponentDisplay(m_Projector);
  SimulatorOpticalObject *object = component ? component->GetOpticalObject() : nullptr;
  if (!object)
  {
    return false;
  }
  // Projector channel c (red first) lights sample 2 - c of the pictures,
  // which hold blue, green, red.
  for (int c = 0; c < NumColorChannel; ++c)
  {
    object->m_Gain[2 - c] =
        float(m_OverallContrast) / 128.0f * float(m_PerColorContrast[c]) / 128.0f;
  }
  return true;
}
} // namespace kvx
