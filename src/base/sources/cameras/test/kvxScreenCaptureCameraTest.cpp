#include "kvxScreenCaptureCamera.h"

#include "kvxDisplay.h"
#include "kvxImageTestSupport.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A display of w x h pixels whose pixel (x, y) is (x, y, 7).
class PictureDisplay : public kvx::Display
{
public:
  static PictureDisplay *New() { return new PictureDisplay; }
  void Resize(unsigned w, unsigned h)
  {
    m_Width = w;
    m_Height = h;
  }
  int Fail = 0;

  int GetColorOrder() override { return 2; }
  int Clear() override { return 0; }
  int PushBytes(unsigned int const &, unsigned int const &, unsigned int const &,
                unsigned int const &, void *) override
  {
    return 0;
  }
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override
  {
    if (Fail)
    {
      return Fail;
    }
    auto *p = static_cast<unsigned char *>(pixels);
    for (unsigned y = y0; y < y1; ++y)
    {
      for (unsigned x = x0; x < x1; ++x, p += 3)
      {
        p[0] = (unsigned char)x;
        p[1] = (unsigned char)y;
        p[2] = 7;
      }
    }
    return 0;
  }
  int DrawLine(int const &, int const &, int const &, int const &,
               unsigned char const *const) override
  {
    return 0;
  }
  void ResetWarping() override {}
  int LoadTexture(char const *const) override { return 0; }
  int DisplayMessage(char const *const, int const &, int const &) override { return 0; }
};

class ScreenCapture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Display = kvx::SmartPointer<PictureDisplay>::Take(PictureDisplay::New());
    m_Display->Resize(4, 2);
    kvx::ScreenCaptureCamera::SetDisplay(m_Display.Get());
    m_Camera = kvx::MakeNew<kvx::ScreenCaptureCamera>();
  }
  void TearDown() override
  {
    kvx::ScreenCaptureCamera::SetDisplay(nullptr);
    kvx::ScreenCaptureCamera::SetRotate(0);
  }
  std::vector<int> Pixel(int x, int y) const
  {
    unsigned char const *p = m_Camera->GetOutput()->GetPixel(x, y);
    return {p[0], p[1], p[2]};
  }

  kvx::SmartPointer<PictureDisplay> m_Display;
  kvx::SmartPointer<kvx::ScreenCaptureCamera> m_Camera;
};
} // namespace

TEST_F(ScreenCapture, AQuarterTurnMovesTheTopRowToTheRightColumn)
{
  kvx::ScreenCaptureCamera::SetRotate(1);
  ASSERT_EQ(m_Camera->Update(), 0);
  ASSERT_EQ(m_Camera->GetOutputImageContainer()->GetImageType(), 2);
  EXPECT_EQ(m_Camera->GetOutput()->GetWidth(), 2);
  EXPECT_EQ(m_Camera->GetOutput()->GetHeight(), 4);
  EXPECT_EQ(Pixel(1, 0), (std::vector<int>{0, 0, 7})); // old top-left
  EXPECT_EQ(Pixel(1, 3), (std::vector<int>{3, 0, 7})); // old top-right
  EXPECT_EQ(Pixel(0, 0), (std::vector<int>{0, 1, 7})); // old bottom-left
  EXPECT_EQ(m_Camera->kvxGetRotate(), 1);
}

TEST_F(ScreenCapture, FourTurnsGiveThePictureBackInANewImage)
{
  ASSERT_EQ(m_Camera->Update(), 0);
  kvx::Data2D<unsigned char, 3> *first = m_Camera->GetOutput();
  std::vector<int> const unrotated = kvx::testing::SamplesOf(first);
  kvx::ScreenCaptureCamera::SetRotate(4);
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_NE(m_Camera->GetOutput(), first);
  EXPECT_EQ(kvx::testing::SamplesOf(m_Camera->GetOutput()), unrotated);
}

TEST_F(ScreenCapture, UnrotatedPicturesReuseTheImageWhileTheSizeHolds)
{
  ASSERT_EQ(m_Camera->Update(), 0);
  kvx::Data2D<unsigned char, 3> *first = m_Camera->GetOutput();
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(m_Camera->GetOutput(), first);
  m_Display->Resize(5, 3);
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_NE(m_Camera->GetOutput(), first);
  EXPECT_EQ(m_Camera->GetOutput()->GetWidth(), 5);
}

TEST_F(ScreenCapture, FailuresLeaveTheContainerAlone)
{
  ASSERT_EQ(m_Camera->Update(), 0);
  kvx::Data2D<unsigned char, 3> *first = m_Camera->GetOutput();
  m_Display->Resize(5, 3);
  m_Display->Fail = 42;
  EXPECT_EQ(m_Camera->Update(), 42);
  EXPECT_EQ(m_Camera->GetOutput(), first);
  kvx::ScreenCaptureCamera::SetDisplay(nullptr);
  EXPECT_EQ(m_Camera->Update(), kvx::KVX_FAILURE);
  EXPECT_EQ(m_Camera->GetOutput(), first);
  EXPECT_EQ(m_Camera->GetActualCameraName(), L"ScreenCaptureCamera");
  EXPECT_EQ(m_Camera->SetISOSpeed(100), kvx::KVX_NOT_IMPLEMENTED);
}

TEST_F(ScreenCapture, SavesItsPicturesWhenAsked)
{
  kvx::testing::ScratchInstallation install;
  m_Camera->SetHardwareId(0);
  m_Camera->SetSaveCameraImages(1);
  ASSERT_EQ(m_Camera->Update(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(install.Temp() + "tmp0.bmp").substr(0, 2), "BM");
  EXPECT_EQ(m_Camera->GetImageCount(), 1);
}
