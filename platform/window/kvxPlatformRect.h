// kvx::platform::Rect is a rectangle of virtual-desktop or window pixels,
// right and bottom exclusive, as the window system hands them out.
//
//   kvx::platform::Rect r{0, 0, 1920, 1080}; int w = r.Width();
#ifndef kvxPlatformRect_h
#define kvxPlatformRect_h

namespace kvx
{
namespace platform
{
struct Rect
{
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(Rect const &o) const
  {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
} // namespace platform
} // namespace kvx

#endif
