// kvx::SimulatedProjectorConnection is the driver of the type name "SimulatedProjector":
// the connection of one simulated projector. Its address is the projector's
// number (the used monitor it shows); its contrasts (0 to 255, 128 in the
// middle) are its gains, overall and per channel, and each change sets that
// projector's gains in the simulator, so the light the cameras see follows
// what the colour balance commands. Brightnesses are accepted and change
// nothing.
//
//   auto *p = kvx::SimulatedProjectorConnection::New();
//   p->InitializeProjector(address, nullptr);   // "1": the second projector
//   p->SetPerColorContrast(ProjectorConnection::ColorRed, 140);   // redder
#ifndef kvxSimulatedProjectorConnection_h
#define kvxSimulatedProjectorConnection_h

#include "kvxDoNothingProjector.h"

namespace kvx
{
class SimulatedProjectorConnection : public DoNothingProjector
{
public:
  kvxTypeMacro(SimulatedProjectorConnection, DoNothingProjector);
  kvxNewMacro(SimulatedProjectorConnection);

  // Writes "Simulated Projector" into the buffer (at least 64 characters).
  void GetName(wchar_t *const name) override;
  // The address is the projector's number; 149 (invalid parameters) otherwise.
  int InitializeProjector(char *address, DeprecatedSerialPort *(*)(std::string)) override;
  int SetOverallContrast(int const &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;

  int GetProjectorNumber() const { return m_Projector; }
  // Puts the gains into the simulated projector; false when the simulator
  // has no such projector (yet): the next change tries again.
  bool ApplyGains() const;

protected:
  SimulatedProjectorConnection() : DoNothingProjector(128) {}
  ~SimulatedProjectorConnection() override = default;

  int m_Projector = -1;

private:
  kvxNoCopyMacro(SimulatedProjectorConnection);
};
} // namespace kvx

#endif
