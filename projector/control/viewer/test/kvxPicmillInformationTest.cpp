// The picture information record is the conversion library's own: its
// header and the loader's meet in one translation unit, and a record filled
// through the loaded library reads the same on both sides.
#include "kvxPicmill.h"
#include "kvxPicmillLibrary.h"

#include <gtest/gtest.h>
#include <type_traits>

TEST(PicmillInformation, IsOneRecordForTheLibraryAndItsLoader)
{
  static_assert(std::is_same_v<kvx::helmlink::PicmillInformation, PjConvInformation>);
  kvx::helmlink::PicmillInformation info{};
  info.Width = 1024;
  info.Time[8] = 1;
  PjConvInformation const &same = info;
  EXPECT_EQ(same.Width, 1024);
  EXPECT_EQ(same.Time[8], 1);
}
