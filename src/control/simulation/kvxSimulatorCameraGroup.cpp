#include "kvxSimulatorCameraGroup.h"

#include "kvxSimulator.h"
#include "kvxSmartPointer.h"

namespace kvx
{
SimulatorCameraGroup::UpdateFunction SimulatorCameraGroup::m_UpdateFunc = nullptr;
Object *SimulatorCameraGroup::m_Simulator = nullptr;

SimulatorCameraGroup::~SimulatorCameraGroup()
{
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (SimulatorCamera *camera = GetSimulatorCamera(static_cast<int>(i)))
    {
      if (camera->GetCameraGroup() == this)
      {
        camera->SetCameraGroup(nullptr);
      }
    }
  }
  // The simulator goes with the group; the next group needs a new one.
  ForgetGroup(this);
  ReleaseCountedObject(m_Simulator);
}

void SimulatorCameraGroup::ForgetGroup(SimulatorCameraGroup const *group)
{
  // A simulator kept alive elsewhere must not use a group that may be gone.
  if (auto *simulator = dynamic_cast<Simulator *>(m_Simulator))
  {
    if (!group || simulator->GetCameraGroup() == group)
    {
      simulator->SetCameraGroup(nullptr);
    }
  }
}

void SimulatorCameraGroup::SetUpdateFunction(UpdateFunction function, Object *simulator)
{
  m_UpdateFunc = function;
  if (simulator != m_Simulator)
  {
    ForgetGroup(nullptr);
  }
  SetCountedObject(m_Simulator, simulator);
}

SimulatorCamera *SimulatorCameraGroup::GetSimulatorCamera(int const &i) const
{
  return dynamic_cast<SimulatorCamera *>(GetCamera(i));
}

int SimulatorCameraGroup::Update()
{
  if (!m_UpdateFunc || !m_Simulator)
  {
    kvxErrorMacro(<< "No update function is set for the simulated cameras");
    return KVX_UPDATE_FUNCTION_NOT_SET_FOR_SIMULATOR;
  }
  if (int const err = m_UpdateFunc(m_Simulator, this))
  {
    return err;
  }
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    if (SimulatorCamera *camera = GetSimulatorCamera(static_cast<int>(i)))
    {
      camera->DeliverPicture();
    }
  }
  return KVX_SUCCESS;
}

int SimulatorCameraGroup::Initialize()
{
  if (!m_Cameras || !m_Cameras->GetDataPointer())
  {
    return KVX_SUCCESS;
  }
  for (unsigned i = 0; i < GetNumCameras(); ++i)
  {
    auto camera = SmartPointer<SimulatorCamera>::Take(SimulatorCamera::New());
    if (!camera || !camera->GetOpticalObject())
    {
      kvxErrorMacro(<< "Unable to make simulated camera " << i);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    camera->SetCameraGroup(this);
    m_Cameras->SetElement(i, camera.Get());
  }
  return KVX_SUCCESS;
}
} // namespace kvx
