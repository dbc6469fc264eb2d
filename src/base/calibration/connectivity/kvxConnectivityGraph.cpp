#include "kvxConnectivityGraph.h"

#include "kvxProjectorCalibrationBase.h"
#include "kvxScreenRegion.h"

#include <algorithm>
#include <new>

namespace kvx
{
ConnectivityGraph::~ConnectivityGraph()
{
  ConnectivityGraph::Reset();
  ReleaseCountedObject(m_ScreenRegion);
}

void ConnectivityGraph::SetScreenRegion(ScreenRegion *region)
{
  SetCountedObject(m_ScreenRegion, region);
}

void ConnectivityGraph::Reset()
{
  delete[] m_CameraSeesSlot;
  m_CameraSeesSlot = nullptr;
  delete[] m_ProjectorOrder;
  m_ProjectorOrder = nullptr;
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    ReleaseCountedObject(m_ProjectorCalibration[i]);
  }
  delete[] m_ProjectorCalibration;
  m_ProjectorCalibration = nullptr;
  m_NumCalibration = 0;
}

void ConnectivityGraph::SetAllProjectorCalibration(int const &numProjector,
                                                   ProjectorCalibrationBase *const *calibrations)
{
  int const n = std::max(numProjector, 0);
  auto **held = new (std::nothrow) ProjectorCalibrationBase *[n];
  if (!held)
  {
    kvxErrorMacro(<< "Unable to hold " << n << " projector calibrations");
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    held[i] = calibrations ? calibrations[i] : nullptr;
    if (held[i])
    {
      held[i]->Register();
    }
  }
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    ReleaseCountedObject(m_ProjectorCalibration[i]);
  }
  delete[] m_ProjectorCalibration;
  m_ProjectorCalibration = held;
  m_NumCalibration = n;
  m_NumDisplay = numProjector;
}

ProjectorCalibrationBase *ConnectivityGraph::GetProjectorCalibration(int const &slot) const
{
  return (slot >= 0 && slot < m_NumCalibration) ? m_ProjectorCalibration[slot] : nullptr;
}

void ConnectivityGraph::InitializeSlots(int *&numProjectorCameraSees,
                                        int *&firstProjectorSlotCameraSees)
{
  int const slots = std::max(m_NumDisplay, 0);
  int const cameras = std::max(m_NumCamera, 0);
  delete[] m_CameraSeesSlot;
  m_CameraSeesSlot = new bool[static_cast<size_t>(slots) * cameras]();
  delete[] m_ProjectorOrder;
  m_ProjectorOrder = new int[slots]();
  delete[] numProjectorCameraSees;
  numProjectorCameraSees = new int[cameras]();
  delete[] firstProjectorSlotCameraSees;
  firstProjectorSlotCameraSees = new int[cameras]();
  GetProjectorOrder();
  FindWhichCameraSeeWhichProjectorSlot();
  FindNumProjectorAndFirstProjectorSlotCameraSees(m_CameraSeesSlot, numProjectorCameraSees,
                                                  firstProjectorSlotCameraSees, cameras, slots);
}

void ConnectivityGraph::GetProjectorOrder()
{
  kvxErrorMacro(<< "This is a bug if projectors are out of order");
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    m_ProjectorOrder[i] = i;
  }
}

void ConnectivityGraph::FindWhichCameraSeeWhichProjectorSlot()
{
  int const cameras = std::max(m_NumCamera, 0);
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    ProjectorCalibrationBase const *calibration = GetProjectorCalibration(m_ProjectorOrder[i]);
    for (int k = 0; k < cameras; ++k)
    {
      m_CameraSeesSlot[i * cameras + k] = calibration && calibration->GetBrightImage(k) != nullptr;
    }
  }
}

void ConnectivityGraph::FindNumProjectorAndFirstProjectorSlotCameraSees(bool const *table,
                                                                        int *count, int *first,
                                                                        int const &numCamera,
                                                                        int const &numSlots)
{
  for (int k = 0; k < numCamera; ++k)
  {
    count[k] = 0;
    first[k] = -1;
  }
  for (int i = 0; i < numSlots; ++i)
  {
    for (int k = 0; k < numCamera; ++k)
    {
      if (table[i * numCamera + k])
      {
        if (first[k] == -1)
        {
          first[k] = i;
        }
        ++count[k];
      }
    }
  }
}

int ConnectivityGraph::FindProjectorSlot(Vector2 const &p) const
{
  for (int i = 0; i < m_NumDisplay; ++i)
  {
    int const projector = m_ProjectorOrder ? m_ProjectorOrder[i] : i;
    ProjectorCalibrationBase const *calibration = GetProjectorCalibration(projector);
    if (calibration && calibration->GetInputSpaceRange().IsInRange(p))
    {
      return i;
    }
  }
  return -1;
}

bool ConnectivityGraph::DoesCameraSeeProjectorSlot(int const &camera, int const &slot) const
{
  bool const *row = WhichCamerasSeeThisProjectorSlot(slot);
  return row && camera >= 0 && camera < m_NumCamera && row[camera];
}

bool ConnectivityGraph::CanCameraSeeBothSlots(int const &camera, int const &slotA,
                                              int const &slotB) const
{
  return DoesCameraSeeProjectorSlot(camera, slotA) && DoesCameraSeeProjectorSlot(camera, slotB);
}

bool const *ConnectivityGraph::WhichCamerasSeeThisProjectorSlot(int const &slot) const
{
  if (!m_CameraSeesSlot || slot < 0 || slot >= m_NumDisplay)
  {
    return nullptr;
  }
  return m_CameraSeesSlot + static_cast<size_t>(slot) * std::max(m_NumCamera, 0);
}

int const &ConnectivityGraph::SlotIdToProjectorId(int const &slot) const
{
  return m_ProjectorOrder[slot];
}

void ConnectivityGraph::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumDisplay: " << m_NumDisplay << "\n";
  os << indent << "NumCamera: " << m_NumCamera << "\n";
}
} // namespace kvx
