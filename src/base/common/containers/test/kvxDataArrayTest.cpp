#include "kvxDataArray.h"
#include "kvxColorImage.h"
#include "kvxData2D.h"
#include "kvxMonochromeImage.h"
#include "kvxRectangle.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTupleArray.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <array>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <tuple>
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
template class kvx::DataArray<kvx::Rectangle>;
template class kvx::TupleArray<double, 2>;
template class kvx::TupleArray<double, 3>;
template class kvx::Data2D<unsigned char, 1>;
template class kvx::Data2D<unsigned char, 3>;
template class kvx::Data2D<unsigned short, 1>;
template class kvx::Data2D<unsigned short, 3>;
template class kvx::Data2D<double, 1>;
template class kvx::Data2D<float, 1>;
template class kvx::Data2D<kvx::Vector2, 1>;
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
  img->Zero();
  unsigned char const bgr[3] = {1, 2, 3};
  img->FillRectangle(bgr, 1, 0, 3, 1);
  EXPECT_EQ(img->GetDataPointer()[3], 1);
  EXPECT_EQ(img->GetDataPointer()[8], 3);
  EXPECT_EQ(img->GetDataPointer()[9], 0);
  EXPECT_EQ(img->GetDataPointer()[12 + 3], 0);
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
      {-100000, 2, 100000, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}},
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
  EXPECT_EQ(os.str(), "Reference Count: 1\nDataType: int\nm_DataPointer:  NULL\nm_DataPointer: 0\n"
                      "m_NumElements: 0\n");
}

TEST(DataArray, ResizeKeepsLeadingElements)
{
  auto a = Make<kvx::DataArray<int>>();
  a->SetNumElements(4);
  ASSERT_EQ(a->Allocate(), 0);
  for (int i = 0; i < 4; ++i)
  {
    (*a)[i] = i + 10;
  }
  ASSERT_EQ(a->Resize(2), 0);
  EXPECT_EQ(a->GetNumElements(), 2u);
  EXPECT_EQ((*a)[1], 11);
  ASSERT_EQ(a->Resize(5), 0);
  EXPECT_EQ(a->GetNumElements(), 5u);
  EXPECT_EQ((*a)[0], 10);
  EXPECT_EQ((*a)[1], 11);

  auto v = Make<kvx::DataArray<kvx::Vector2>>();
  ASSERT_EQ(v->Resize(3), 0);
  EXPECT_EQ((*v)[2].IsInitialized(), 0);
}

TEST(DataArray, DeepCopy)
{
  auto src = Make<kvx::DataArray<double>>();
  src->SetNumElements(3);
  ASSERT_EQ(src->Allocate(), 0);
  src->Fill(2.5);
  auto dst = Make<kvx::DataArray<double>>();
  ASSERT_EQ(dst->DeepCopy(*src), 0);
  EXPECT_EQ(dst->GetNumElements(), 3u);
  EXPECT_NE(dst->GetDataPointer(), src->GetDataPointer());
  EXPECT_EQ((*dst)[2], 2.5);
  // Different sizes: this block is replaced.
  src->SetNumElements(7);
  ASSERT_EQ(src->Allocate(), 0);
  src->Zero();
  ASSERT_EQ(dst->DeepCopy(*src), 0);
  EXPECT_EQ(dst->GetNumElements(), 7u);
  EXPECT_EQ((*dst)[6], 0.0);
  // From an array without a block: the block goes, the count is copied.
  auto empty = Make<kvx::DataArray<double>>();
  empty->SetNumElements(4);
  ASSERT_EQ(dst->DeepCopy(*empty), 0);
  EXPECT_EQ(dst->GetDataPointer(), nullptr);
  EXPECT_EQ(dst->GetNumElements(), 4u);
}

TEST(DataArray, SecondAllocateReplacesTheBlock)
{
  // Run under the sanitizers: the first block must not leak.
  auto a = Make<kvx::DataArray<float>>();
  a->SetNumElements(1000);
  ASSERT_EQ(a->Allocate(), 0);
  a->SetNumElements(10);
  ASSERT_EQ(a->Allocate(), 0);
  a->Fill(1.0f);
  EXPECT_EQ((*a)[9], 1.0f);
  a->Deallocate();
  EXPECT_EQ(a->GetDataPointer(), nullptr);
  EXPECT_EQ(a->GetNumElements(), 10u);
}

TEST(DataArray, OverflowingCountFails)
{
  kvx::testing::LogCapture log;
  auto a = Make<kvx::DataArray<double>>();
  // 2^30 doubles are 8 GiB: past a 32-bit byte count.
  a->SetNumElements(1u << 30);
  EXPECT_EQ(a->Allocate(), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  EXPECT_EQ(a->GetDataPointer(), nullptr);
  EXPECT_EQ(a->Resize(1u << 30), kvx::KVX_FAILED_TO_ALLOCATE_MEMORY);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxDataArray, "), 2);
}

TEST(DataArray, AndOfMasks)
{
  auto a = Make<kvx::DataArray<bool>>();
  auto b = Make<kvx::DataArray<bool>>();
  a->SetNumElements(3);
  b->SetNumElements(3);
  ASSERT_EQ(a->Allocate(), 0);
  ASSERT_EQ(b->Allocate(), 0);
  bool const av[] = {true, true, false};
  bool const bv[] = {true, false, true};
  std::copy_n(av, 3, a->GetDataPointer());
  std::copy_n(bv, 3, b->GetDataPointer());
  a->And(*b);
  EXPECT_TRUE((*a)[0]);
  EXPECT_FALSE((*a)[1]);
  EXPECT_FALSE((*a)[2]);
}

namespace
{
struct SpatialThing
{
};
} // namespace

namespace kvx
{
kvxDataTypeNameMacro(SpatialThing, "SpatialThing");
}

TEST(DataArray, TypeNamesOfElements)
{
  EXPECT_EQ(kvx::DataTypeName<unsigned char>::Get(), "unsigned char");
  EXPECT_EQ(kvx::DataTypeName<unsigned short>::Get(), "unsigned short");
  EXPECT_EQ(kvx::DataTypeName<kvx::Vector3>::Get(), "Vector3");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<int> *>::Get(), "DataArray<int>*");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<bool> *>::Get(), "DataArray<bool>*");
  EXPECT_EQ(kvx::DataTypeName<kvx::DataArray<kvx::DataArray<SpatialThing> *> *>::Get(),
            "DataArray<DataArray<SpatialThing>*>*");
  EXPECT_EQ((kvx::DataTypeName<kvx::Data2D<unsigned char, 3> *>::Get()),
            "Data2D<unsigned char,3> *");
}

TEST(TupleArray, AllocatePrintsTupleLines)
{
  auto t = Make<kvx::TupleArray<double, 3>>();
  t->SetNumTuple(4);
  ASSERT_EQ(t->Allocate(), 0);
  EXPECT_EQ(t->GetNumElements(), 12u);
  t->Fill(1.0);
  EXPECT_EQ(t->GetTuple(3)[2], 1.0);
  EXPECT_STREQ(t->GetClassName(), "TupleArray");
  std::ostringstream os;
  t->PrintSelf(os, kvx::Indent());
  std::string const s = os.str();
  EXPECT_NE(s.find("DataType: double\nm_DataPointer:  Not Null\n"), std::string::npos) << s;
  EXPECT_NE(s.find("m_NumElements: 12\nNumTuple: 4\nColorDepth: 3\n"), std::string::npos) << s;
}

TEST(Data2D, ImageFormsKeepTheirNames)
{
  auto m = Make<kvx::MonochromeImage<unsigned char>>();
  auto c = Make<kvx::ColorImage<unsigned char>>();
  EXPECT_STREQ(m->GetClassName(), "MonochromeImage");
  EXPECT_STREQ(c->GetClassName(), "ColorImage");
  kvx::Data2D<unsigned char, 3> *base = c;
  base->SetWidth(2);
  base->SetHeight(2);
  EXPECT_EQ(base->Allocate(), 0);
  EXPECT_EQ(c->GetNumElements(), 12u);
}

TEST(Data2D, DeepCopyTakesSizeAndPixels)
{
  auto a = MakeGray(3, 2);
  a->GetDataPointer()[5] = 7;
  auto b = Make<Gray>();
  ASSERT_EQ(b->DeepCopy(*a), 0);
  EXPECT_EQ(b->GetWidth(), 3);
  EXPECT_EQ(b->GetHeight(), 2);
  EXPECT_EQ(b->GetNumTuple(), 6);
  EXPECT_EQ(*b->GetPixel(2, 1), 7);
}

TEST(Data2D, TriangleAndRectangleOutlines)
{
  unsigned char const v = 1;
  auto img = MakeGray(5, 5);
  img->DrawRectangle(&v, 1, 1, 3, 3);
  EXPECT_EQ(SetPixels(*img).size(), 8u);
  EXPECT_EQ(*img->GetPixel(2, 2), 0);
  auto tri = MakeGray(5, 5);
  tri->DrawTriangle(&v, 0, 0, 4, 0, 0, 4);
  std::set<std::pair<int, int>> const expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {3, 1},
                                                  {2, 2}, {1, 3}, {0, 4}, {0, 3}, {0, 2}, {0, 1}};
  EXPECT_EQ(SetPixels(*tri), expected);
}

TEST(Data2D, ByteOperations)
{
  auto a = MakeGray(2, 2);
  auto b = MakeGray(2, 2);
  a->Fill(200);
  b->Fill(100);
  a->Add(*b);
  EXPECT_EQ(*a->GetPixel(1, 1), 44); // 300 mod 256
  a->ReplaceValue(44, 9);
  EXPECT_EQ(*a->GetPixel(0, 1), 9);
  int x = 8;
  int y = -1;
  a->Clamp(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
}

TEST(Data2D, NonZeroBoundingBox)
{
  auto img = MakeGray(6, 5);
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  EXPECT_FALSE(img->GetNonZeroBoundingBox(x0, y0, x1, y1));
  EXPECT_EQ(x0, 6);
  EXPECT_EQ(y0, 5);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y1, 1);
  *img->GetPixel(1, 3) = 5;
  *img->GetPixel(4, 2) = 5;
  EXPECT_TRUE(img->GetNonZeroBoundingBox(x0, y0, x1, y1));
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y0, 2);
  EXPECT_EQ(x1, 5);
  EXPECT_EQ(y1, 4);
}

TEST(Data2D, RegionBoundingBoxAndSubRegion)
{
  // Colour picture: a pixel counts when any sample is above 0; a float
  // picture's negative samples do not count.
  auto colour = kvx::MakeNew<kvx::Data2D<unsigned char, 3>>();
  colour->SetWidth(7);
  colour->SetHeight(4);
  ASSERT_EQ(colour->Allocate(), 0);
  colour->Zero();
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_FALSE(colour->GetRegionBoundingBox(x0, y0, x1, y1));
  EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(7, 4, 1, 1));
  colour->GetPixel(2, 1)[2] = 9;
  colour->GetPixel(5, 2)[0] = 1;
  ASSERT_TRUE(colour->GetRegionBoundingBox(x0, y0, x1, y1));
  EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(2, 1, 6, 3));

  auto part =
      kvx::SmartPointer<kvx::Data2D<unsigned char, 3>>::Take(colour->GetSubRegion(x0, y0, x1, y1));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetWidth(), 4);
  EXPECT_EQ(part->GetHeight(), 2);
  EXPECT_EQ(part->GetPixel(0, 0)[2], 9);
  EXPECT_EQ(part->GetPixel(3, 1)[0], 1);
  auto clipped =
      kvx::SmartPointer<kvx::Data2D<unsigned char, 3>>::Take(colour->GetSubRegion(5, -2, 12, 2));
  ASSERT_TRUE(clipped);
  EXPECT_EQ(clipped->GetWidth(), 2);
  EXPECT_EQ(clipped->GetHeight(), 2);

  kvx::testing::LogCapture log;
  EXPECT_EQ(colour->GetSubRegion(8, 0, 10, 2), nullptr);
  EXPECT_TRUE(log.Contains("lies in a picture of 7 x 4"));

  auto signedImage = kvx::MakeNew<kvx::Data2D<float, 1>>();
  signedImage->SetWidth(3);
  signedImage->SetHeight(3);
  ASSERT_EQ(signedImage->Allocate(), 0);
  signedImage->Zero();
  *signedImage->GetPixel(0, 0) = -1.0f;
  *signedImage->GetPixel(1, 2) = 0.5f;
  ASSERT_TRUE(signedImage->GetRegionBoundingBox(x0, y0, x1, y1));
  EXPECT_EQ(std::make_tuple(x0, y0, x1, y1), std::make_tuple(1, 2, 2, 3));
}

TEST(Data2D, FillEllipse)
{
  auto img = Make<kvx::Data2D<unsigned char, 3>>();
  img->SetWidth(21);
  img->SetHeight(21);
  ASSERT_EQ(img->Allocate(), 0);
  img->Fill(77);
  // Equal radii: the disc, boundary included.
  ASSERT_EQ(img->FillEllipse(200, 0, 10, 10, 5, 5), 0);
  auto at = [&img](int x, int y) { return img->GetPixel(x, y); };
  EXPECT_EQ(at(10, 10)[2], 200);
  EXPECT_EQ(at(15, 10)[0], 200);
  EXPECT_EQ(at(16, 10)[1], 0);
  EXPECT_EQ(at(14, 14)[0], 0); // distance 5.66
  EXPECT_EQ(at(0, 0)[0], 0);
  // Half axes along the diagonals: long one along x = y.
  ASSERT_EQ(img->FillEllipse(9, 0, 10, 10, 8, 2), 0);
  EXPECT_EQ(at(15, 15)[0], 9); // 7.07 along the long axis
  EXPECT_EQ(at(12, 8)[0], 0);  // 2.83 along the short axis
  EXPECT_EQ(at(11, 9)[0], 9);  // 1.41 along the short axis
  EXPECT_EQ(at(15, 10)[0], 0);
  kvx::testing::LogCapture log;
  EXPECT_EQ(img->FillEllipse(9, 1, 10, 10, 8, 2), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(at(15, 15)[0], 9);
}

TEST(Data2D, FindRegionCenter)
{
  int x = -1;
  int y = -1;
  auto empty = MakeGray(7, 7);
  EXPECT_EQ(empty->FindRegionCenter(x, y, 3), kvx::KVX_REGION_NOT_FOUND_IN_IMAGE);

  auto blob = MakeGray(7, 7);
  unsigned char const v = 1;
  blob->FillRectangle(&v, 2, 2, 5, 4);
  EXPECT_EQ(blob->FindRegionCenter(x, y, 3), 0);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 3); // mean row 2.5 rounds up

  // A ring: the centre is empty, the first set pixel on ring 1 is taken in
  // ring order (top row left to right first).
  auto ring = MakeGray(7, 7);
  *ring->GetPixel(4, 2) = 1;
  *ring->GetPixel(2, 4) = 1;
  EXPECT_EQ(ring->FindRegionCenter(x, y, 3), 0);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 2);

  // Ring 1 between rows: only its two ends, left first.
  auto ends = MakeGray(7, 7);
  *ends->GetPixel(1, 3) = 1;
  *ends->GetPixel(5, 3) = 1;
  EXPECT_EQ(ends->FindRegionCenter(x, y, 1), kvx::KVX_REGION_CENTER_NOT_FOUND);
  EXPECT_EQ(ends->FindRegionCenter(x, y, 2), 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 3);
}

TEST(DataArray, ByteMasksAndGiveOnlyOnesAndZeros)
{
  auto a = Make<kvx::DataArray<unsigned char>>();
  auto b = Make<kvx::DataArray<unsigned char>>();
  a->SetNumElements(5);
  b->SetNumElements(4);
  ASSERT_EQ(a->Allocate(), 0);
  ASSERT_EQ(b->Allocate(), 0);
  unsigned char const av[] = {200, 7, 0, 0, 9};
  unsigned char const bv[] = {3, 0, 255, 0};
  std::copy_n(av, 5, a->GetDataPointer());
  std::copy_n(bv, 4, b->GetDataPointer());
  a->And(*b);
  // The last element has no partner in the shorter array: unset.
  std::vector<unsigned char> const anded(a->GetDataPointer(), a->GetDataPointer() + 5);
  EXPECT_EQ(anded, (std::vector<unsigned char>{1, 0, 0, 0, 0}));
  std::copy_n(av, 5, a->GetDataPointer());
  a->Not();
  std::vector<unsigned char> const negated(a->GetDataPointer(), a->GetDataPointer() + 5);
  EXPECT_EQ(negated, (std::vector<unsigned char>{0, 0, 1, 1, 0}));
}

TEST(DataArray, ReverseInPlace)
{
  auto a = Make<kvx::DataArray<int>>();
  a->Reverse(); // no block: nothing happens
  a->SetNumElements(4);
  ASSERT_EQ(a->Allocate(), 0);
  int const v[] = {1, 2, 3, 4};
  std::copy_n(v, 4, a->GetDataPointer());
  a->Reverse();
  EXPECT_EQ(std::vector<int>(a->GetDataPointer(), a->GetDataPointer() + 4),
            (std::vector<int>{4, 3, 2, 1}));
}

TEST(Data2D, SubGridCopyOfPointGridKeepsUndefinedPoints)
{
  auto grid = Make<kvx::Data2D<kvx::Vector2, 1>>();
  grid->SetWidth(4);
  grid->SetHeight(3);
  ASSERT_EQ(grid->Allocate(), 0);
  for (int y = 0; y < 3; ++y)
  {
    for (int x = 0; x < 4; ++x)
    {
      *grid->GetPixel(x, y) = kvx::Vector2(float(x), float(10 * y));
    }
  }
  *grid->GetPixel(2, 1) = kvx::Vector2(); // not measured
  kvx::Data2D<kvx::Vector2, 1> *part = grid->Crop(1, 0, 3, 2);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->GetWidth(), 2);
  EXPECT_EQ(part->GetHeight(), 2);
  kvx::DataArray<kvx::Vector2> const *asArray = part;
  ASSERT_EQ(asArray->GetNumElements(), 4u);
  EXPECT_TRUE((*asArray)[0] == kvx::Vector2(1, 0));
  EXPECT_TRUE((*asArray)[1] == kvx::Vector2(2, 0));
  EXPECT_TRUE((*asArray)[2] == kvx::Vector2(1, 10));
  EXPECT_TRUE((*asArray)[3] == kvx::Vector2());
  part->Release();
}

TEST(Data2D, CropAndPasteOfPictures)
{
  auto colour = Make<kvx::Data2D<unsigned char, 3>>();
  colour->SetWidth(5);
  colour->SetHeight(4);
  ASSERT_EQ(colour->Allocate(), 0);
  for (unsigned i = 0; i < colour->GetNumElements(); ++i)
  {
    colour->GetDataPointer()[i] = static_cast<unsigned char>(i);
  }
  kvx::Data2D<unsigned char, 3> *part = colour->Crop(2, 1, 5, 3);
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->GetWidth(), 3);
  ASSERT_EQ(part->GetHeight(), 2);
  EXPECT_EQ(part->GetPixel(0, 0)[0], colour->GetPixel(2, 1)[0]);
  EXPECT_EQ(part->GetPixel(2, 1)[2], colour->GetPixel(4, 2)[2]);
  part->Release();

  kvx::testing::LogCapture log;
  for (auto box : {std::array<int, 4>{-1, 0, 2, 2}, std::array<int, 4>{0, 0, 6, 2},
                   std::array<int, 4>{3, 0, 2, 2}})
  {
    EXPECT_EQ(colour->Crop(box[0], box[1], box[2], box[3]), nullptr);
  }
  EXPECT_EQ(log.CountContaining("ERROR:"), 3);

  // A small float picture pasted at an offset, partly outside the target.
  auto target = Make<kvx::Data2D<float, 1>>();
  target->SetWidth(4);
  target->SetHeight(3);
  ASSERT_EQ(target->Allocate(), 0);
  target->Zero();
  auto small = Make<kvx::Data2D<float, 1>>();
  small->SetWidth(2);
  small->SetHeight(2);
  ASSERT_EQ(small->Allocate(), 0);
  small->Fill(1.5f);
  *small->GetPixel(1, 1) = 2.5f;
  target->Paste(*small, 3, 2);
  target->Paste(*small, -1, -1);
  std::vector<float> const expected = {2.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.5f};
  EXPECT_EQ(std::vector<float>(target->GetDataPointer(), target->GetDataPointer() + 12), expected);
  target->Paste(*small, 10, 10); // wholly outside: nothing
  EXPECT_EQ(std::vector<float>(target->GetDataPointer(), target->GetDataPointer() + 12), expected);
}
