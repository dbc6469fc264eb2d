#include "kvxSimulatorDisplay.h"

#include "kvxFakeGDIDisplay.h"
#include "kvxSmartPointer.h"

namespace kvx
{
int SimulatorDisplay::Initialize()
{
  FakeGDIDisplay::LayOutMonitors(this, m_Width, m_Height);
  m_InputTextureWidth = static_cast<int>(m_Width);
  m_InputTextureHeight = static_cast<int>(m_Height);

  int const used = this->GetNumMonitorUsed();
  this->AllocateComponents(used);
  for (int i = 0; i < used; ++i)
  {
    auto component = MakeNew<SimulatorComponentDisplay>();
    if (!component || !component->GetOpticalObject())
    {
      kvxErrorMacro(<< "Unable to make simulated monitor " << i);
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    this->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    component->GetOpticalObject()->m_Width = right - left;
    component->GetOpticalObject()->m_Height = bottom - top;
    this->SetComponent(i, component.Get());
  }

  m_MessagePositionX = 0;
  m_MessagePositionY = 0;
  delete[] m_MessageText;
  m_MessageText = nullptr;
  m_Initialized = true;
  return KVX_SUCCESS;
}

int SimulatorDisplay::Initialize(WindowHandle const &window)
{
  this->Uninitialize();
  this->ClassInitialize();
  int const result = this->Initialize();
  m_WindowHandle = window;
  return result;
}

int SimulatorDisplay::HaveProjectorInputsChanged() const
{
  for (ComponentDisplay *c : m_UsedComponents)
  {
    auto *component = static_cast<SimulatorComponentDisplay *>(c);
    if (component && component->GetOpticalObject() &&
        component->GetOpticalObject()->m_PictureChanged)
    {
      return 1;
    }
  }
  return 0;
}

void SimulatorDisplay::SetProjectorInputsNotChanged()
{
  for (ComponentDisplay *c : m_UsedComponents)
  {
    auto *component = static_cast<SimulatorComponentDisplay *>(c);
    if (component && component->GetOpticalObject())
    {
      // Set, not cleared: the simulator then renders every picture anew.
      component->GetOpticalObject()->m_PictureChanged = true;
    }
  }
}

SimulatorComponentDisplay *SimulatorDisplay::GetComponentDisplay(int const &i) const
{
  if (i < 0 || i >= GetNumComponentDisplays())
  {
    kvxErrorMacro(<< "No simulated monitor " << i << " of " << GetNumComponentDisplays());
    return nullptr;
  }
  return static_cast<SimulatorComponentDisplay *>(m_UsedComponents[static_cast<size_t>(i)]);
}

void SimulatorDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->WindowsGDIDisplay::PrintSelf(os, indent);
}
} // namespace kvx
