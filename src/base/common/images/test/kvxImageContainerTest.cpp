#include "kvxImageContainer.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
kvx::SmartPointer<kvx::ImageContainer> NewContainer()
{
  return kvx::SmartPointer<kvx::ImageContainer>::Take(kvx::ImageContainer::New());
}
} // namespace

TEST(ImageContainer, NewHoldsNothing)
{
  auto c = NewContainer();
  EXPECT_EQ(c->GetImageType(), -1);
  EXPECT_EQ(c->GetImageData(), nullptr);
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 1);
  std::ostringstream os;
  c->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\nImageData: NULL\nImageType: -1\n");
}

TEST(ImageContainer, AllocateReplacesAndReleases)
{
  auto c = NewContainer();
  c->Allocate(2, 640, 480);
  ASSERT_EQ(c->GetImageType(), 2);
  kvx::Data2D<unsigned char, 3> *first = c->GetTriColor8bitImageData();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetNumTuple(), 640 * 480);
  EXPECT_EQ(first->GetNumElements(), 3u * 640 * 480);
  EXPECT_EQ(first->GetReferenceCount(), 1);
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 1);
  // Keep the first alive to see the container give up its reference.
  first->Register();
  c->Allocate(1, 4, 3);
  EXPECT_EQ(first->GetReferenceCount(), 1);
  first->Release();
  EXPECT_EQ(c->GetImageType(), 1);
  EXPECT_EQ(c->GetMonochrome16bitImageData()->GetNumElements(), 12u);
  // An unknown type stores the code only.
  kvx::Object *held = c->GetImageData();
  c->Allocate(7, 4, 3);
  EXPECT_EQ(c->GetImageType(), 7);
  EXPECT_EQ(c->GetImageData(), held);
  kvx::testing::LogCapture log;
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 0);
  EXPECT_TRUE(log.Contains("ERROR:.\\kvxImageContainer, "));
  EXPECT_TRUE(log.Contains(": Unknown ImageType"));
}

TEST(ImageContainer, SetImageDataKeepsTheSameImage)
{
  auto c = NewContainer();
  auto img = kvx::SmartPointer<kvx::Data2D<unsigned short, 3>>::Take(
      kvx::Data2D<unsigned short, 3>::New());
  c->SetImageData(img.Get());
  EXPECT_EQ(c->GetImageType(), 3);
  EXPECT_EQ(img->GetReferenceCount(), 2);
  c->SetImageData(img.Get());
  EXPECT_EQ(img->GetReferenceCount(), 2);
  c->SetImageData(static_cast<kvx::Data2D<unsigned char, 1> *>(nullptr));
  EXPECT_EQ(img->GetReferenceCount(), 1);
  EXPECT_EQ(c->GetImageType(), 0);
}

TEST(ImageContainer, TypeAndImageAgreement)
{
  auto c = NewContainer();
  auto colour =
      kvx::SmartPointer<kvx::Data2D<unsigned char, 3>>::Take(kvx::Data2D<unsigned char, 3>::New());
  colour->SetWidth(2);
  colour->SetHeight(2);
  ASSERT_EQ(colour->Allocate(), 0);
  c->SetImageData(colour.Get(), 2);
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 1);
  c->SetImageData(colour.Get(), 0);
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 0);
  auto other = kvx::SmartPointer<kvx::Object>::Take(kvx::Object::New());
  c->SetImageData(other.Get(), 0);
  EXPECT_EQ(c->CheckImageTypeAndImageAgree(), 0);
  std::ostringstream os;
  c->SetImageData(colour.Get(), 2);
  c->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("ImageData: Not Null\n  Reference Count: 2\n  DataType: unsigned char\n"),
            std::string::npos)
      << os.str();
  EXPECT_NE(os.str().find("  ColorDepth: 3\nImageType: 2\n"), std::string::npos) << os.str();
}
