// kvx::simulation::NewBlackPicture makes the all-black three-byte picture
// that the stand-in displays and cameras start from.
//
//   auto picture = kvx::simulation::NewBlackPicture(1024, 768); // null without memory
#ifndef kvxBlackPicture_h
#define kvxBlackPicture_h

#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <algorithm>

namespace kvx
{
namespace simulation
{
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
  std::fill_n(picture->GetDataPointer(), static_cast<size_t>(picture->GetNumTuple()) * 3, 0);
  return picture;
}
} // namespace simulation
} // namespace kvx

#endif
