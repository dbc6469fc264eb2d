#include "kvxWarpEngineManager.h"

#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxConnectivityGraphMxN.h"
#include "kvxDisplayManager.h"
#include "kvxErrorHelper.h"
#include "kvxNetworkDisplay.h"
#include "kvxRunExecutable.h"
#include "kvxScreenRegion.h"
#include "kvxSmartPointer.h"
#include "kvxSpawnThread.h"
#include "kvxWarpEngine.h"

#include <algorithm>
#include <cstdio>

namespace kvx
{
namespace
{
// The pause that lets the graphics card settle in its new mode.
constexpr int64_t SwitchSettleMilliseconds = 2000;

// The program's words after its path, by mode; empty for an unknown mode.
std::vector<std::string> SwitchArguments(std::string const &card,
                                         WarpEngineManager::DisplayMode mode, int x, int y, int ox,
                                         int oy)
{
  switch (mode)
  {
  case WarpEngineManager::Stretch:
    return {card, "Stretch", std::to_string(x), std::to_string(y)};
  case WarpEngineManager::Clone:
    return {card, "Clone"};
  case WarpEngineManager::Overlap:
    return {card,
            "Overlap",
            std::to_string(x),
            std::to_string(y),
            std::to_string(ox),
            std::to_string(oy)};
  }
  return {};
}

std::wstring Widen(std::string const &text)
{
  return std::wstring(text.begin(), text.end());
}
} // namespace

WarpEngineManager::WarpEngineManager()
{
  ClassInitializer::Get("UseGraphicsCardOverlap", m_UseGraphicsCardOverlap, 0, 0, 1);
  ClassInitializer::Get("UseGraphicsCardBlending", m_UseGraphicsCardBlending, 0, 0, 1);
}

WarpEngineManager::~WarpEngineManager()
{
  if (!m_WarpEngines.empty())
  {
    this->ForEachEngine(ReleaseIthWarpEngine);
  }
  ReleaseCountedObject(m_ConnectivityGraph);
  ReleaseCountedObject(m_DisplayManager);
  ReleaseCountedObject(m_HardwareBusyData);
}

void WarpEngineManager::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
}

void WarpEngineManager::SetDisplayManager(DisplayManager *manager)
{
  SetCountedObject(m_DisplayManager, manager);
}

void WarpEngineManager::SetConnectivityGraph(ConnectivityGraphMxN *graph)
{
  SetCountedObject(m_ConnectivityGraph, graph);
}

void WarpEngineManager::SetHardwareBusyCallback(HardwareBusyCallback callback, Object *data)
{
  m_HardwareBusyCallback = callback;
  SetCountedObject(m_HardwareBusyData, data);
}

void WarpEngineManager::FireHardwareBusyCallback(int status)
{
  if (m_HardwareBusyCallback)
  {
    m_HardwareBusyCallback(status, m_HardwareBusyData);
  }
}

int WarpEngineManager::ForEachEngine(int (*step)(void *, int const &))
{
  int const count = static_cast<int>(m_WarpEngines.size());
  if (count == 0)
  {
    return KVX_SUCCESS;
  }
  int parallel = 0;
  int roundStep = 1;
  ClassInitializer::Get("CanParallelizeWarpEngines", parallel, 0, 0, 1);
  ClassInitializer::Get("ParallelWarpEngineStep", roundStep, 1, 0, 10000);
  m_Results.assign(static_cast<size_t>(count), KVX_SUCCESS);
  auto threads = SmartPointer<SpawnThread>::Take(SpawnThread::New());
  if (!threads)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  bool const together = parallel && roundStep > 0;
  int const err =
      threads->SpawnAndWaitForArrayOfThreads(step, this, 0, count - 1, SpawnThread::InfiniteWait,
                                             together ? 1 : 0, together ? roundStep : 0);
  threads.Reset();
  // Rounds finish out of index order; the first failing engine decides.
  for (int const result : m_Results)
  {
    if (result)
    {
      return result;
    }
  }
  return err;
}

int WarpEngineManager::Initialize()
{
  if (m_InitializationState == 1)
  {
    return KVX_SUCCESS;
  }
  if (m_InitializationState == 2)
  {
    return KVX_FAILURE;
  }
  m_InitializationState = 1;
  ClassInitializer::Get("TalkToWarpEngines", m_TalkToWarpEngines, 0, 0, 1);
  if (!m_TalkToWarpEngines)
  {
    return KVX_SUCCESS;
  }
  this->CheckGraphicsCard();
  this->SwitchDisplayMode(Stretch);
  ClassInitializer::Get("WarpEngineCOMPorts", m_Connections);
  m_NumWarpEngines = static_cast<int>(m_Connections.size());
  if (m_NumWarpEngines == 0)
  {
    return KVX_SUCCESS;
  }
  m_WarpEngines.assign(m_Connections.size(), nullptr);
  this->FireHardwareBusyCallback(0);
  int const err = this->ForEachEngine(InitializeIthWarpEngine);
  m_Connections.clear();
  if (err)
  {
    this->FireHardwareBusyCallback(1);
    kvxMessageMacro(<< "Warp Init failed ");
    m_InitializationState = 2;
    return err;
  }
  this->FireHardwareBusyCallback(2);
  return KVX_SUCCESS;
}

int WarpEngineManager::GetTalkToWarpEngines()
{
  this->Initialize();
  return m_TalkToWarpEngines;
}

int WarpEngineManager::GetNumWarpEngines()
{
  if (this->Initialize() == KVX_SUCCESS)
  {
    return m_NumWarpEngines;
  }
  int exist = 0;
  for (WarpEngine *engine : m_WarpEngines)
  {
    exist += engine ? 1 : 0;
  }
  return exist;
}

WarpEngine *WarpEngineManager::GetWarpEngine(int const &i) const
{
  return i >= 0 && static_cast<size_t>(i) < m_WarpEngines.size() ? m_WarpEngines[i] : nullptr;
}

void WarpEngineManager::CheckGraphicsCard()
{
  ClassInitializer::Get("GraphicsCard", m_GraphicsCard, "");
  m_GraphicsCardCanSwitch = m_GraphicsCard == "MatroxQID" || m_GraphicsCard == "NVIDIAQuadroFX" ||
                            m_GraphicsCard == "MatroxPPX";
}

void WarpEngineManager::ReadDisplaySignalResolutionIfUnset()
{
  if (m_DisplaySignalResX >= 0 || m_DisplaySignalResY >= 0)
  {
    return;
  }
  kvxErrorMacro(<< "Display signal X and Y resolutions are not set. "
                << "Trying to read from Initialization file.");
  ClassInitializer::Get("DisplaySignalXResolution", m_DisplaySignalResX, 1024, 0, 400000);
  ClassInitializer::Get("DisplaySignalYResolution", m_DisplaySignalResY, 768, 0, 300000);
}

int WarpEngineManager::SwitchDisplayMode(DisplayMode mode)
{
  if (!m_GraphicsCardCanSwitch || mode == m_DisplayMode)
  {
    return KVX_SUCCESS;
  }
  m_DisplayMode = mode;
  this->ReadDisplaySignalResolutionIfUnset();
  std::vector<std::string> const arguments =
      SwitchArguments(m_GraphicsCard, mode, m_DisplaySignalResX, m_DisplaySignalResY,
                      m_DisplaySignalXOverlap, m_DisplaySignalYOverlap);
  if (arguments.empty())
  {
    return KVX_FAILURE;
  }
  std::string const binary = DirectoryInitializer::GetBinaryDirectoryName();
  std::string const program = binary + "SwitchDisplayMode";
  std::string text;
  for (std::string const &word : arguments)
  {
    text += (text.empty() ? "" : " ") + word;
  }
  NetworkDisplay *network =
      m_DisplayManager ? dynamic_cast<NetworkDisplay *>(m_DisplayManager->GetDisplay()) : nullptr;
  if (network)
  {
    // The cluster computers drive the projectors: each switches its own card.
    kvxMessageMacro(<< text);
    RemoteDisplayInterface *connector =
        network->GetRemoteComputers() ? network->GetRemoteComputers()->GetRemoteDisplayConnector()
                                      : nullptr;
    int const clusters = network->GetTotalNumClusters();
    for (int i = 0; connector && i < clusters; ++i)
    {
      char const *address = network->GetClusterHostName(i);
      int process = 0;
      if (int const err = connector->StartExecutableOnRemoteMachine(
              address, Widen(program).c_str(), Widen(text).c_str(), Widen(binary).c_str(), process))
      {
        kvxErrorMacro(<< "Could not switch the display mode on " << (address ? address : "") << ": "
                      << err);
      }
    }
  }
  else if (int const err = RunExecutable::Run(program, SpawnThread::InfiniteWait, arguments))
  {
    kvxErrorMacro(<< "Could not switch the display mode: " << program << " " << text << ": "
                  << err);
  }
  Clock::SleepFor(SwitchSettleMilliseconds);
  return KVX_SUCCESS;
}

int WarpEngineManager::InitializeIthWarpEngine(void *manager, int const &i)
{
  auto *self = static_cast<WarpEngineManager *>(manager);
  return self->m_Results[static_cast<size_t>(i)] = self->InitializeIthWarpEngine(i);
}

int WarpEngineManager::InitializeIthWarpEngine(int const &i)
{
  kvxMessageMacro(<< "Initializing Warp Engine " << i);
  WarpEngine *engine = Chooser::ChooseWarpEngine();
  if (!engine)
  {
    kvxErrorMacro(<< "Unable to create warping hardware object.  This means that an appropriate "
                     "output representation has not been set.");
    return KVX_UNABLE_TO_CREATE_WARPING_HARDWARE_OBJECT;
  }
  m_WarpEngines[static_cast<size_t>(i)] = engine;
  {
    std::lock_guard<std::mutex> lock(m_SharedLock);
    engine->SetDisplay(m_DisplayManager ? m_DisplayManager->GetDisplay() : nullptr);
  }
  int err = engine->Initialize(m_Connections[static_cast<size_t>(i)].c_str());
  if (err)
  {
    // Releasing the engine may log texts of its own: keep the failure's.
    std::string const text =
        ErrorHelper::DoesErrorHaveCustomMessage(err) ? ErrorHelper::GetErrorMessage(err) : "";
    this->ReleaseIthWarpEngine(i);
    if (!text.empty())
    {
      err = ErrorHelper::ErrorWithCustomMessage(ErrorHelper::GetErrorWithoutCustomMessageFlag(err),
                                                text.c_str());
    }
    return err;
  }
  engine->SetPerColorGeometry(m_PerColorGeometry);
  engine->SetEngineIndex(i);
  engine->Disconnect();
  return KVX_SUCCESS;
}

int WarpEngineManager::ReleaseIthWarpEngine(void *manager, int const &i)
{
  auto *self = static_cast<WarpEngineManager *>(manager);
  return self->m_Results[static_cast<size_t>(i)] = self->ReleaseIthWarpEngine(i);
}

int WarpEngineManager::ReleaseIthWarpEngine(int const &i)
{
  if (i < 0 || static_cast<size_t>(i) >= m_WarpEngines.size())
  {
    return KVX_SUCCESS;
  }
  std::lock_guard<std::mutex> lock(m_SharedLock);
  ReleaseCountedObject(m_WarpEngines[static_cast<size_t>(i)]);
  return KVX_SUCCESS;
}

void WarpEngineManager::SetWarpNumber(int number)
{
  for (WarpEngine *engine : m_WarpEngines)
  {
    if (engine)
    {
      engine->SetWarpNumber(number);
    }
  }
}

void WarpEngineManager::SetDisplaySignalResolution(int const &x, int const &y)
{
  m_DisplaySignalResX = x;
  m_DisplaySignalResY = y;
  if (m_InitializationState != 1)
  {
    return;
  }
  for (WarpEngine *engine : m_WarpEngines)
  {
    if (engine)
    {
      engine->SetDisplaySignalResolution(x, y);
    }
  }
}

void WarpEngineManager::GetOffsetsForBigDisplayResolution(int const &i, int &x, int &y)
{
  if (i < 0)
  {
    return;
  }
  x = 0;
  y = 0;
  this->Initialize();
  if (i >= m_NumWarpEngines || !m_ConnectivityGraph || m_ConnectivityGraph->FormAdjacencyArray())
  {
    return;
  }
  int const m = m_ConnectivityGraph->GetNumMonitorPerRow();
  int const n = m_ConnectivityGraph->GetNumMonitorPerColumn();
  if (m <= 0 || n <= 0)
  {
    return;
  }
  x = (i % m) * (m_DisplaySignalResX - m_DisplaySignalXOverlap);
  y = ((i / m) % n) * (m_DisplaySignalResY - m_DisplaySignalYOverlap);
}

bool WarpEngineManager::EnginesBlend() const
{
  ScreenRegion const *region =
      m_ConnectivityGraph ? m_ConnectivityGraph->GetScreenRegion() : nullptr;
  return region && region->GetRegionSelection() == 0 && m_UseGraphicsCardBlending == 0;
}

int WarpEngineManager::AreWarpingBoxesEnabled(int &on)
{
  on = 0;
  this->Initialize();
  on = m_WarpEngines.empty() ? 0 : 1;
  for (WarpEngine *engine : m_WarpEngines)
  {
    if (!engine)
    {
      on = 0;
      return KVX_WRONG_NUMBER_OF_WARP_ENGINE_CONNECTIONS;
    }
    int warping = 0;
    if (int const err = engine->GetWarpingEnabled(warping))
    {
      on = 0;
      return err;
    }
    on = on && warping ? 1 : 0;
  }
  return KVX_SUCCESS;
}

int WarpEngineManager::EnableWarpingBoxes()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  for (WarpEngine *engine : m_WarpEngines)
  {
    if (!engine)
    {
      continue;
    }
    if (int const err = engine->WarpOn())
    {
      return err;
    }
    if (this->EnginesBlend())
    {
      if (int const err = engine->BlendOn())
      {
        return err;
      }
    }
  }
  return KVX_SUCCESS;
}

int WarpEngineManager::Reset()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  this->FireHardwareBusyCallback(0);
  for (WarpEngine *engine : m_WarpEngines)
  {
    if (!engine)
    {
      continue;
    }
    int err = engine->WarpOff();
    if (!err)
    {
      err = engine->BlendOff();
    }
    if (err)
    {
      this->FireHardwareBusyCallback(1);
      return err;
    }
  }
  this->FireHardwareBusyCallback(2);
  this->SwitchDisplayMode(Stretch);
  return KVX_SUCCESS;
}

int WarpEngineManager::BlankOutputOfWarpEngine(int const &i)
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  WarpEngine *engine = this->GetWarpEngine(i);
  return engine ? engine->BlankOutput() : KVX_FAILURE;
}

int WarpEngineManager::UnBlankOutputOfWarpEngine(int const &i)
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  WarpEngine *engine = this->GetWarpEngine(i);
  return engine ? engine->UnBlankOutput() : KVX_FAILURE;
}

int WarpEngineManager::UploadWarpMaps()
{
  if (int const err = this->Initialize())
  {
    return err;
  }
  if (int const err = this->FindOverlapRegions())
  {
    return err;
  }
  bool tune = false;
  ClassInitializer::Get("TuneHardwareWarpInTextureSpace", tune, false, false, true);
  if (tune)
  {
    this->TuneMeshInTextureSpace();
  }
  this->SwitchDisplayMode(m_UseGraphicsCardOverlap ? Overlap : Clone);
  this->FireHardwareBusyCallback(3);
  if (int const err = this->ForEachEngine(UploadWarpAndBlendOnIthWarpEngine))
  {
    this->FireHardwareBusyCallback(4);
    return err;
  }
  this->FireHardwareBusyCallback(5);
  return KVX_SUCCESS;
}

int WarpEngineManager::UploadWarpAndBlendOnIthWarpEngine(void *manager, int const &i)
{
  auto *self = static_cast<WarpEngineManager *>(manager);
  return self->m_Results[static_cast<size_t>(i)] = self->UploadWarpAndBlendOnIthWarpEngine(i);
}

int WarpEngineManager::UploadWarpAndBlendOnIthWarpEngine(int const &i)
{
  WarpEngine *engine = this->GetWarpEngine(i);
  if (!engine)
  {
    return KVX_WRONG_NUMBER_OF_WARP_ENGINE_CONNECTIONS;
  }
  if (this->EnginesBlend())
  {
    engine->SetEnableBlending(true);
  }
  {
    std::lock_guard<std::mutex> lock(m_SharedLock);
    engine->SetDisplay(m_DisplayManager ? m_DisplayManager->GetDisplay() : nullptr);
  }
  if (engine->Update() == KVX_SUCCESS)
  {
    return KVX_SUCCESS;
  }
  kvxErrorMacro(<< "Failed to upload warp map to Warp Engine" << i << " try again.");
  return engine->Update();
}

int WarpEngineManager::IntersectTopAndBottomEdges(Vector2 const &a, Vector2 const &b, int const &,
                                                  int const &h, Vector2 &top, Vector2 &bottom)
{
  if (a.Gety() == b.Gety())
  {
    return KVX_FAILURE;
  }
  float const s = (b.Getx() - a.Getx()) / (b.Gety() - a.Gety());
  top = Vector2(a.Getx() - a.Gety() * s, 0.0f);
  bottom =
      Vector2(s * (static_cast<float>(h - 1) - a.Gety()) + a.Getx(), static_cast<float>(h - 1));
  return KVX_SUCCESS;
}

int WarpEngineManager::IntersectLeftAndRightEdges(Vector2 const &a, Vector2 const &b, int const &w,
                                                  int const &, Vector2 &left, Vector2 &right)
{
  if (a.Getx() == b.Getx())
  {
    return KVX_FAILURE;
  }
  float const s = (b.Gety() - a.Gety()) / (b.Getx() - a.Getx());
  left = Vector2(0.0f, a.Gety() - a.Getx() * s);
  right = Vector2(static_cast<float>(w - 1), s * (static_cast<float>(w - 1) - a.Getx()) + a.Gety());
  return KVX_SUCCESS;
}

bool WarpEngineManager::ShouldNotOverlap(int const &engine, int const &direction) const
{
  int const m = m_ConnectivityGraph->GetNumMonitorPerRow();
  int const n = m_ConnectivityGraph->GetNumMonitorPerColumn();
  if (m <= 0 || n <= 0)
  {
    return true;
  }
  int const k = engine % (m * n);
  switch (direction)
  {
  case 0:
    return k % m == 0;
  case 1:
    return k % m == m - 1;
  case 2:
    return k < m;
  case 3:
    return k >= m * n - m;
  default:
    return false;
  }
}

int WarpEngineManager::FindOverlapRegions()
{
  if (!m_ConnectivityGraph)
  {
    kvxErrorMacro(<< "No connectivity graph to find the warp engines' overlaps in");
    return KVX_FAILURE;
  }
  if (int const err = m_ConnectivityGraph->FormAdjacencyArray())
  {
    return err;
  }
  int const count = static_cast<int>(m_WarpEngines.size());
  if (count == 1)
  {
    Vector2 corners[4];
    if (m_WarpEngines[0])
    {
      m_WarpEngines[0]->GetCorners(corners);
    }
    return KVX_SUCCESS;
  }
  DataArray<int> const *adjacency = m_ConnectivityGraph->GetAdjacentProjectorGraph();
  int const entries = adjacency ? static_cast<int>(adjacency->GetNumElements()) : 0;
  for (int e = 0; e < count; ++e)
  {
    WarpEngine *engine = m_WarpEngines[static_cast<size_t>(e)];
    for (int d = 0; d < 4 && engine; ++d)
    {
      int const neighbour = 4 * e + d < entries ? (*adjacency)[static_cast<size_t>(4 * e + d)] : -1;
      WarpEngine *other = this->GetWarpEngine(neighbour);
      if (!other || this->ShouldNotOverlap(e, d))
      {
        continue;
      }
      Vector2 own[4];
      Vector2 theirs[4];
      engine->GetCorners(own);
      other->GetCorners(theirs);
      int const w = engine->GetInResX();
      int const h = engine->GetInResY();
      Vector2 q[4];
      int err = KVX_SUCCESS;
      switch (d)
      {
      case 0: // the neighbour's right edge meets this one's left edge
        err = IntersectTopAndBottomEdges(own[0], own[2], w, h, q[0], q[2]);
        err = err ? err : IntersectTopAndBottomEdges(theirs[1], theirs[3], w, h, q[1], q[3]);
        break;
      case 1:
        err = IntersectTopAndBottomEdges(theirs[0], theirs[2], w, h, q[0], q[2]);
        err = err ? err : IntersectTopAndBottomEdges(own[1], own[3], w, h, q[1], q[3]);
        break;
      case 2: // the neighbour's bottom edge meets this one's top edge
        err = IntersectLeftAndRightEdges(own[0], own[1], w, h, q[0], q[1]);
        err = err ? err : IntersectLeftAndRightEdges(theirs[2], theirs[3], w, h, q[2], q[3]);
        break;
      default:
        err = IntersectLeftAndRightEdges(theirs[0], theirs[1], w, h, q[0], q[1]);
        err = err ? err : IntersectLeftAndRightEdges(own[2], own[3], w, h, q[2], q[3]);
        break;
      }
      if (err)
      {
        return err;
      }
      if (this->EnginesBlend())
      {
        engine->SetOverlap(q, d);
      }
    }
  }
  if (m_UseGraphicsCardOverlap)
  {
    return this->SetGraphicsCardOverlapScales();
  }
  return KVX_SUCCESS;
}

int WarpEngineManager::SetGraphicsCardOverlapScales()
{
  int const count = static_cast<int>(m_WarpEngines.size());
  int const m = m_ConnectivityGraph->GetNumMonitorPerRow();
  int const n = m_ConnectivityGraph->GetNumMonitorPerColumn();
  if (count == 0 || !m_WarpEngines[0] || m <= 0 || n <= 0)
  {
    return KVX_SUCCESS;
  }
  this->ReadDisplaySignalResolutionIfUnset();
  if (m_DisplaySignalResX <= 0 || m_DisplaySignalResY <= 0)
  {
    kvxErrorMacro(<< "Display signal resolution " << m_DisplaySignalResX << " x "
                  << m_DisplaySignalResY << " cannot scale the graphics card overlap");
    return KVX_FAILURE;
  }
  for (int wall = 0; wall * m * n < count; ++wall)
  {
    ClassInitializer::Get("DisplaySignalXOverlap", m_DisplaySignalXOverlap, 0, -10000, 10000);
    ClassInitializer::Get("DisplaySignalYOverlap", m_DisplaySignalYOverlap, 0, -10000, 10000);
    // Overlaps in the engines' input pixels; the scales make the M x N
    // inputs, overlapped, cover one engine's input each way.
    double const w = m_WarpEngines[0]->GetInResX();
    double const h = m_WarpEngines[0]->GetInResY();
    double const ox = m_DisplaySignalXOverlap * w / m_DisplaySignalResX;
    double const oy = m_DisplaySignalYOverlap * h / m_DisplaySignalResY;
    double xScale = m - (m - 1) * ox / w;
    double yScale = n - (n - 1) * oy / h;
    double xStart = 0.0;
    double yShift = 0.0;
    int zoom = 0;
    int zoomWidth = 0;
    int zoomHeight = 0;
    ClassInitializer::Get("ZoomSourceSignal", zoom, 0, 0, 1);
    ClassInitializer::Get("SourceSignalZoomWidth", zoomWidth, 0, 0, 100000);
    ClassInitializer::Get("SourceSignalZoomHeight", zoomHeight, 0, 0, 100000);
    if (zoom)
    {
      double const zw = zoomWidth * w / m_DisplaySignalResX;
      double const zh = zoomHeight * h / m_DisplaySignalResY;
      double const tx = w * m - (m - 1) * ox;
      double const ty = h * n - (n - 1) * oy;
      xStart = (tx - zw) / 2;
      yShift = (ty - zh) / 2;
      xScale = xScale * zw / tx;
      yScale = yScale * zh / ty;
    }
    for (int row = 0; row < n; ++row)
    {
      double xShift = xStart;
      for (int column = 0; column < m; ++column)
      {
        WarpEngine *engine = this->GetWarpEngine((wall * n + row) * m + column);
        if (engine)
        {
          engine->SetXScale(xScale);
          engine->SetXShift(xShift);
          engine->SetYScale(yScale);
          engine->SetYShift(yShift);
        }
        xShift += ox - w;
      }
      yShift += oy - h;
    }
  }
  return KVX_SUCCESS;
}

int WarpEngineManager::TuneMeshInTextureSpace()
{
  if (!m_ConnectivityGraph)
  {
    return KVX_SUCCESS;
  }
  int const group =
      m_ConnectivityGraph->GetNumMonitorPerRow() * m_ConnectivityGraph->GetNumMonitorPerColumn();
  int const layers = std::max(m_ConnectivityGraph->GetNumLayer(), 1);
  int const count = static_cast<int>(m_WarpEngines.size());
  if (group <= 0)
  {
    return KVX_SUCCESS;
  }
  // Every layer of a wall shares that wall's tuning file.
  int e = 0;
  for (int wall = 0; e < count; ++wall)
  {
    char file[1024];
    std::snprintf(file, sizeof(file), "%sHardwareWarpTuning_Wall%d.txt",
                  DirectoryInitializer::GetInformationDirectoryName(), wall);
    for (int k = 0; k < layers * group && e < count; ++k, ++e)
    {
      if (WarpEngine *engine = m_WarpEngines[static_cast<size_t>(e)])
      {
        engine->TuneMeshInTextureSpace(file);
      }
    }
  }
  return KVX_SUCCESS;
}
} // namespace kvx
