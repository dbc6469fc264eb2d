#include "kvxOpenGLRenderWindow.h"
#include "kvxEGLTestContext.h"
#include "kvxTestSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace
{
// An OpenGL window whose context is a headless pbuffer.
class PbufferWindow : public kvx::OpenGLRenderWindow
{
public:
  kvxTypeMacro(PbufferWindow, kvx::OpenGLRenderWindow);
  static PbufferWindow *New() { return new PbufferWindow; }

  bool Open(int width, int height)
  {
    m_GL = std::make_unique<kvx::testing::EGLTestContext>(width, height);
    this->SetSize(width, height);
    m_Mapped = 1;
    return m_GL->IsValid();
  }
  std::string Error() const { return m_GL ? m_GL->GetError() : "not opened"; }

  void MakeCurrent() override
  {
    if (m_GL)
    {
      m_GL->MakeCurrent();
    }
  }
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
  void Start() override { this->MakeCurrent(); }
  void Finalize() override { m_GL.reset(); }
  void Frame() override { glFinish(); }
  void HideCursor() override {}
  void ShowCursor() override {}
  void SetFullScreen(int) override {}
  void WindowRemap() override {}
  int GetEventPending() override { return 0; }
  void SetNextWindowId(void *) override {}
  void SetNextWindowInfo(char *) override {}

private:
  std::unique_ptr<kvx::testing::EGLTestContext> m_GL;
};

struct Window
{
  PbufferWindow *w = PbufferWindow::New();
  ~Window() { w->Release(); }
};

// The current projection matrix, column-major.
std::vector<double> Projection()
{
  std::vector<double> m(16);
  glGetDoublev(GL_PROJECTION_MATRIX, m.data());
  return m;
}
} // namespace

TEST(OpenGLRenderWindow, NameAndMultiSamples)
{
  Window h;
  EXPECT_STREQ(h.w->GetWindowName(), "Softmerge - OpenGL");
  EXPECT_EQ(h.w->GetMultiSamples(), 8);
  std::ostringstream os;
  h.w->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("MultiSamples: 8\n"), std::string::npos);
}

TEST(OpenGLRenderWindow, UnmappedDepthBufferSizeNeedsNoContext)
{
  Window h;
  EXPECT_EQ(h.w->GetDepthBufferSize(), 24);
}

TEST(OpenGLRenderWindow, StereoStatusFollowsTheStereoType)
{
  struct Case
  {
    int type;
    int on;  // status after StereoRender on
    int off; // status after it is turned off again
  } const cases[] = {{1, 0, 0}, {2, 1, 0}, {3, 1, 0}, {4, 0, 0}, {6, 1, 0}, {7, 1, 0}};
  for (Case const &c : cases)
  {
    Window h;
    h.w->SetStereoType(c.type);
    h.w->StereoCapableWindowOn();
    h.w->StereoRenderOn();
    h.w->StereoUpdate();
    EXPECT_EQ(h.w->GetStereoStatus(), c.on) << c.type;
    h.w->StereoRenderOff();
    h.w->StereoUpdate();
    EXPECT_EQ(h.w->GetStereoStatus(), c.off) << c.type;
  }
}

TEST(OpenGLRenderWindow, PixelReadsAndWritesRoundTripInEitherCornerOrder)
{
  Window h;
  ASSERT_TRUE(h.w->Open(16, 8)) << h.w->Error();
  h.w->OpenGLInit();
  std::vector<unsigned char> picture(10 * 5 * 3);
  for (size_t i = 0; i < picture.size(); ++i)
  {
    picture[i] = static_cast<unsigned char>(i * 7);
  }
  EXPECT_EQ(h.w->SetPixelData(9, 4, 0, 0, picture.data(), 0), 0);
  std::unique_ptr<unsigned char[]> forward(h.w->GetPixelData(0, 0, 9, 4, 0));
  std::unique_ptr<unsigned char[]> backward(h.w->GetPixelData(9, 4, 0, 0, 0));
  ASSERT_TRUE(forward && backward);
  EXPECT_EQ(std::vector<unsigned char>(forward.get(), forward.get() + picture.size()), picture);
  EXPECT_EQ(std::vector<unsigned char>(backward.get(), backward.get() + picture.size()), picture);
  EXPECT_TRUE(glIsEnabled(GL_BLEND)); // back on after the draw

  std::unique_ptr<unsigned char[]> rgba(h.w->GetRGBACharPixelData(0, 0, 0, 0, 0));
  EXPECT_EQ(rgba[0], picture[0]);
  EXPECT_EQ(rgba[1], picture[1]);
  EXPECT_EQ(rgba[2], picture[2]);
  float *f = h.w->GetRGBAPixelData(1, 0, 1, 0, 0);
  EXPECT_NEAR(f[0], picture[3] / 255.0f, 1e-3);
  h.w->ReleaseRGBAPixelData(f);

  glClear(GL_DEPTH_BUFFER_BIT); // depth writes pass the test against 1
  float depth[2] = {0.25f, 0.75f};
  EXPECT_EQ(h.w->SetZbufferData(0, 0, 1, 0, depth), 0);
  float read[2] = {0, 0};
  EXPECT_EQ(h.w->GetZbufferData(0, 0, 1, 0, read), 0);
  EXPECT_NEAR(read[0], 0.25f, 1e-3);
  EXPECT_NEAR(read[1], 0.75f, 1e-3);
  EXPECT_EQ(h.w->GetDepthBufferSize(), 24);
}

TEST(OpenGLRenderWindow, DrawSphereClearsOnlyForAGrayLevel)
{
  Window h;
  ASSERT_TRUE(h.w->Open(8, 8)) << h.w->Error();
  for (int gray : {-1, 256})
  {
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslated(100, 100, 0); // the sphere lands outside the picture
    h.w->DrawSphere(1.0, 4, 4, gray);
    std::unique_ptr<unsigned char[]> p(h.w->GetPixelData(0, 0, 0, 0, 0));
    EXPECT_EQ(p[0], 51) << gray;
    EXPECT_EQ(p[2], 153) << gray;
  }
  h.w->DrawSphere(1.0, 4, 4, 128);
  std::unique_ptr<unsigned char[]> p(h.w->GetPixelData(0, 0, 0, 0, 0));
  EXPECT_EQ(p[0], 128);
  GLint mode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_LINE); // stays set afterwards
}

TEST(OpenGLRenderWindow, DrawSphereFillsWithoutWireFrameMode)
{
  kvx::testing::ScopedSettings settings("GLWireFrameMode = 0\n");
  Window h;
  ASSERT_TRUE(h.w->Open(16, 16)) << h.w->Error();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  h.w->DrawSphere(0.9, 16, 16, 0);
  GLint mode[2] = {0, 0};
  glGetIntegerv(GL_POLYGON_MODE, mode);
  EXPECT_EQ(mode[0], GL_FILL);
  std::unique_ptr<unsigned char[]> p(h.w->GetPixelData(8, 8, 8, 8, 0));
  EXPECT_GT(int(p[0]) + p[1] + p[2], 0); // the middle is covered
}

TEST(OpenGLRenderWindow, FrustumAnglesGiveTheEdgesBeforeTheRotations)
{
  Window h;
  ASSERT_TRUE(h.w->Open(4, 4)) << h.w->Error();
  SoftmergeSDK_Frustum f{};
  f.m_Left = -45;
  f.m_Right = 45;
  f.m_Top = 45;
  f.m_Bottom = -45;
  f.m_Roll = -90; // cancels the quarter turn about x
  h.w->SetFrustum(f, 1.0, 10.0);
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_PROJECTION);
  std::vector<double> m = Projection();
  glLoadIdentity();
  glFrustum(-1, 1, -1, 1, 1, 10);
  std::vector<double> expected = Projection();
  for (int i = 0; i < 16; ++i)
  {
    EXPECT_NEAR(m[i], expected[i], 1e-9) << i;
  }

  f.m_Left = -30;
  f.m_Right = -10;
  f.m_Top = -5;
  f.m_Bottom = -20;
  h.w->SetFrustum(f, 2.0, 10.0);
  m = Projection();
  // Both horizontal edges negative: the centre column shifts left.
  EXPECT_LT(m[8], 0.0);
  EXPECT_LT(m[9], 0.0);
}

TEST(OpenGLRenderWindow, ARejectedMeshIsLoggedAndStillUninitialised)
{
  Window h;
  ASSERT_TRUE(h.w->Open(4, 4)) << h.w->Error();
  kvx::testing::LogCapture log;
  OpenMesh mesh{};
  mesh.m_Version = 2.0;
  mesh.m_NumberOfVertices = 3; // no vertex array behind the count
  h.w->WarpBackBuffer(&mesh);
  EXPECT_TRUE(log.Contains("Using Mesh version: 2"));
  EXPECT_TRUE(log.Contains("Unable to initialize the Softmerge SDK. error#3"));
  EXPECT_FALSE(log.Contains("Error in unitialize"));
  h.w->WarpBackBuffer(nullptr);
  EXPECT_EQ(log.CountContaining("Unable to initialize the Softmerge SDK. error#"), 2);
}
