// kvx::forms::QtMonitorList reads Qt's screens (the primary one marked) and
// their logical dots per inch; empty without a Qt application.
//
//   kvx::forms::QtMonitorList monitors;
//   int count = int(monitors.Monitors().size());
#ifndef kvxQtMonitorList_h
#define kvxQtMonitorList_h

#include "kvxMonitorList.h"

namespace kvx
{
namespace forms
{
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
