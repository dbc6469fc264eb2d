// kvx::MonochromeImage<T> is the one-channel picture, a kvx::Data2D<T,1>
// under its own class name; it adds nothing else.
#ifndef kvxMonochromeImage_h
#define kvxMonochromeImage_h

#include "kvxData2D.h"

namespace kvx
{
template <class T> class MonochromeImage : public Data2D<T, 1>
{
public:
  typedef Data2D<T, 1> Base;
  kvxTypeMacro(MonochromeImage, Base);
  kvxNewMacro(MonochromeImage);

protected:
  MonochromeImage() = default;
  ~MonochromeImage() override = default;

private:
  kvxNoCopyMacro(MonochromeImage);
};
} // namespace kvx

#endif
