#include "kvxBorrowedPicture.h"

#include <new>

namespace kvx
{
BorrowedPicture *BorrowedPicture::New(int const width, int const height, void *pixels)
{
  auto *picture = new (std::nothrow) BorrowedPicture;
  if (picture)
  {
    picture->SetWidth(width);
    picture->SetHeight(height);
    picture->SetNumTuple(width * height);
    picture->SetNumElements(static_cast<unsigned>(width * height * 3));
    picture->m_DataPointer = static_cast<unsigned char *>(pixels);
  }
  return picture;
}
} // namespace kvx
