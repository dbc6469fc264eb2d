// kvx::simulation::NewBlackPicture makes the all-black three-byte picture
// that the stand-in displays and cameras start from; ClearPicture makes a
// picture black again.
//
//   auto picture = kvx::simulation::NewBlackPicture(1024, 768); // null without memory
//   kvx::simulation::ClearPicture(*picture);
#ifndef kvxBlackPicture_h
#define kvxBlackPicture_h

#include "kvxData2D.h"
#include "kvxParallelFor.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
namespace simulation
{
// Every byte of `picture` to 0. A camera's picture is tens of megabytes,
// often of pages not touched yet: it is cleared (and so faulted in) in bands
// over the threads rather than on the calling thread alone.
inline void ClearPicture(Data2D<unsigned char, 3> &picture)
{
  unsigned char *const data = picture.GetDataPointer();
  size_t const bytes = data ? static_cast<size_t>(picture.GetNumTuple()) * 3 : 0;
  size_t const band = size_t(1) << 20;
  ParallelFor((bytes + band - 1) / band, [data, bytes, band](size_t const k)
              { std::fill_n(data + k * band, std::min(band, bytes - k * band), 0); });
}

// Negative sizes count as 0; null (logged by the allocation) when there is
// no memory.
inline SmartPointer<Data2D<unsigned char, 3>> NewBlackPicture(int const width, int const height)
{
  auto picture = MakeNew<Data2D<unsigned char, 3>>();
  if (!picture)
  {
    return picture;
  }
  picture->SetWidth(std::max(width, 0));
  picture->SetHeight(std::max(height, 0));
  if (picture->Allocate())
  {
    return SmartPointer<Data2D<unsigned char, 3>>();
  }
  ClearPicture(*picture);
  return picture;
}
} // namespace simulation
} // namespace kvx

#endif
