#include "kvxDataArray.h"
#include "kvxColorImage.h"
#include "kvxData2D.h"
#include "kvxMonochromeImage.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTupleArray.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <utility>

// Every member of the instances the system uses must compile.
template class kvx::DataArray<double>;
template class kvx::DataArray<float>;
template class kvx::DataArray<int>;
template class kvx::DataArray<unsigned char>;
template class kvx::DataArray<char>;
template class kvx::DataArray<bool>;
template class kvx::DataArray<kvx::Vector2>;
template class kvx::DataArray<kvx::Vector3>;
template class kvx::DataArray<kvx::DataArray<int> *>;
template class kvx::TupleArray<double, 2>;
template class kvx::TupleArray<double, 3>;
template class kvx::Data2D<unsigned char, 1>;
template class kvx::Data2D<unsigned char, 3>;
template class kvx::Data2D<unsigned short, 1>;
template class kvx::Data2D<unsigned short, 3>;
template class kvx::Data2D<double, 1>;
template class kvx::Data2D<float, 1>;
template class kvx::MonochromeImage<unsigned char>;
template class kvx::MonochromeImage<unsigned short>;
template class kvx::ColorImage<unsigned char>;

namespace
{
template <class T> kvx::SmartPointer<T> Make()
{
  return kvx::SmartPointer<T>::Take(T::New());
}

using Gray = kvx::Data2D<unsigned char, 1>;

kvx::SmartPointer<Gray> MakeGray(int w, int h)
{
  auto img = Make<Gray>();
  img->SetWidth(w);
  img->SetHeight(h);
  EXPECT_EQ(img->Allocate(), 0);
  img->Zero();
  return img;
}

std::set<std::pair<int, int>> SetPixels(Gray const &img)
{
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < img.GetHeight(); ++y)
  {
    for (int x = 0; x < img.GetWidth(); ++x)
    {
      if (*img.GetPixel(x, y))
      {
        out.insert({x, y});
      }
    }
  }
  return out;
}
} // namespace

TEST(Data2D, NewIsEmptyAndAllocatesEmptyBlock)
{
  auto img = Make<Gray>();
  EXPECT_EQ(img->GetWidth(), 0);
  EXPECT_EQ(img->GetHeight(), 0);
  EXPECT_EQ(img->GetNumTuple(), 0);
  EXPECT_EQ(img->GetNumElements(), 0u);
  EXPECT_EQ(img->GetDataPointer(), nullptr);
  EXPECT_EQ(img->Allocate(), 0);
  EXPECT_EQ(img->GetNumElements(), 0u);
  EXPECT_STREQ(img->GetClassName(), "Data2D");
}

TEST(Data2D, ColourAllocateCountsTuplesAndElements)
{
  auto img = Make<kvx::Data2D<unsigned char, 3>>();
  img->SetWidth(4);
  img->SetHeight(2);
  ASSERT_EQ(img->Allocate(), 0);
  EXPECT_EQ(img->GetNumTuple(), 8);
  EXPECT_EQ(img->GetNumElements(), 24u);
  unsigned char const bgr[3] = {1, 2, 3};
  img->FillRectangle(bgr, 1, 0, 3, 1);
  EXPECT_EQ(img->GetDataPointer()[3], 1);
  EXPECT_EQ(img->GetDataPointer()[8], 3);
  EXPECT_EQ(img->GetDataPointer()[9], 0 * img->GetDataPointer()[9]);
}

TEST(Data2D, DrawLineSetsExactlyItsPixels)
{
  unsigned char const v = 9;
  struct Case
  {
    int x0, y0, x1, y1;
    std::set<std::pair<int, int>> pixels;
  };
  Case const cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {3, 3, 3, 3, {{3, 3}}},
      // Drawn backwards the line covers the same pixels.
      {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      // Off the picture: the positions land on the border.
      {-2, 1, 1, 1, {{0, 1}, {1, 1}}},
      {7, 7, 7, 7, {{4, 4}}},
  };
  for (Case const &c : cases)
  {
    auto img = MakeGray(5, 5);
    img->DrawLine(&v, c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(SetPixels(*img), c.pixels) << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1;
  }
}

TEST(Data2D, DrawOnEmptyPictureWritesNothing)
{
  auto img = Make<Gray>();
  unsigned char const v = 1;
  img->DrawLine(&v, 0, 0, 3, 3);
  img->FillRectangle(&v, 0, 0, 3, 3);
  EXPECT_EQ(img->GetDataPointer(), nullptr);
}

TEST(Data2D, ClampIndices)
{
  auto img = MakeGray(5, 5);
  int x = -3;
  int y = 7;
  img->ClampIndices(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 4);
}

TEST(Data2D, OversizedAllocateFails)
{
  kvx::testing::LogCapture log;
  auto img = Make<kvx::Data2D<unsigned char, 3>>();
  img->SetWidth(100000);
  img->SetHeight(100000);
  EXPECT_EQ(img->Allocate(), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  EXPECT_EQ(img->GetDataPointer(), nullptr);
  img->SetWidth(-1);
  img->SetHeight(5);
  EXPECT_EQ(img->Allocate(), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  // 40000 x 40000 x 3 bytes pass 32 bits even though the tuple count fits.
  img->SetWidth(40000);
  img->SetHeight(40000);
  EXPECT_EQ(img->Allocate(), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  EXPECT_TRUE(log.Contains("ERROR:"));
}

TEST(DataArray, VectorElementsStartUndefined)
{
  auto a = Make<kvx::DataArray<kvx::Vector2>>();
  a->SetNumElements(3);
  ASSERT_EQ(a->Allocate(), 0);
  for (unsigned i = 0; i < 3; ++i)
  {
    EXPECT_EQ(a->GetDataPointer()[i].IsInitialized(), 0);
  }
}

TEST(DataArray, PrintSelfOfEmptyIntArray)
{
  auto a = Make<kvx::DataArray<int>>();
  std::ostringstream os;
  a->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\nDataType: int\nm_DataPointer: NULL\nm_DataPointer: 0\n"
                      "m_NumElements: 0\n");
}
