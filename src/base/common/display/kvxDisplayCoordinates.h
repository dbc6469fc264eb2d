// kvx::DisplayCoordinates keeps the monitor layout of a display: which
// rectangles of the desktop are monitors (left, top, right, bottom in global
// desktop pixels, right and bottom exclusive), how they group into clusters
// (one per desktop output added) and which monitors a calibration uses.
//
//   layout->InitializeForAddingMonitors(1);
//   int across, down;
//   layout->AddClusterMonitor(0, 0, 3840, 1024, across, down); // 3 x 1 monitors
//   int use[] = {1, 0, 1};
//   layout->SetDisplaysToBeUsed(3, use);
//
// An output is split into monitors by the first standard monitor size that
// divides it exactly (the custom size of "CustomXResolution" and
// "CustomYResolution" first), so 1600 x 1200 becomes four monitors of
// 800 x 600.
#ifndef kvxDisplayCoordinates_h
#define kvxDisplayCoordinates_h

#include "kvxObject.h"
#include "kvxOverlapMonitorArray.h"
#include "kvxStack.h"

#include <memory>

namespace kvx
{
class DisplayCoordinates : public Object
{
  kvxTypeMacro(DisplayCoordinates, Object);
  kvxNewMacro(DisplayCoordinates);
  kvxNoCopyMacro(DisplayCoordinates);

public:
  // The longest side of one desktop output, and the farthest a coordinate may
  // lie from the origin (pixels): what a display can be. An output beyond
  // them is refused whoever reports it.
  static constexpr int MaxOutputSide = 65536;
  static constexpr int MaxCoordinate = 1 << 24;
  // True when (left, top)-(right, bottom) can be an output: corners within
  // MaxCoordinate, sides 0..MaxOutputSide.
  static bool IsPossibleOutput(int left, int top, int right, int bottom);

  // The drawing area.
  unsigned int GetWidth() const { return m_Width; }
  unsigned int GetHeight() const { return m_Height; }
  int GetNumMonitorUsed() const { return m_NumMonitorUsed; }
  int const &GetTotalNumMonitorThatCouldBeUsed() const { return m_TotalNumMonitor; }
  OverlapMonitorArray *GetMonitorArray() const { return m_MonitorArray; }
  void SetMonitorArray(OverlapMonitorArray *const array);

  // Prepares for n desktop outputs (0 counts as 1); any earlier layout and
  // selection is dropped.
  void InitializeForAddingMonitors(int const &n);
  // One desktop output, split into monitors; across and down give the split.
  // An output that IsPossibleOutput refuses is logged and not added (across
  // and down 0).
  void AddClusterMonitor(int const &left, int const &top, int const &right, int const &bottom,
                         int &across, int &down);

  // A flag per monitor: the flagged ones become the used monitors, in order.
  // A count other than the total is refused (logged, nothing changed).
  virtual void SetDisplaysToBeUsed(int const &count, int const *flags);

  // Used monitor i; outputs unchanged (logged) for an index outside the list.
  void GetGlobalMonitorCoordinates(int const &i, int &left, int &top, int &right,
                                   int &bottom) const;
  void GetMonitorCoordinates(int const &i, int &left, int &top, int &right, int &bottom) const
  {
    this->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
  }
  // Monitor i among all monitors (the used list before any selection).
  void GetGlobalMonitorCoordinatesAnyMonitor(int const &i, int &left, int &top, int &right,
                                             int &bottom) const;

  unsigned int GetNumClusterMonitor() const;
  int GetNumMonitorInCluster(int const &c) const;
  int GetNumMonitorUsedInCluster(int const &c) const;
  // The box of cluster c's used monitors.
  void GetClusterMonitorBoundingBox(int const &c, int &left, int &top, int &right,
                                    int &bottom) const;

  // The box of all used monitors. Logs that callers should not rely on it.
  void GetFullWindowSize(int &left, int &top, int &right, int &bottom) const;
  virtual void GetFullWindowSizeLocalMachine(int &left, int &top, int &right, int &bottom) const;
  // Monitors per row and per column guessed from the full window size and the
  // standard monitor sizes.
  void GetNumMonitorPerRowAndColumn(int &perRow, int &perColumn) const;

  // Back to the empty layout.
  void Reset();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  DisplayCoordinates();
  ~DisplayCoordinates() override;

  // 1 when W x H divides the output and its monitors were added, else 0.
  int CheckDivideAndAddMonitor(int const &left, int const &top, int const &right, int const &bottom,
                               int const &w, int const &h, int &across, int &down);

  using IntList = Stack<int>;

  unsigned int m_Width = 0;
  unsigned int m_Height = 0;
  int m_NumMonitorUsed = 0;
  OverlapMonitorArray *m_MonitorArray = nullptr;
  int m_TotalNumMonitor = 0;
  // Four ints a monitor; none before InitializeForAddingMonitors.
  std::unique_ptr<IntList> m_MonitorCoordinates;
  std::unique_ptr<IntList> m_NumMonitorInCluster;
  // None until a selection is made.
  std::unique_ptr<IntList> m_NumMonitorUsedInCluster;
  // None until the first selection, then the full list taken before it.
  std::unique_ptr<IntList> m_AllMonitorCoordinates;

private:
  void AddSingleMonitor(int const &left, int const &top, int const &right, int const &bottom);
  // The rectangle list that monitor indexes of all monitors refer to.
  IntList const *AllMonitors() const;
};
} // namespace kvx

#endif
