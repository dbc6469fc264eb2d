#include "kvxGeometryCalibrationManager.h"

#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxClassInitializer.h"
#include "kvxColorCalibration.h"
#include "kvxDisplay.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxProjectorCalibrationBackCamera.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxProjectorCalibrationRPTV.h"
#include "kvxSmartPointer.h"

#include <cstdio>
#include <new>
#include <vector>

namespace kvx
{
GeometryCalibrationManager *GeometryCalibrationManager::m_Manager = nullptr;

namespace
{
// A new object of the type's class with its settings read for projector n;
// null for a type without its own class here.
ProjectorCalibrationBase *NewCalibration(int const &type, int const &n)
{
  switch (type)
  {
  case KVX_PROJECTOR_CALIBRATION_BACK_CAMERA:
  {
    ProjectorCalibrationBackCamera *p = ProjectorCalibrationBackCamera::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_MANY_GRIDS_RPTV:
  {
    // Its settings are read as a many-grid object's: the setting defaults
    // replace the constructor's fractions.
    ProjectorCalibrationManyGridsRPTV *p = ProjectorCalibrationManyGridsRPTV::New();
    p->SetProjectorNum(n);
    p->ProjectorCalibrationManyGrids::ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_MULTI_COLOR:
  {
    ProjectorCalibrationMultiColor *p = ProjectorCalibrationMultiColor::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_MANY_GRIDS:
  {
    ProjectorCalibrationManyGrids *p = ProjectorCalibrationManyGrids::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_RPTV:
  {
    ProjectorCalibrationRPTV *p = ProjectorCalibrationRPTV::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_COLOR:
  {
    ColorCalibration *p = ColorCalibration::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  case KVX_PROJECTOR_CALIBRATION_BASE:
  {
    ProjectorCalibrationBase *p = ProjectorCalibrationBase::New();
    p->SetProjectorNum(n);
    p->ClassInitialize();
    return p;
  }
  default:
    return nullptr;
  }
}

// The object holding one channel's result of a per-colour calibration; the
// object itself for the other classes.
ProjectorCalibrationBase *ChannelCalibrationOf(ProjectorCalibrationBase *p, int const &channel)
{
  auto *multi = dynamic_cast<ProjectorCalibrationMultiColor *>(p);
  return multi ? multi->GetColorChannelCalibrationData(channel) : p;
}

void FreeList(ProjectorCalibrationBase **&list, int n)
{
  if (!list)
  {
    return;
  }
  for (int i = 0; i < n; ++i)
  {
    ReleaseCountedObject(list[i]);
  }
  delete[] list;
  list = nullptr;
}
} // namespace

GeometryCalibrationManager::GeometryCalibrationManager()
{
  if (!m_Manager)
  {
    m_Manager = this;
  }
}

GeometryCalibrationManager::~GeometryCalibrationManager()
{
  Reset();
  // A released manager must not stay reachable; the next one built takes
  // its place.
  if (m_Manager == this)
  {
    m_Manager = nullptr;
  }
}

GeometryCalibrationManager *GeometryCalibrationManager::GetManager()
{
  return m_Manager;
}

void GeometryCalibrationManager::ClassInitialize()
{
  ClassInitializer::Get("PerColorGeometry", m_PerColorGeometry, 0, 0, 1);
  ClassInitializer::Get("UseManyGrids", m_UseManyGrids, 0, 0, 1);
  ClassInitializer::Get("AllSpotsGuaranteedVisible", m_AllSpotsGuaranteedVisible, 1, 0, 1);
  ClassInitializer::Get("SelectCamerasFromFile", m_SelectCamerasFromFile, 0, 0, 1);
}

void GeometryCalibrationManager::SetDisplay(Display *display)
{
  SetCountedObject(m_Display, display);
}

void GeometryCalibrationManager::SetCameraUseArray(DataArray<bool> *a)
{
  SetCountedObject(m_CameraUseArray, a);
}

int GeometryCalibrationManager::GetCalibrationType() const
{
  if (m_UseBackCamera)
  {
    return KVX_PROJECTOR_CALIBRATION_BACK_CAMERA;
  }
  if (m_CharacterizeProjectorColors)
  {
    return KVX_PROJECTOR_CALIBRATION_COLOR;
  }
  if (m_PerColorGeometry)
  {
    return KVX_PROJECTOR_CALIBRATION_MULTI_COLOR;
  }
  if (m_AllSpotsGuaranteedVisible)
  {
    return m_UseManyGrids ? KVX_PROJECTOR_CALIBRATION_MANY_GRIDS : KVX_PROJECTOR_CALIBRATION_BASE;
  }
  return m_UseManyGrids ? KVX_PROJECTOR_CALIBRATION_MANY_GRIDS_RPTV
                        : KVX_PROJECTOR_CALIBRATION_RPTV;
}

void GeometryCalibrationManager::Initialize(CameraGroup *cameras, Display *display)
{
  Initialize(GetCalibrationType(), cameras, display);
}

void GeometryCalibrationManager::Initialize(int const &type, CameraGroup *cameras, Display *display)
{
  SetDisplay(display);
  int const numCamera = cameras ? static_cast<int>(cameras->GetNumCameras()) : 0;
  if (m_SelectCamerasFromFile)
  {
    ReadCameraUseArray(numCamera);
  }

  // Objects of an earlier run would otherwise be lost.
  FreeList(m_Calibrations, m_NumCalibration);
  int const n = m_NumDisplay > 0 ? m_NumDisplay : 0;
  m_Calibrations = new (std::nothrow) ProjectorCalibrationBase *[n];
  if (!m_Calibrations)
  {
    kvxErrorMacro(<< "Unable to hold " << n << " projector calibrations");
    m_NumCalibration = 0;
    return;
  }
  m_NumCalibration = n;
  for (int i = 0; i < n; ++i)
  {
    m_Calibrations[i] = NewCalibration(type, i);
    if (!m_Calibrations[i])
    {
      kvxErrorMacro(<< "Unknown Projector Calibration Type. Using Base");
      m_Calibrations[i] = NewCalibration(KVX_PROJECTOR_CALIBRATION_BASE, i);
    }
  }

  for (int i = 0; i < n; ++i)
  {
    ProjectorCalibrationBase *p = m_Calibrations[i];
    if (!p)
    {
      continue;
    }
    p->SetDisplay(m_Display);
    p->SetCameraGroup(cameras);
    if (m_CameraUseArray && numCamera > 0)
    {
      auto use = MakeNew<DataArray<bool>>();
      use->SetNumElements(static_cast<unsigned>(numCamera));
      if (use->Allocate() == KVX_SUCCESS)
      {
        for (int j = 0; j < numCamera; ++j)
        {
          unsigned const k = static_cast<unsigned>(i * numCamera + j);
          (*use)[j] = k < m_CameraUseArray->GetNumElements() && (*m_CameraUseArray)[k];
        }
        p->SetCameraUseArray(use.Get());
      }
    }
  }
  InitializeProjectorOrientations();
}

void GeometryCalibrationManager::InitializeProjectorOrientations()
{
  std::vector<int> orientations;
  ClassInitializer::Get("DisplayOrientations", orientations);
  if (orientations.empty() || static_cast<int>(orientations.size()) != m_NumCalibration)
  {
    return;
  }
  for (int i = 0; i < m_NumCalibration; ++i)
  {
    if (m_Calibrations[i])
    {
      m_Calibrations[i]->SetDisplayOrientation(orientations[i]);
    }
  }
}

ProjectorCalibrationBase *
GeometryCalibrationManager::GetGeometryCalibration(int const &display) const
{
  if (!m_Calibrations || display < 0 || display >= m_NumCalibration)
  {
    return nullptr;
  }
  return m_Calibrations[display];
}

ProjectorCalibrationBase **GeometryCalibrationManager::GetAllGeometryCalibration(int const &channel)
{
  if (!m_PerColorGeometry)
  {
    kvxErrorMacro(<< "Should not get here.  Returning single color geometry "
                  << "calibration in case this is what you wanted.");
    return m_Calibrations;
  }
  if (channel < 0 || channel > 2 || !m_Calibrations)
  {
    return nullptr;
  }
  if (!m_ChannelCalibrations[channel])
  {
    auto **list = new (std::nothrow) ProjectorCalibrationBase *[m_NumCalibration];
    if (!list)
    {
      return nullptr;
    }
    for (int i = 0; i < m_NumCalibration; ++i)
    {
      list[i] = ChannelCalibrationOf(m_Calibrations[i], channel);
      if (list[i])
      {
        list[i]->Register();
      }
    }
    m_ChannelCalibrations[channel] = list;
  }
  return m_ChannelCalibrations[channel];
}

ProjectorCalibrationBase *GeometryCalibrationManager::GetGeometryCalibration(int const &display,
                                                                             int const &channel)
{
  if (!m_PerColorGeometry)
  {
    kvxErrorMacro(<< "Should not get here.  Returning single color geometry "
                  << "calibration in case this is what you wanted.");
    return GetGeometryCalibration(display);
  }
  ProjectorCalibrationBase **list = GetAllGeometryCalibration(channel);
  if (!list || display < 0 || display >= m_NumCalibration)
  {
    return nullptr;
  }
  return list[display];
}

int GeometryCalibrationManager::CheckBrightImages() const
{
  ProjectorCalibrationBase const *first = GetGeometryCalibration(0);
  int const numCamera = (first && first->GetCameraGroup())
                            ? static_cast<int>(first->GetCameraGroup()->GetNumCameras())
                            : 0;
  int const numDisplay = m_NumCalibration;
  auto sees = [this](int camera, int display)
  {
    ProjectorCalibrationBase const *p = m_Calibrations[display];
    return p && p->GetBrightImage(camera) != nullptr;
  };
  // A camera that the camera-use array gives to no projector measures
  // nothing: it need not see a projector nor pass anything on (one projector
  // on the crown is seen by one of the two cameras).
  auto used = [this, numCamera, numDisplay](int camera)
  {
    if (!m_CameraUseArray || numCamera <= 0)
    {
      return true;
    }
    for (int d = 0; d < numDisplay; ++d)
    {
      unsigned const k = static_cast<unsigned>(d * numCamera + camera);
      if (k < m_CameraUseArray->GetNumElements() && (*m_CameraUseArray)[k])
      {
        return true;
      }
    }
    return false;
  };
  char text[ErrorHelper::CustomErrorMessageSize];
  for (int c = 0; c < numCamera; ++c)
  {
    if (!used(c) && m_NumDisplay >= 1)
    {
      kvxMessageMacro(<< "Camera " << c << " measures no projector");
      continue;
    }
    bool any = false;
    for (int d = 0; d < numDisplay && !any; ++d)
    {
      any = sees(c, d);
    }
    if (!any || m_NumDisplay < 1)
    {
      std::snprintf(text, sizeof(text), "Camera %d saw no projectors!", c + 1);
      return kvxCustomErrorMacro(KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA, text);
    }
  }

  std::vector<bool> cameraMarked(static_cast<size_t>(numCamera), false);
  std::vector<bool> displayMarked(static_cast<size_t>(numDisplay), false);
  if (numDisplay > 0)
  {
    displayMarked[0] = true;
  }
  bool changed = true;
  while (changed)
  {
    changed = false;
    for (int c = 0; c < numCamera; ++c)
    {
      for (int d = 0; d < numDisplay && !cameraMarked[c]; ++d)
      {
        if (displayMarked[d] && sees(c, d))
        {
          kvxMessageMacro(<< "New Camera " << c << " at display " << d);
          cameraMarked[c] = true;
          changed = true;
        }
      }
    }
    for (int d = 0; d < numDisplay; ++d)
    {
      for (int c = 0; c < numCamera && !displayMarked[d]; ++c)
      {
        if (cameraMarked[c] && sees(c, d))
        {
          kvxMessageMacro(<< "New Transfer Node at display" << d << " from camera " << c);
          displayMarked[d] = true;
          changed = true;
        }
      }
    }
  }
  for (int c = 0; c < numCamera; ++c)
  {
    if (!cameraMarked[c] && used(c))
    {
      std::snprintf(text, sizeof(text),
                    "Camera %d is unable to transfer information to other cameras. For cameras "
                    "to transfer information to each other, they must both see the entirety of "
                    "a projector. Thus, please make sure that each adjacent cameras can see at "
                    "least one overlap projector.",
                    c + 1);
      return kvxCustomErrorMacro(KVX_NO_ABILITY_TO_TRANSFER_INFO_TO_CAMERA, text);
    }
  }
  return KVX_SUCCESS;
}

void GeometryCalibrationManager::Reset()
{
  FreeList(m_Calibrations, m_NumCalibration);
  for (auto &list : m_ChannelCalibrations)
  {
    FreeList(list, m_NumCalibration);
  }
  m_NumCalibration = 0;
  ReleaseCountedObject(m_Display);
  ReleaseCountedObject(m_CameraUseArray);
}

void GeometryCalibrationManager::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumDisplay" << m_NumDisplay << "\n";
  os << indent << "PerColorGeometry" << m_PerColorGeometry << "\n";
  os << indent << "UseManyGrids" << m_UseManyGrids << "\n";
  os << indent << "AllSpotsGuaranteedVisible" << m_AllSpotsGuaranteedVisible << "\n";
  os << indent << "ProjectorCalibration" << (m_Calibrations ? " Not Null" : " NULL") << "\n";
  for (int i = 0; m_Calibrations && i < m_NumCalibration; ++i)
  {
    os << indent << i << indent << "ArrayName[" << i
       << "]: " << (m_Calibrations[i] ? " Not Null" : " NULL") << "\n";
    if (m_Calibrations[i])
    {
      m_Calibrations[i]->PrintSelf(os, indent.GetNextIndent());
    }
  }
}
} // namespace kvx
