// How an array display cuts what it draws along its monitors: the part of a
// picture, a line or a text that falls on one monitor rectangle, in the
// coordinates the monitor's component display expects; the copying of
// picture regions of three-byte pixels; the initial line image of a monitor;
// and the offsets of the monitors one computer's screen is split into.
// Rectangles are left, top, right, bottom with right and bottom exclusive.
//
//   kvx::MonitorRect piece;
//   if (kvx::monitorcut::PictureOnMonitor({x0, y0, x1, y1}, monitor, piece))
//     kvx::monitorcut::CopyRegion(data, x1 - x0, piece, pieceData);
#ifndef kvxMonitorCut_h
#define kvxMonitorCut_h

#include <vector>

namespace kvx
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

namespace monitorcut
{
// Bytes of one pixel of every display picture.
constexpr int BytesPerPixel = 3;
// The most monitors one computer's screen may be split into.
constexpr int MaxMonitorsPerComputer = 10;

// Whether the picture covering `picture` of the virtual screen overlaps the
// monitor; `piece` is then the overlapping part in picture coordinates.
bool PictureOnMonitor(MonitorRect const &picture, MonitorRect const &monitor, MonitorRect &piece);

// Copies `region` out of a picture of `width` pixels a row into `piece`,
// whose rows hold the region's width.
void CopyRegion(unsigned char const *picture, int width, MonitorRect const &region,
                unsigned char *piece);

// Copies `region` of a picture `width` pixels wide into a picture
// `targetWidth` pixels wide, its top-left corner at (left, top).
void PasteRegion(unsigned char const *picture, int width, MonitorRect const &region,
                 unsigned char *target, int targetWidth, int left, int top);

// A read-back of `picture` over `monitor`: `fromMonitor` is the part to take
// from the monitor's full picture (monitor coordinates), (left, top) where it
// goes in the caller's buffer. False when they do not overlap.
bool PullFromMonitor(MonitorRect const &picture, MonitorRect const &monitor,
                     MonitorRect &fromMonitor, int &left, int &top);

// The line's end points in monitor coordinates, unclipped; false when both
// ends lie beyond the same edge, so that the line cannot touch the monitor.
bool LineOnMonitor(int x0, int y0, int x1, int y1, MonitorRect const &monitor, int &a, int &b,
                   int &c, int &d);

// The text point in monitor coordinates; edges belong to the monitor on all
// four sides, so a point on a shared edge lies on both monitors.
bool TextOnMonitor(int x, int y, MonitorRect const &monitor, int &mx, int &my);

struct ColoredLine
{
  int X0, Y0, X1, Y1;
  unsigned char Color[3];
};

// The lines that let an operator see a monitor of width x height: its four
// edges and, with an overlap above 0, the overlap lines in x and in y.
std::vector<ColoredLine> InitialLines(int width, int height, int overlapX, int overlapY);

// The share (x, y, width, height) of one computer inside a picture of
// pictureWidth x pictureHeight, cut at the picture's far edges.
MonitorRect ShareOfPicture(int x, int y, int width, int height, int pictureWidth,
                           int pictureHeight);

// The offsets of the monitors a screen of width x height is split into,
// across x down, rows first. 149 (logged) for more than ten monitors or a
// split below one.
int SplitOffsets(int width, int height, int across, int down, std::vector<MonitorRect> &offsets);
// One computer's screen for the row layout: its size and how many monitors
// it is split into.
struct Screen
{
  int Width = 0;
  int Height = 0;
  int Monitors = 1;
};

struct ScreenLayout
{
  std::vector<MonitorRect> Screens;
  int Width = 0;
  int Height = 0;
  int MonitorsPerRow = 1;
  int MonitorsPerColumn = 0;
};

// Lays the screens out side by side, a new row starting once a row holds
// `monitorsPerRow` monitors; rows stack downwards.
ScreenLayout LayOutScreens(std::vector<Screen> const &screens, int monitorsPerRow);
} // namespace monitorcut
} // namespace kvx

#endif
