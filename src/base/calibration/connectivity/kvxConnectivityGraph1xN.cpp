#include "kvxConnectivityGraph1xN.h"

namespace kvx
{
ConnectivityGraph1xN::~ConnectivityGraph1xN()
{
  ConnectivityGraph1xN::Reset();
}

void ConnectivityGraph1xN::Initialize()
{
  InitializeSlots(m_NumProjectorCameraSees, m_FirstProjectorSlotCameraSees);
}

void ConnectivityGraph1xN::Reset()
{
  delete[] m_NumProjectorCameraSees;
  m_NumProjectorCameraSees = nullptr;
  delete[] m_FirstProjectorSlotCameraSees;
  m_FirstProjectorSlotCameraSees = nullptr;
}

void ConnectivityGraph1xN::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}
} // namespace kvx
