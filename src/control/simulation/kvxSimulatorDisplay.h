// kvx::SimulatorDisplay takes the place of the projectors when the
// calibration runs against a simulator: its imaginary monitors are laid out
// as the fake display's ("FakeDisplay..." keys), each drawn by a
// kvx::SimulatorComponentDisplay that keeps its picture for the simulator's
// modelled projector. Nothing is shown on screen.
//
//   auto d = kvx::MakeNew<kvx::SimulatorDisplay>();
//   d->Initialize(window);                 // two 1024 x 768 monitors
//   d->PushBytes(0, 0, 2048, 768, pixels); // each monitor keeps its half
//   if (d->HaveProjectorInputsChanged()) ...
#ifndef kvxSimulatorDisplay_h
#define kvxSimulatorDisplay_h

#include "kvxArrayOfComponentsDisplay.h"
#include "kvxSimulatorComponentDisplay.h"

namespace kvx
{
class SimulatorDisplay : public ArrayOfComponentsDisplay
{
  kvxTypeMacro(SimulatorDisplay, ArrayOfComponentsDisplay);
  kvxNewMacro(SimulatorDisplay);
  kvxNoCopyMacro(SimulatorDisplay);

public:
  // Lays out the monitors and makes one component per used monitor; 0.
  int Initialize() override;
  // Starts afresh: Uninitialize, ClassInitialize, Initialize; keeps the window.
  int Initialize(WindowHandle const &window) override;

  int FinishedPushingBytes(ComponentDisplay **, int) override { return KVX_SUCCESS; }
  int FinishedPushingBytes() override { return KVX_SUCCESS; }

  // 1 when the flag of any component's optical object is set, else 0 (also
  // without components).
  int HaveProjectorInputsChanged() const;
  // Sets every component's flag (to true), so that every later picture of
  // the simulator is computed anew.
  void SetProjectorInputsNotChanged();
  // Used component i; null (logged) outside them.
  SimulatorComponentDisplay *GetComponentDisplay(int const &i) const;
  // The number of components (the used monitors at Initialize).
  int GetNumComponentDisplays() const { return static_cast<int>(m_UsedComponents.size()); }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SimulatorDisplay() = default;
  ~SimulatorDisplay() override = default;
};
} // namespace kvx

#endif
