// kvx::forms::ScriptedMonitorList is a test's list of monitors, with 15
// twips per pixel (the 96 dpi of a Windows desktop) unless set otherwise.
//
//   kvx::forms::ScriptedMonitorList monitors;
//   monitors.List = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "DISPLAY1"}};
#ifndef kvxScriptedMonitorList_h
#define kvxScriptedMonitorList_h

#include "kvxMonitorList.h"

namespace kvx
{
namespace forms
{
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
} // namespace forms
} // namespace kvx

#endif
