// kvx::forms::MonitorList is the list of display monitors of the desktop,
// in pixels of the virtual screen, with the screen's twips (1/1440 inch) per
// pixel. QtMonitorList reads Qt's screens; ScriptedMonitorList holds a test's
// list.
//
//   for (kvx::forms::Monitor const &m : monitors.Monitors()) ... m.Area.Width() ...
#ifndef kvxMonitorList_h
#define kvxMonitorList_h

#include <string>
#include <vector>

namespace kvx
{
namespace forms
{
struct MonitorRect
{
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
};

struct Monitor
{
  MonitorRect Area;
  MonitorRect WorkArea;
  bool Primary = false;
  std::string Name;
};

class MonitorList
{
public:
  virtual ~MonitorList() = default;
  virtual std::vector<Monitor> Monitors() const = 0;
  virtual int TwipsPerPixelX() const = 0;
  virtual int TwipsPerPixelY() const = 0;
};

} // namespace forms
} // namespace kvx

#endif
