// kvx::OntrakADU200RelayControl switches the four relays (0 to 3) of an
// Ontrak ADU200 USB relay board and reads their state through the board
// maker's ADU HID library (kvx::adu::AduHid; real boards through hidapi
// unless another library is set). Every operation opens the first board
// found, sends one ASCII command ("sk2" on, "rk2" off, "rpk2" ask) and
// closes the board again. Exported for applications; nothing here creates it.
//
//   auto *relays = kvx::OntrakADU200RelayControl::New();
//   relays->TurnRelayOn(2);
//   int status = 0; relays->GetRelayStatus(2, status);
#ifndef kvxOntrakADU200RelayControl_h
#define kvxOntrakADU200RelayControl_h

#include "kvxAduHid.h"
#include "kvxObject.h"

#include <memory>

namespace kvx
{
class OntrakADU200RelayControl : public Object
{
public:
  kvxTypeMacro(OntrakADU200RelayControl, Object);
  kvxNewMacro(OntrakADU200RelayControl);
  OntrakADU200RelayControl();

  // 114 for a relay outside 0..3 (the board is not opened), no board, or a
  // command the board did not take whole; else 0.
  virtual int TurnRelayOn(int const &relay);
  virtual int TurnRelayOff(int const &relay);
  // The board's answer read as a decimal number; 114 also when no answer came.
  virtual int GetRelayStatus(int const &relay, int &status);

  void SetAduLibrary(std::shared_ptr<adu::AduHid> library) { m_Adu = std::move(library); }

  void PrintSelf(std::ostream &os, Indent indent) const override { Object::PrintSelf(os, indent); }

protected:
  ~OntrakADU200RelayControl() override = default;

private:
  // Opens the board and writes the command; the open board, or null (closed
  // again) with the failure logged.
  void *OpenAndWrite(char const *command, int length);
  // The switching command of `format` ("sk%d", "rk%d") for the relay.
  int Switch(char const *format, int relay);

  std::shared_ptr<adu::AduHid> m_Adu;

  kvxNoCopyMacro(OntrakADU200RelayControl);
};
} // namespace kvx

#endif
