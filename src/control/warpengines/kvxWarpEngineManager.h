// kvx::WarpEngineManager owns one warp engine per configured connection
// ("WarpEngineCOMPorts", when "TalkToWarpEngines" is 1): it initialises them
// (in parallel rounds when "CanParallelizeWarpEngines" is set), switches the
// graphics card's display mode around the calibration through the outside
// program "<bin>/SwitchDisplayMode", works out where neighbouring engines
// overlap, uploads every engine's warp and blend data, turns warping and
// blending on and off, blanks single outputs, and reports its progress to
// the hardware-busy callback (0/1/2 initialising started/failed/finished,
// 3/4/5 the same for uploading).
//
//   auto engines = kvx::MakeNew<kvx::WarpEngineManager>();
//   engines->SetDisplayManager(displays);
//   engines->SetConnectivityGraph(graph);
//   if (int err = engines->Initialize()) return err;   // once; a failure is kept
//   if (int err = engines->UploadWarpMaps()) return err;
#ifndef kvxWarpEngineManager_h
#define kvxWarpEngineManager_h

#include "kvxObject.h"
#include "kvxVector2.h"

#include <mutex>
#include <string>
#include <vector>

namespace kvx
{
class ConnectivityGraphMxN;
class DisplayManager;
class WarpEngine;

class WarpEngineManager : public Object
{
public:
  kvxTypeMacro(WarpEngineManager, Object);
  kvxNewMacro(WarpEngineManager);

  enum DisplayMode
  {
    Stretch = 1,
    Clone = 2,
    Overlap = 3
  };

  using HardwareBusyCallback = void (*)(int const &status, Object const *data);

  void SetDisplayManager(DisplayManager *manager);
  DisplayManager *GetDisplayManager() const { return m_DisplayManager; }
  void SetConnectivityGraph(ConnectivityGraphMxN *graph);
  ConnectivityGraphMxN *GetConnectivityGraph() const { return m_ConnectivityGraph; }
  void SetPerColorGeometry(int const &v) { m_PerColorGeometry = v; }
  int GetPerColorGeometry() const { return m_PerColorGeometry; }
  int GetUseGraphicsCardOverlap() const { return m_UseGraphicsCardOverlap; }

  // Creates and initialises the engines once: 0 when done or nothing to
  // drive, and 1 at once after a failed first attempt.
  int Initialize();
  // These run Initialize first.
  int GetTalkToWarpEngines();
  // The configured count; after a failure the engines that exist.
  int GetNumWarpEngines();
  WarpEngine *GetWarpEngine(int const &i) const;

  void SetWarpNumber(int number);
  void SetDisplaySignalResolution(int const &x, int const &y);
  int GetDisplaySignalResX() const { return m_DisplaySignalResX; }
  int GetDisplaySignalResY() const { return m_DisplaySignalResY; }
  // Engine i's corner in the big display of all signals (0, 0 beyond the
  // engines; nothing written for a negative i).
  void GetOffsetsForBigDisplayResolution(int const &i, int &x, int &y);

  // 65 for a missing engine; on = 1 only when every engine warps.
  int AreWarpingBoxesEnabled(int &on);
  int EnableWarpingBoxes();
  int DisableWarpingBoxes() { return this->Reset(); }
  // Warping and blending off everywhere, then the display mode Stretch.
  int Reset();
  // Overlaps, then every engine's upload (one retry each).
  int UploadWarpMaps();
  // 1 for an index without an engine.
  int BlankOutputOfWarpEngine(int const &i);
  int UnBlankOutputOfWarpEngine(int const &i);

  void SetHardwareBusyCallback(HardwareBusyCallback callback, Object *data);
  DisplayMode GetDisplayMode() const { return m_DisplayMode; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WarpEngineManager();
  ~WarpEngineManager() override;

  void FireHardwareBusyCallback(int status);
  void CheckGraphicsCard();
  int SwitchDisplayMode(DisplayMode mode);
  // Reads "DisplaySignalXResolution" and "...YResolution" when neither is set.
  void ReadDisplaySignalResolutionIfUnset();
  int InitializeIthWarpEngine(int const &i);
  int UploadWarpAndBlendOnIthWarpEngine(int const &i);
  int ReleaseIthWarpEngine(int const &i);
  static int InitializeIthWarpEngine(void *manager, int const &i);
  static int UploadWarpAndBlendOnIthWarpEngine(void *manager, int const &i);
  static int ReleaseIthWarpEngine(void *manager, int const &i);
  // Runs the per-engine step over every engine by the parallel settings;
  // the first error in index order.
  int ForEachEngine(int (*step)(void *, int const &));

  int FindOverlapRegions();
  int SetGraphicsCardOverlapScales();
  static int IntersectTopAndBottomEdges(Vector2 const &a, Vector2 const &b, int const &w,
                                        int const &h, Vector2 &top, Vector2 &bottom);
  static int IntersectLeftAndRightEdges(Vector2 const &a, Vector2 const &b, int const &w,
                                        int const &h, Vector2 &left, Vector2 &right);
  bool ShouldNotOverlap(int const &engine, int const &direction) const;
  int TuneMeshInTextureSpace();
  // Region selection 0 and no blending by the graphics card.
  bool EnginesBlend() const;

  int m_NumWarpEngines = 0;
  int m_TalkToWarpEngines = 0;
  std::vector<WarpEngine *> m_WarpEngines;
  std::vector<std::string> m_Connections;
  ConnectivityGraphMxN *m_ConnectivityGraph = nullptr;
  int m_InitializationState = 0;
  bool m_GraphicsCardCanSwitch = false;
  std::string m_GraphicsCard;
  DisplayMode m_DisplayMode = static_cast<DisplayMode>(0);
  int m_UseGraphicsCardOverlap = 0;
  int m_UseGraphicsCardBlending = 0;
  int m_DisplaySignalXOverlap = 0;
  int m_DisplaySignalYOverlap = 0;
  int m_DisplaySignalResX = -1;
  int m_DisplaySignalResY = -1;
  int m_PerColorGeometry = 0;
  DisplayManager *m_DisplayManager = nullptr;
  HardwareBusyCallback m_HardwareBusyCallback = nullptr;
  Object *m_HardwareBusyData = nullptr;

private:
  // The engines share the display, whose reference count is not atomic:
  // workers hand it over and release engines one at a time.
  std::mutex m_SharedLock;
  std::vector<int> m_Results;

  kvxNoCopyMacro(WarpEngineManager);
};
} // namespace kvx

#endif
