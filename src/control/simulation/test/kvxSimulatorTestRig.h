// The set-up that the Chooser and the camera manager make for a simulated
// run, for the simulator tests: a simulated display of the settings' layout
// (no line picture on clearing), a group of n simulated cameras and the
// simulator bound to the group as its update function. The binding is
// undone at the end.
//
//   kvx::testing::SimulatorRig rig(2, simulator);
//   ASSERT_EQ(rig.Group->Update(), 0);
//   use(rig.Camera(0)->m_Picture);
#ifndef kvxSimulatorTestRig_h
#define kvxSimulatorTestRig_h

#include "kvxDataArrayOfObjects.h"
#include "kvxSimulator.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace testing
{
struct SimulatorRig
{
  SmartPointer<SimulatorDisplay> Display = MakeNew<SimulatorDisplay>();
  SmartPointer<SimulatorCameraGroup> Group = MakeNew<SimulatorCameraGroup>();

  // Without giveDisplay the simulator must find the display itself.
  SimulatorRig(int cameras, Simulator *simulator, bool giveDisplay = true)
  {
    EXPECT_EQ(Display->Initialize(nullptr), 0);
    Display->SetShowInitialLineImage(false);
    auto list = MakeNew<DataArrayOfObjects<kvx::Camera>>();
    list->SetNumElements(unsigned(cameras));
    list->Allocate();
    Group->SetCameras(list.Get());
    EXPECT_EQ(Group->Initialize(), 0);
    if (simulator && giveDisplay)
    {
      simulator->SetSimulatorDisplay(Display.Get());
    }
    SimulatorCameraGroup::SetUpdateFunction(Simulator::TakePicture, simulator);
  }
  ~SimulatorRig() { SimulatorCameraGroup::SetUpdateFunction(nullptr, nullptr); }
  SimulatorRig(SimulatorRig const &) = delete;
  SimulatorRig &operator=(SimulatorRig const &) = delete;

  SimulatorOpticalObject *Camera(int i) const
  {
    return Group->GetSimulatorCamera(i)->GetOpticalObject();
  }
};
} // namespace testing
} // namespace kvx

#endif
