#include "kvxQtMonitorList.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kvx
{
namespace forms
{
namespace
{
MonitorRect RectOf(QRect const &r)
{
  return MonitorRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

int TwipsPerPixel(double dpi)
{
  return dpi > 0 ? int(std::lround(1440.0 / dpi)) : 15;
}
} // namespace

std::vector<Monitor> QtMonitorList::Monitors() const
{
  std::vector<Monitor> out;
  if (!QGuiApplication::instance())
  {
    return out;
  }
  QScreen const *primary = QGuiApplication::primaryScreen();
  for (QScreen const *screen : QGuiApplication::screens())
  {
    out.push_back(Monitor{RectOf(screen->geometry()), RectOf(screen->availableGeometry()),
                          screen == primary, screen->name().toStdString()});
  }
  return out;
}

int QtMonitorList::TwipsPerPixelX() const
{
  QScreen const *primary = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return TwipsPerPixel(primary ? primary->logicalDotsPerInchX() : 0);
}

int QtMonitorList::TwipsPerPixelY() const
{
  QScreen const *primary = QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
  return TwipsPerPixel(primary ? primary->logicalDotsPerInchY() : 0);
}
} // namespace forms
} // namespace kvx
