// kvx::RepeatedDisplay is a network display on one computer whose single
// screen stands for several projectors: the screen is registered
// "RepeatedDisplayNumRepeats" times as separate monitors, repeat k at
// (k w, k h), and every repeat shows the whole screen.
//
//   auto display = kvx::MakeNew<kvx::RepeatedDisplay>();
//   int err = display->Initialize(window);   // one computer, n monitors
#ifndef kvxRepeatedDisplay_h
#define kvxRepeatedDisplay_h

#include "kvxNetworkDisplay.h"

namespace kvx
{
class RepeatedDisplay : public NetworkDisplay
{
  kvxTypeMacro(RepeatedDisplay, NetworkDisplay);
  kvxNewMacro(RepeatedDisplay);
  kvxNoCopyMacro(RepeatedDisplay);

public:
  // One computer (this one, unless the list names exactly one), its screen
  // repeated; 102 without a working connector when that computer is remote.
  int Initialize() override;
  using NetworkDisplay::Initialize;
  // "RepeatedDisplayNumRepeats", then the network display's settings.
  void ClassInitialize() override;

  int GetNumRepeats() const { return m_NumRepeats; }
  static bool IsUsingRepeatedDisplay() { return m_UseRepeatedDisplay; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RepeatedDisplay();
  ~RepeatedDisplay() override = default;

  int m_NumRepeats = 2;

  static bool m_UseRepeatedDisplay;
};
} // namespace kvx

#endif
