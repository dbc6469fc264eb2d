#include "kvxKVXApplication.h"

#include "kvxBindingLog.h"
#include "kvxCalibrationSequence.h"
#include "kvxCameraToScreenTransform.h"
#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxJniConventions.h"
#include "kvxLocaleText.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorChooser.h"
#include "kvxProjectorConnection.h"
#include "kvxProjectorConnectionManager.h"
#include "kvxRegistry.h"
#include "kvxScreenRegion.h"
#include "kvxVYRKXConfiguration.h"
#include "kvxWindowsGDIDisplay.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

using kvx::BindingLog;

struct KVXApplication::ControlPointEditor
{
  int Selected = 0;
  int Editing = 0;
  kvx::ControlPoints *Points = nullptr;
};

namespace
{
std::string ConfigFile(char const *name)
{
  return std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + name;
}

std::string MessageFile()
{
  return std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) + "LastErrorMessage";
}

// Squared distance in float, as the corners and points are kept.
float DistanceSquared(kvx::Vector2 const &p, float x, float y)
{
  float const dx = p.Getx() - x;
  float const dy = p.Gety() - y;
  return dx * dx + dy * dy;
}
} // namespace

KVXApplication::KVXApplication()
{
  kvx::ClassInitializer::Initialize("KVXWrapper.dll");
  kvx::ClassInitializer::Get("ClearOnProjectorSetup", m_ClearOnProjectorSetup, true, false, true);
  m_Sequence = kvx::CalibrationSequence::New();
  m_Editor = new ControlPointEditor;
  m_Editor->Points = kvx::ControlPoints::New();
}

KVXApplication::~KVXApplication()
{
  KVXApplication::Release();
}

void KVXApplication::Release()
{
  if (m_Sequence)
  {
    m_Sequence->Release();
    m_Sequence = nullptr;
  }
  if (m_Editor)
  {
    if (m_Editor->Points)
    {
      m_Editor->Points->Release();
    }
    delete m_Editor;
    m_Editor = nullptr;
  }
}

kvx::ControlPoints *KVXApplication::GetControlPoints() const
{
  return m_Editor ? m_Editor->Points : nullptr;
}

int KVXApplication::GetSelectedControlPoint() const
{
  return m_Editor ? m_Editor->Selected : -1;
}

bool KVXApplication::IsEditingControlPoints() const
{
  return m_Editor && m_Editor->Editing;
}

void KVXApplication::DisplaySize(uint32_t &width, uint32_t &height) const
{
  width = m_Display ? m_Display->GetWidth() : 0;
  height = m_Display ? m_Display->GetHeight() : 0;
}

void KVXApplication::SetMode(int const &mode)
{
  m_Mode = mode;
  m_Running = 0;
  if (m_Editor)
  {
    m_Editor->Editing = 0;
  }
  switch (mode & 0xFF)
  {
  case FillRegion:
  {
    uint32_t width = 0;
    uint32_t height = 0;
    this->DisplaySize(width, height);
    if (!m_Corners.IsInitialized())
    {
      this->LoadKeyStoneCorners(width, height);
    }
    this->LoadControlPoints(width, height);
    if (m_Editor)
    {
      m_Editor->Editing = 1;
    }
    break;
  }
  case CalibrateSystem:
    m_Running = 1;
    break;
  default:
    break;
  }
}

void KVXApplication::LoadKeyStoneCorners(uint32_t const &width, uint32_t const &height)
{
  kvx::Vector2 corners[4];
  int const err = kvx::OutputNumbers::ReadVectorArrayOfKnownLength(
      ConfigFile("KeystoneWarpCorners").c_str(), corners, 4);
  kvx::OrderedQuadrilateral const read(corners);
  if (err == kvx::KVX_SUCCESS && read.IsInitialized())
  {
    m_Corners = read;
    return;
  }
  this->SetDefaultKeyStonePointPositions(width, height);
}

void KVXApplication::LoadControlPoints(uint32_t const &width, uint32_t const &height)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (!points || points->IsInitialized())
  {
    return;
  }
  std::string const file = ConfigFile("ControlPointLocations");
  if (points->GetNumPoints() == 0)
  {
    if (points->ReadFromFile(file.c_str()) != kvx::KVX_SUCCESS || !points->IsInitialized())
    {
      this->SetControlPointsGrid(2, 2);
      this->SetDefaultControlPointPositions(width, height);
    }
    return;
  }
  if (points->ReadFromFileWithParametersKnown(file.c_str()) != kvx::KVX_SUCCESS ||
      !points->IsInitialized())
  {
    this->SetDefaultControlPointPositions(width, height);
  }
}

int KVXApplication::Update()
{
  switch (m_Mode & 0xFF)
  {
  case SetupProjectors:
    if (m_Display)
    {
      m_Display->SetShowInitialLineImage(1);
      if (m_ClearOnProjectorSetup)
      {
        m_Display->Clear();
      }
    }
    return kvx::KVX_SUCCESS;
  case FillRegion:
    if (m_Display)
    {
      m_Display->SetShowInitialLineImage(1);
      m_Display->Clear();
    }
    return kvx::KVX_SUCCESS;
  case CalibrateSystem:
  {
    if (!m_Running || !m_Sequence)
    {
      return kvx::KVX_SUCCESS;
    }
    if (!m_Sequence->IsStarted() && m_Display)
    {
      m_Display->DisplayMessage("", 0, 0);
    }
    if (m_Sequence->IsDone())
    {
      m_Running = 0;
      m_Sequence->Reset();
      return kvx::KVX_SUCCESS;
    }
    int const code = m_Sequence->Update();
    if (code == kvx::KVX_SUCCESS)
    {
      return code;
    }
    // A failure before any task completed ends the run; a later one leaves
    // the Java side to decide from the error status.
    if (!m_Sequence->IsStarted())
    {
      m_Running = 0;
    }
    m_Sequence->RecoverFromError(code);
    return code;
  }
  default:
    return kvx::KVX_SUCCESS;
  }
}

int KVXApplication::ShowImage(char const *file)
{
  return m_Sequence ? m_Sequence->LoadTexture(file) : kvx::KVX_FAILURE;
}

void KVXApplication::KeyboardSelectKeyStonePoint(int const &index)
{
  if (index >= 0 && index <= 3)
  {
    m_KeyboardCorner = index;
  }
}

void KVXApplication::Step(kvx::Vector2 &point, int const &direction, bool const &fast)
{
  float const step = fast ? 10.0f : 1.0f;
  switch (direction)
  {
  case 0:
    point.Setx() -= step;
    break;
  case 1:
    point.Setx() += step;
    break;
  case 2:
    point.Sety() -= step;
    break;
  case 3:
    point.Sety() += step;
    break;
  default:
    break;
  }
}

void KVXApplication::MoveKeyStonePoint(int const &direction, bool const &fast)
{
  if (m_KeyboardCorner >= 0 && m_KeyboardCorner <= 3)
  {
    Step(m_Corners.SetPoint(m_KeyboardCorner), direction, fast);
  }
}

int KVXApplication::MouseSelectKeyStonePoint(uint16_t const &x, uint16_t const &y)
{
  for (int i = 0; i < 4; ++i)
  {
    if (DistanceSquared(m_Corners.GetPoint(i), x, y) < 400.0f)
    {
      m_MouseCorner = i;
      return 1;
    }
  }
  return 0;
}

void KVXApplication::MouseSetKeyStonePoint(uint16_t const &x, uint16_t const &y)
{
  if (m_MouseCorner >= 0 && m_MouseCorner <= 3)
  {
    m_Corners.SetPoint(m_MouseCorner, kvx::Vector2(x, y));
  }
}

kvx::Vector2 KVXApplication::GetClosestKeyStonePoint(uint16_t const &x, uint16_t const &y)
{
  int best = 0;
  for (int i = 1; i < 4; ++i)
  {
    if (DistanceSquared(m_Corners.GetPoint(i), x, y) <
        DistanceSquared(m_Corners.GetPoint(best), x, y))
    {
      best = i;
    }
  }
  return m_Corners.GetPoint(best);
}

void KVXApplication::SetDefaultKeyStonePointPositions(uint32_t const &width, uint32_t const &height)
{
  float const w = static_cast<float>(width);
  float const h = static_cast<float>(height);
  m_Corners.SetPoint(0, kvx::Vector2(40, 40));
  m_Corners.SetPoint(1, kvx::Vector2(w - 60, 30));
  m_Corners.SetPoint(2, kvx::Vector2(50, h - 50));
  m_Corners.SetPoint(3, kvx::Vector2(w - 40, h - 80));
}

void KVXApplication::SetKeyStonePointPosition(int const &index, uint16_t const &x,
                                              uint16_t const &y)
{
  if (index >= 0 && index <= 3)
  {
    m_Corners.SetPoint(index, kvx::Vector2(x, y));
  }
}

int KVXApplication::FinishSettingKeystonePoints()
{
  if (!m_Corners.IsInitialized())
  {
    uint32_t width = 0;
    uint32_t height = 0;
    this->DisplaySize(width, height);
    this->LoadKeyStoneCorners(width, height);
  }
  if (!m_Corners.IsInitialized() || !m_Sequence)
  {
    return kvx::KVX_SUCCESS;
  }
  kvx::CameraToScreenTransform *transform = m_Sequence->GetCameraToScreenTransform();
  if (transform)
  {
    transform->SetInputSpaceCorners(m_Corners);
    transform->SetTransformType(kvx::CameraToScreenTransform::TransSetInputSpaceCorners);
  }
  return kvx::OutputNumbers::OutputVector2File(ConfigFile("KeystoneWarpCorners").c_str(),
                                               m_Corners.GetPoints(), 4);
}

void KVXApplication::SelectNextControlPoint()
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (!points)
  {
    return;
  }
  ++m_Editor->Selected;
  if (m_Editor->Selected >= points->GetNumPoints())
  {
    m_Editor->Selected = 0;
  }
}

void KVXApplication::SelectControlPointById(int const &id)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (points && id >= 0 && id < points->GetNumPoints())
  {
    m_Editor->Selected = id;
  }
}

int KVXApplication::SelectControlPointByPosition(int const &x, int const &y)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (!points)
  {
    return -1;
  }
  for (int i = 0; i < points->GetNumPoints(); ++i)
  {
    if (DistanceSquared(points->GetPoint(i), static_cast<float>(x), static_cast<float>(y)) <
        2500.0f)
    {
      m_Editor->Selected = i;
      return i;
    }
  }
  return -1;
}

void KVXApplication::SetCurrentControlPointPosition(int const &x, int const &y)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (points && m_Editor->Selected >= 0 && m_Editor->Selected < points->GetNumPoints())
  {
    points->SetPoint(m_Editor->Selected) =
        kvx::Vector2(static_cast<float>(x), static_cast<float>(y));
  }
}

void KVXApplication::TranslateControlPoint(int const &direction, bool const &fast)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (points && m_Editor->Selected >= 0 && m_Editor->Selected < points->GetNumPoints())
  {
    Step(points->SetPoint(m_Editor->Selected), direction, fast);
  }
}

int KVXApplication::FinishSettingControlPoints()
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (!points)
  {
    return kvx::KVX_SUCCESS;
  }
  if (!points->IsInitialized())
  {
    uint32_t width = 0;
    uint32_t height = 0;
    this->DisplaySize(width, height);
    this->LoadControlPoints(width, height);
  }
  if (!points->IsInitialized() || !m_Sequence)
  {
    return kvx::KVX_SUCCESS;
  }
  int const nx = points->GetNumx();
  int const ny = points->GetNumy();
  kvx::OrderedQuadrilateral const corners(points->GetPoint(0, 0), points->GetPoint(nx - 1, 0),
                                          points->GetPoint(0, ny - 1),
                                          points->GetPoint(nx - 1, ny - 1));
  if (kvx::CameraToScreenTransform *transform = m_Sequence->GetCameraToScreenTransform())
  {
    transform->SetInputSpaceCorners(corners);
    transform->SetInputSpaceControlPoints(points->GetPoints());
    kvx::ScreenRegion const *region = m_Sequence->GetScreenRegion();
    int const type = region ? region->GetScreenType() : 0;
    transform->SetTransformType(type == kvx::ScreenRegion::Cylinder ||
                                        type == kvx::ScreenRegion::ArticulatedFlat
                                    ? kvx::CameraToScreenTransform::TransSetInputSpaceControlPoints
                                    : kvx::CameraToScreenTransform::TransSetInputSpaceCorners);
  }
  return points->WriteToFile(ConfigFile("ControlPointLocations").c_str());
}

void KVXApplication::SetControlPointsGrid(int const &numx, int const &numy)
{
  if (!m_Editor)
  {
    return;
  }
  kvx::ControlPoints *points = m_Editor->Points;
  if (points && points->GetNumx() == numx && points->GetNumy() == numy)
  {
    return;
  }
  if (points)
  {
    points->Release();
  }
  points = kvx::ControlPoints::New();
  m_Editor->Points = points;
  if (points)
  {
    points->SetNumx(numx);
    points->SetNumy(numy);
    points->Allocate();
  }
}

void KVXApplication::SetDefaultControlPointPositions(uint32_t const &width, uint32_t const &height)
{
  kvx::ControlPoints *points = this->GetControlPoints();
  if (!points || points->GetNumPoints() == 0)
  {
    return;
  }
  int const nx = points->GetNumx();
  int const ny = points->GetNumy();
  int const dx = nx > 1 ? static_cast<int>((static_cast<double>(width) - 80.0) / (nx - 1)) : 0;
  int const dy = ny > 1 ? static_cast<int>((static_cast<double>(height) - 80.0) / (ny - 1)) : 0;
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      points->SetPoint(i, j) =
          kvx::Vector2(static_cast<float>(40 + i * dx), static_cast<float>(40 + j * dy));
    }
  }
}

int KVXApplication::PrepareForParallelProjectorConnectionInit(int const &n)
{
  kvx::ProjectorConnectionManager *manager =
      m_Sequence ? m_Sequence->GetProjectorConnectionManager() : nullptr;
  if (!manager)
  {
    return kvx::KVX_FAILURE;
  }
  return manager->ExpandArrayForCreatingConnections(n);
}

bool KVXApplication::CreateNewProjectorConnection(int const &index, FullModelName const &model,
                                                  std::wstring const &address, int const &attempts)
{
  kvx::ProjectorConnectionManager *manager =
      m_Sequence ? m_Sequence->GetProjectorConnectionManager() : nullptr;
  if (!manager)
  {
    return false;
  }
  std::wstring const type =
      kvx::ProjectorChooser::TranslateFullModelName(model.GetMake(), model.GetModel());
  std::string const typeText = kvx::localetext::Narrow(type.c_str(), type.size());
  std::string addressText = kvx::localetext::Narrow(address.c_str(), address.size());
  int const tries = std::max(1, attempts);
  for (int k = 0; k < tries; ++k)
  {
    if (manager->CreateProjectorConnection(static_cast<unsigned int>(index), typeText.c_str(),
                                           addressText.data()) == kvx::KVX_SUCCESS)
    {
      return true;
    }
  }
  return false;
}

bool KVXApplication::VisualVerifyProjectorConnection(int const &index)
{
  kvx::ProjectorConnectionManager *manager =
      m_Sequence ? m_Sequence->GetProjectorConnectionManager() : nullptr;
  kvx::ProjectorConnection *connection = manager ? manager->GetProjectorConnection(index) : nullptr;
  if (!connection || connection->IsNull())
  {
    return false;
  }
  return connection->VisualVerify() == kvx::KVX_SUCCESS;
}

int KVXApplication::SetOutputRepresentations(std::wstring const *names)
{
  int count = 0;
  while (names && !names[count].empty())
  {
    ++count;
  }
  char **copies = new char *[static_cast<size_t>(std::max(count, 1))];
  for (int i = 0; i < count; ++i)
  {
    std::wstring const &name = names[i];
    copies[i] = new char[name.size() + 1];
    for (size_t k = 0; k < name.size(); ++k)
    {
      copies[i][k] = static_cast<char>(static_cast<uint32_t>(name[k]) & 0xFF);
    }
    copies[i][name.size()] = '\0';
  }
  return kvx::Chooser::SetOutputRepresentations(copies, count);
}

void KVXApplication::DisplayMessage(std::wstring const &text)
{
  if (!m_Display)
  {
    return;
  }
  std::string const narrow = kvx::localetext::Narrow(text.c_str(), text.size());
  int a = 0;
  int b = 0;
  int c = 0;
  int d = 0;
  m_Display->GetGlobalMonitorCoordinates(0, a, b, c, d);
  m_Display->DisplayMessage(narrow.c_str(), (a + c) / 2, (b + d) / 2);
}

int KVXApplication::UnsignedLongInitialize(unsigned long const &window)
{
  if (window == 0)
  {
    return kvx::KVX_FAILURE;
  }
  return this->Initialize(static_cast<WindowHandle>(window));
}

int KVXApplication::WriteMessageToRegistry(int const &code, std::wstring const &text)
{
  using kvx::platform::Hive;
  using kvx::platform::Registry;
  char const *key = kvx::VYRKXConfiguration::TandemtrimKey;
  // The front end owns the key: a missing one means nothing is written.
  if (!Registry::OpenKey(Hive::CurrentUser, key))
  {
    BindingLog::Error(BindingLog::Application, __LINE__,
                      "Unable to Write  Registry Key Value LastError\n");
    return kvx::KVX_FAILURE;
  }
  if (!Registry::WriteDword(Hive::CurrentUser, key, "LastError", static_cast<uint32_t>(code)))
  {
    BindingLog::Error(BindingLog::Application, __LINE__,
                      "Unable to Write  Registry Key Value LastError\n");
    return kvx::KVX_FAILURE;
  }
  if (!Registry::WriteString(Hive::CurrentUser, key, "LastErrorMessage",
                             kvx::jni::WideToUtf8(text)))
  {
    BindingLog::Error(BindingLog::Application, __LINE__,
                      "Unable to Write  Registry Key Value LastErrorMessage\n");
    return kvx::KVX_FAILURE;
  }
  return kvx::KVX_SUCCESS;
}

int KVXApplication::WriteMessageToFile(std::wstring const &text)
{
  std::ofstream out(MessageFile(), std::ios::binary | std::ios::trunc);
  if (!out)
  {
    return kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  out << kvx::localetext::Narrow(text.c_str(), text.size()) << "\n";
  return kvx::KVX_SUCCESS;
}

int KVXApplication::DeleteMessageFile()
{
  std::string const file = MessageFile();
  struct stat st;
  if (lstat(file.c_str(), &st) != 0)
  {
    return kvx::KVX_SUCCESS;
  }
  if (unlink(file.c_str()) != 0)
  {
    BindingLog::Error(BindingLog::Application, __LINE__, "Could not remove message file");
    return kvx::KVX_UNABLE_TO_DELETE_FILE;
  }
  return kvx::KVX_SUCCESS;
}
