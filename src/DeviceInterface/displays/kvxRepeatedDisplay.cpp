#include "kvxRepeatedDisplay.h"

#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"

#include <string>

namespace kvx
{
bool RepeatedDisplay::m_UseRepeatedDisplay = false;

RepeatedDisplay::RepeatedDisplay()
{
  m_UseRepeatedDisplay = true;
}

void RepeatedDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "NumRepeats: " << m_NumRepeats << "\n";
}

void RepeatedDisplay::ClassInitialize()
{
  ClassInitializer::Get("RepeatedDisplayNumRepeats", m_NumRepeats, 2, 1, 1000);
  this->NetworkDisplay::ClassInitialize();
}

int RepeatedDisplay::Initialize()
{
  kvxErrorMacro(<< "Be careful about MAX_NUM_MONITORS_PER_COMPUTER in RepeatedDisplay class.");
  int const slots = MAX_NUM_MONITORS_PER_COMPUTER * m_NumRepeats;
  this->InitializeForAddingMonitors(slots);
  this->AllocateComponents(slots);

  if (!m_RemoteComputers)
  {
    this->SetRemoteComputers(MakeNew<RemoteComputers>());
  }
  if (this->GetNumComputer() != 1)
  {
    std::wstring thisComputer[] = {L"127.0.0.1", L""};
    m_RemoteComputers->ResetDNSAddresses(thisComputer);
    m_LocalComputerIndex = 0;
  }
  if (!this->IsLocalComputer(0))
  {
    if (int const err = this->CheckConnector("reach the computer"))
    {
      return err;
    }
  }
  if (int const err = this->StartAllLocalAndRemoteDisplays())
  {
    return err;
  }
  kvxErrorMacro(<< "OverlapMonitorArray should be phased out.");

  int w = 0;
  int h = 0;
  if (int const err = this->GetWidthHeightOfDisplayOnLocalOrRemoteComputer(0, w, h))
  {
    return err;
  }
  Layout layout;
  int across = 1;
  int down = 1;
  for (int k = 0; k < m_NumRepeats; ++k)
  {
    if (int const err = this->CheckScreenSize(0, layout.X, layout.Y, w, h))
    {
      return err;
    }
    this->AddClusterMonitor(layout.X, layout.Y, layout.X + w, layout.Y + h, across, down);
    if (int const err =
            this->CreateComponentDisplayOnLocalOrRemoteComputer(0, layout.Slot, 1, 0, 0))
    {
      return err;
    }
    ++layout.Slot;
    layout.X += w;
    layout.Y += h;
  }
  this->AdvanceLayout(layout, w, h, across * down);
  this->FinishLayout(layout);
  return KVX_SUCCESS;
}
} // namespace kvx
