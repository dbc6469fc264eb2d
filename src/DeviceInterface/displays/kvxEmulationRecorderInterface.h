// kvx::EmulationRecorderInterface is what the GDI display hands warped
// pictures to when it emulates results: the recorder is begun with the
// display's switch (it records only when that is set), given the pushed
// rectangle or each monitor's picture, and finalized.
//
//   recorder->Begin(emulate); recorder->AddPicture(l, t, r, b, pixels);
//   recorder->Finalize();
#ifndef kvxEmulationRecorderInterface_h
#define kvxEmulationRecorderInterface_h

#include "kvxData2D.h"

namespace kvx
{
class EmulationRecorderInterface
{
public:
  virtual ~EmulationRecorderInterface() = default;
  virtual void Begin(int const &record) = 0;
  // A picture of (right - left) x (bottom - top) pixels, three bytes each.
  virtual void AddPicture(int const &left, int const &top, int const &right, int const &bottom,
                          unsigned char const *pixels) = 0;
  virtual void AddMonitorPicture(int const &monitor, Data2D<unsigned char, 3> const *picture) = 0;
  virtual void Finalize() = 0;
};
} // namespace kvx

#endif
