#include "kvxRenderWindow.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// A window with nothing behind it: records the pixel writes and frames.
class RecordingWindow : public kvx::RenderWindow
{
public:
  kvxTypeMacro(RecordingWindow, kvx::RenderWindow);
  static RecordingWindow *New() { return new RecordingWindow; }

  void SetDisplayId(void *) override {}
  void SetWindowId(void *) override {}
  void SetParentId(void *) override {}
  void *GetGenericDisplayId() override { return nullptr; }
  void *GetGenericWindowId() override { return nullptr; }
  void *GetGenericParentId() override { return nullptr; }
  void *GetGenericContext() override { return nullptr; }
  void *GetGenericDrawable() override { return nullptr; }
  void SetWindowInfo(char *) override {}
  void SetParentInfo(char *) override {}
  int *GetScreenSize() override { return m_Size; }
  unsigned char *GetPixelData(int, int, int, int, int) override { return nullptr; }
  void Start() override {}
  void Finalize() override {}
  void Frame() override { ++Frames; }
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetFullScreen(int) override {}
  void WindowRemap() override {}
  int SetPixelData(int x1, int y1, int x2, int y2, unsigned char *rgb, int front) override
  {
    Writes.push_back({x1, y1, x2, y2, front, rgb[0]});
    return 0;
  }
  float *GetRGBAPixelData(int, int, int, int, int) override { return nullptr; }
  int SetRGBAPixelData(int, int, int, int, float *, int, int) override { return 0; }
  void ReleaseRGBAPixelData(float *) override {}
  unsigned char *GetRGBACharPixelData(int, int, int, int, int) override { return nullptr; }
  int SetRGBACharPixelData(int, int, int, int, unsigned char *, int, int) override { return 0; }
  int GetZbufferData(int, int, int, int, float *) override { return 0; }
  float *GetZbufferData(int, int, int, int) override { return nullptr; }
  int SetZbufferData(int, int, int, int, float *) override { return 0; }
  int GetEventPending() override { return 0; }
  void SetNextWindowId(void *) override {}
  void SetNextWindowInfo(char *) override {}
  int GetDepthBufferSize() override { return 0; }

  void HoldResultFrame(unsigned char first) { m_ResultFrame = new unsigned char[3]{first, 0, 0}; }
  void SetCurrentSubFrame(int v) { m_CurrentSubFrame = v; }
  void SetInRender(int v) { m_InRender = v; }

  struct Write
  {
    int x1, y1, x2, y2, front;
    unsigned char first;
  };
  std::vector<Write> Writes;
  int Frames = 0;
};

struct WindowHolder
{
  RecordingWindow *w = RecordingWindow::New();
  ~WindowHolder() { w->Release(); }
};
} // namespace

TEST(RenderWindow, NewWindowDefaults)
{
  WindowHolder h;
  EXPECT_EQ(h.w->GetDoubleBuffer(), 1);
  EXPECT_EQ(h.w->GetBorders(), 1);
  EXPECT_EQ(h.w->GetSwapBuffers(), 1);
  EXPECT_EQ(h.w->GetStereoType(), 2);
  EXPECT_EQ(h.w->GetMapped(), 0);
  EXPECT_EQ(h.w->GetFullScreen(), 0);
  EXPECT_EQ(h.w->GetDPI(), 120);
  EXPECT_EQ(h.w->GetNeverRendered(), 1);
  EXPECT_STREQ(h.w->GetWindowName(), "Quorvane Display");
  EXPECT_STREQ(h.w->ReportCapabilities(), "Not Implemented");
  EXPECT_EQ(h.w->SupportsOpenGL(), 0);
  int l = 0, r = 0;
  h.w->GetAnaglyphColorMask(l, r);
  EXPECT_EQ(l, 4);
  EXPECT_EQ(r, 3);
  EXPECT_FLOAT_EQ(h.w->GetAnaglyphColorSaturation(), 0.65f);
}

TEST(RenderWindow, TiledSizeScalesWithoutChangingTheSize)
{
  WindowHolder h;
  h.w->SetSize(100, 50);
  h.w->SetTileScale(2, 3);
  int *tiled = h.w->GetSize();
  EXPECT_EQ(tiled[0], 200);
  EXPECT_EQ(tiled[1], 150);
  h.w->SetTileScale(1);
  tiled = h.w->GetSize();
  EXPECT_EQ(tiled[0], 100);
  EXPECT_EQ(tiled[1], 50);
}

TEST(RenderWindow, StereoRenderIgnoredForCrystalEyesWithoutCapableWindow)
{
  WindowHolder h;
  h.w->SetStereoTypeToCrystalEyes();
  h.w->StereoRenderOn();
  EXPECT_EQ(h.w->GetStereoRender(), 0);
  h.w->StereoCapableWindowOn();
  h.w->StereoRenderOn();
  EXPECT_EQ(h.w->GetStereoRender(), 1);

  WindowHolder redBlue;
  redBlue.w->StereoRenderOn();
  EXPECT_EQ(redBlue.w->GetStereoRender(), 1);
}

TEST(RenderWindow, StereoTypeNames)
{
  struct Case
  {
    int type;
    char const *name;
  } const cases[] = {{1, "CrystalEyes"},    {2, "RedBlue"},  {3, ""}, {4, "Left"}, {5, "Right"},
                     {6, "DresdenDisplay"}, {7, "Anaglyph"}, {0, ""}, {8, ""}};
  WindowHolder h;
  for (Case const &c : cases)
  {
    h.w->SetStereoType(c.type);
    EXPECT_STREQ(h.w->GetStereoTypeAsString(), c.name) << c.type;
  }
}

TEST(RenderWindow, SubFramesResetTheCurrentSubFrameThatNoLongerFits)
{
  WindowHolder h;
  h.w->SetCurrentSubFrame(3);
  h.w->SetSubFrames(2);
  EXPECT_EQ(h.w->GetSubFrames(), 2);
  EXPECT_EQ(h.w->GetCurrentSubFrame(), 0);
  h.w->SetCurrentSubFrame(1);
  h.w->SetSubFrames(4);
  EXPECT_EQ(h.w->GetCurrentSubFrame(), 1);
}

TEST(RenderWindow, SetWindowNameLogsAndKeepsAnEqualName)
{
  kvx::testing::LogCapture log;
  WindowHolder h;
  char const *before = h.w->GetWindowName();
  h.w->SetWindowName("Quorvane Display");
  EXPECT_EQ(h.w->GetWindowName(), before);
  EXPECT_TRUE(log.Contains(": Debug: In "));
  EXPECT_TRUE(log.Contains("): setting Quorvane Display to Quorvane Display"));

  h.w->SetWindowName("Other");
  EXPECT_STREQ(h.w->GetWindowName(), "Other");
  h.w->SetWindowName(nullptr);
  EXPECT_EQ(h.w->GetWindowName(), nullptr);
  std::ostringstream os;
  h.w->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Window Name: (none)\n"), std::string::npos);
}

TEST(RenderWindow, RenderClearsFlagsUnlessInsideARenderOrAbortCheck)
{
  WindowHolder h;
  h.w->SetAbortRender(1);
  h.w->SetInAbortCheck(1);
  h.w->Render();
  EXPECT_EQ(h.w->GetAbortRender(), 1);
  EXPECT_EQ(h.w->GetNeverRendered(), 1);
  h.w->SetInAbortCheck(0);
  h.w->Render();
  EXPECT_EQ(h.w->GetAbortRender(), 0);
  EXPECT_EQ(h.w->GetNeverRendered(), 0);
  EXPECT_EQ(h.w->CheckAbortStatus(), 0);
}

TEST(RenderWindow, CopyResultFrameWritesTheHeldFrameToTheRightBuffer)
{
  WindowHolder h;
  h.w->CopyResultFrame();
  EXPECT_TRUE(h.w->Writes.empty());
  EXPECT_EQ(h.w->Frames, 1);

  h.w->SetSize(4, 2);
  h.w->HoldResultFrame(7);
  h.w->CopyResultFrame();
  ASSERT_EQ(h.w->Writes.size(), 1u);
  EXPECT_EQ(h.w->Writes[0].x2, 3);
  EXPECT_EQ(h.w->Writes[0].y2, 1);
  EXPECT_EQ(h.w->Writes[0].front, 0); // double-buffered: the back buffer
  EXPECT_EQ(h.w->Writes[0].first, 7);
  h.w->DoubleBufferOff();
  h.w->CopyResultFrame();
  EXPECT_EQ(h.w->Writes[1].front, 1);
  EXPECT_EQ(h.w->Frames, 3);
}

TEST(RenderWindow, PrintSelfListsBaseLinesFirst)
{
  WindowHolder h;
  std::ostringstream os;
  h.w->PrintSelf(os, kvx::Indent());
  std::string const text = os.str();
  size_t const erase = text.find("Erase: On\n");
  size_t const borders = text.find("Borders: On\n");
  ASSERT_NE(erase, std::string::npos);
  ASSERT_NE(borders, std::string::npos);
  EXPECT_LT(erase, borders);
  EXPECT_NE(text.find("Stereo Type: RedBlue\n"), std::string::npos);
  EXPECT_NE(text.find("AnaglyphColorMask: 4 , 3\n"), std::string::npos);
}
