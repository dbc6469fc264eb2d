// kvx::forms::MonitorList is the list of display monitors of the desktop,
// in pixels of the virtual screen, with the screen's twips (1/1440 inch) per
// pixel. The Qt implementation reads Qt's screens; the scripted one holds a
// test's list (15 twips per pixel, the 96 dpi of a Windows desktop).
//
//   kvx::forms::ScriptedMonitorList monitors;
//   monitors.List = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "DISPLAY1"}};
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

class ScriptedMonitorList : public MonitorList
{
public:
  std::vector<Monitor> Monitors() const override { return List; }
  int TwipsPerPixelX() const override { return TwipsX; }
  int TwipsPerPixelY() const override { return TwipsY; }

  std::vector<Monitor> List;
  int TwipsX = 15;
  int TwipsY = 15;
};

// Reads Qt's screens; empty without a QGuiApplication.
class QtMonitorList : public MonitorList
{
public:
  std::vector<Monitor> Monitors() const override;
  int TwipsPerPixelX() const override;
  int TwipsPerPixelY() const override;
};
} // namespace forms
} // namespace kvx

#endif
