#include "kvxMonitorCut.h"

#include "kvxErrorHelper.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace kvx::monitorcut
{
bool PictureOnMonitor(MonitorRect const &picture, MonitorRect const &monitor, MonitorRect &piece)
{
  if (!(picture.Right > monitor.Left && picture.Left < monitor.Right &&
        picture.Bottom > monitor.Top && picture.Top < monitor.Bottom))
  {
    return false;
  }
  piece.Left = picture.Left < monitor.Left ? monitor.Left - picture.Left : 0;
  piece.Top = picture.Top < monitor.Top ? monitor.Top - picture.Top : 0;
  piece.Right = std::min(picture.Right, monitor.Right) - picture.Left;
  piece.Bottom = std::min(picture.Bottom, monitor.Bottom) - picture.Top;
  return true;
}

void CopyRegion(unsigned char const *picture, int width, MonitorRect const &region,
                unsigned char *piece)
{
  size_t const row = static_cast<size_t>(region.Width()) * BytesPerPixel;
  for (int y = region.Top; y < region.Bottom; ++y)
  {
    std::memcpy(piece + static_cast<size_t>(y - region.Top) * row,
                picture + (static_cast<size_t>(y) * width + region.Left) * BytesPerPixel, row);
  }
}

void PasteRegion(unsigned char const *picture, int width, MonitorRect const &region,
                 unsigned char *target, int targetWidth, int left, int top)
{
  size_t const row = static_cast<size_t>(region.Width()) * BytesPerPixel;
  for (int y = region.Top; y < region.Bottom; ++y)
  {
    std::memcpy(target + (static_cast<size_t>(top + y - region.Top) * targetWidth + left) *
                             BytesPerPixel,
                picture + (static_cast<size_t>(y) * width + region.Left) * BytesPerPixel, row);
  }
}

bool PullFromMonitor(MonitorRect const &picture, MonitorRect const &monitor,
                     MonitorRect &fromMonitor, int &left, int &top)
{
  MonitorRect piece;
  if (!PictureOnMonitor(picture, monitor, piece))
  {
    return false;
  }
  fromMonitor.Left = std::max(picture.Left, monitor.Left) - monitor.Left;
  fromMonitor.Top = std::max(picture.Top, monitor.Top) - monitor.Top;
  fromMonitor.Right = fromMonitor.Left + piece.Width();
  fromMonitor.Bottom = fromMonitor.Top + piece.Height();
  left = piece.Left;
  top = piece.Top;
  return true;
}

bool LineOnMonitor(int x0, int y0, int x1, int y1, MonitorRect const &monitor, int &a, int &b,
                   int &c, int &d)
{
  a = x0 - monitor.Left;
  b = y0 - monitor.Top;
  c = x1 - monitor.Left;
  d = y1 - monitor.Top;
  int const w = monitor.Width();
  int const h = monitor.Height();
  return !((a < 0 && c < 0) || (b < 0 && d < 0) || (a >= w && c >= w) || (b >= h && d >= h));
}

bool TextOnMonitor(int x, int y, MonitorRect const &monitor, int &mx, int &my)
{
  if (x < monitor.Left || x > monitor.Right || y < monitor.Top || y > monitor.Bottom)
  {
    return false;
  }
  mx = x - monitor.Left;
  my = y - monitor.Top;
  return true;
}

std::vector<ColoredLine> InitialLines(int width, int height, int overlapX, int overlapY)
{
  int const w = width;
  int const h = height;
  std::vector<ColoredLine> lines = {
      {0, 0, 0, h - 1, {0, 0, 255}},
      {w - 1, 0, w - 1, h - 1, {0, 255, 0}},
      {0, 0, w - 1, 0, {255, 255, 0}},
      {0, h - 1, w - 1, h - 1, {0, 255, 255}},
  };
  if (overlapX > 0)
  {
    lines.push_back({overlapX - 1, 0, overlapX - 1, h - 1, {128, 50, 50}});
    lines.push_back({w - overlapX, 0, w - overlapX, h - 1, {128, 50, 50}});
  }
  if (overlapY > 0)
  {
    lines.push_back({0, overlapY - 1, w - 1, overlapY - 1, {128, 50, 50}});
    lines.push_back({0, h - overlapY, w - 1, h - overlapY, {128, 50, 50}});
  }
  return lines;
}

MonitorRect ShareOfPicture(int x, int y, int width, int height, int pictureWidth, int pictureHeight)
{
  return {x, y, std::min(x + width, pictureWidth), std::min(y + height, pictureHeight)};
}

int SplitOffsets(int width, int height, int across, int down, std::vector<MonitorRect> &offsets)
{
  offsets.clear();
  if (across < 1 || down < 1 || across * down > MaxMonitorsPerComputer)
  {
    return kvxCustomErrorMacro(
        KVX_INVALID_PARAMETERS,
        "A screen of " + std::to_string(width) + " x " + std::to_string(height) + " splits into " +
            std::to_string(across) + " x " + std::to_string(down) + " monitors; at most " +
            std::to_string(MaxMonitorsPerComputer) + " are supported per computer");
  }
  for (int r = 0; r < down; ++r)
  {
    for (int c = 0; c < across; ++c)
    {
      int const x = c * width / across;
      int const y = r * height / down;
      offsets.push_back({x, y, x + width / across, y + height / down});
    }
  }
  return KVX_SUCCESS;
}
ScreenLayout LayOutScreens(std::vector<Screen> const &screens, int monitorsPerRow)
{
  ScreenLayout layout;
  layout.MonitorsPerRow = monitorsPerRow;
  int x = 0, y = 0, placed = 0, rows = 0, rowHeight = 0;
  for (Screen const &screen : screens)
  {
    layout.Screens.push_back({x, y, x + screen.Width, y + screen.Height});
    x += screen.Width;
    layout.Width = std::max(layout.Width, x);
    rowHeight = std::max(rowHeight, screen.Height);
    placed += screen.Monitors;
    if (placed == monitorsPerRow)
    {
      y += rowHeight;
      ++rows;
      x = placed = rowHeight = 0;
    }
  }
  layout.MonitorsPerColumn = rows + (placed > 0 ? 1 : 0);
  if (rows == 0)
  {
    layout.MonitorsPerRow = placed;
  }
  layout.Height = y + rowHeight;
  return layout;
}
} // namespace kvx::monitorcut
