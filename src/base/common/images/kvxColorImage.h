// kvx::ColorImage<T> is the three-channel picture (blue, green, red), a
// kvx::Data2D<T,3> under its own class name; it adds nothing else.
#ifndef kvxColorImage_h
#define kvxColorImage_h

#include "kvxData2D.h"

namespace kvx
{
template <class T> class ColorImage : public Data2D<T, 3>
{
public:
  typedef Data2D<T, 3> Base;
  kvxTypeMacro(ColorImage, Base);
  kvxNewMacro(ColorImage);

protected:
  ColorImage() = default;
  ~ColorImage() override = default;

private:
  kvxNoCopyMacro(ColorImage);
};
} // namespace kvx

#endif
