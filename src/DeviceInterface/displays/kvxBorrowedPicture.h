// kvx::BorrowedPicture is a three-byte picture over memory that stays the
// caller's: the component displays hand a caller's pixels to a connector
// without copying them, and the memory is not freed with the picture.
//
//   auto picture = kvx::SmartPointer<kvx::BorrowedPicture>::Take(
//       kvx::BorrowedPicture::New(width, height, pixels));
#ifndef kvxBorrowedPicture_h
#define kvxBorrowedPicture_h

#include "kvxData2D.h"

namespace kvx
{
class BorrowedPicture : public Data2D<unsigned char, 3>
{
public:
  typedef Data2D<unsigned char, 3> Base;
  kvxTypeMacro(BorrowedPicture, Base);

  static BorrowedPicture *New(int const width, int const height, void *pixels);

protected:
  BorrowedPicture() = default;
  // The memory goes back to its owner untouched.
  ~BorrowedPicture() override { this->m_DataPointer = nullptr; }

private:
  kvxNoCopyMacro(BorrowedPicture);
};
} // namespace kvx

#endif
