#include "kvxWarpRuntime.h"
#include "kvxRendererTestSupport.h"
#include "kvxSoftmergeRuntimeState.h"
#include "kvxTestSupport.h"

#include <EGL/egl.h>
#include <GL/glext.h>

#include <string>

namespace
{
using kvx::testing::Bilinear;
using kvx::testing::Cubic;
using kvx::testing::DrawIntoBackBuffer;
using kvx::testing::LargestDifference;
using kvx::testing::Picture;
using kvx::testing::QuadMesh;

// The picture as the renderer's power-of-two texture holds it.
Picture Padded(Picture const &p, int width, int height)
{
  Picture padded{width, height, std::vector<unsigned char>(std::size_t(width) * height * 4, 0)};
  for (int y = 0; y < p.m_Height; ++y)
  {
    std::copy_n(&p.m_Pixels[std::size_t(y) * p.m_Width * 4], p.m_Width * 4,
                &padded.m_Pixels[std::size_t(y) * width * 4]);
  }
  return padded;
}

class WarpRuntime : public kvx::testing::RendererTest
{
protected:
  // The 64 x 48 picture lies in a 64 x 64 texture: texture scale 1 x 0.75.
  Picture m_Picture = kvx::testing::TestPicture(Width, Height);
  Picture m_Texture = Padded(m_Picture, 64, 64);

  std::string WriteMesh(OpenMesh const &mesh)
  {
    std::string const path = m_Dir.File("mesh.ol");
    EXPECT_EQ(mesh.WriteToFile(path.c_str()), 0);
    return path;
  }

  kvx::testing::ScratchDir m_Dir;
};

TEST_F(WarpRuntime, FullFrameMeshesRedrawTheBackBuffer)
{
  struct Case
  {
    char const *what;
    float intensity;
    float u0, u1;
  } const cases[] = {
      {"identity", 255, 0, 1},
      {"half intensity", 128, 0, 1},
      {"mirrored in x", 255, 1, 0},
  };
  for (Case const &c : cases)
  {
    DrawIntoBackBuffer(m_Picture);
    ASSERT_EQ(
        InitializeUsingMesh(QuadMesh(Width, Height, c.intensity, c.u0, c.u1).get(), &m_Handle), 0);
    ASSERT_EQ(OpenGLSwap(&m_Handle), 0) << c.what;
    std::vector<unsigned char> const drawn = Back();
    // The quad spans the output from corner to corner: output pixel (x, y)
    // shows its own centre, u = (x + 0.5) / W, v = (y + 0.5) / H, a texel
    // centre, so the identity copies the picture exactly.
    auto const reference = [&](int x, int y, int ch)
    {
      double const u = c.u0 + (c.u1 - c.u0) * (x + 0.5) / Width;
      return Bilinear(m_Texture, u, (y + 0.5) / Height * 0.75, ch) * (c.intensity / 255.0);
    };
    EXPECT_LE(LargestDifference(drawn, Width, Height, reference), 3) << c.what;
    if (c.intensity == 255 && c.u0 == 0)
    {
      auto const same = [&](int x, int y, int ch) { return m_Picture.At(x, y, ch); };
      EXPECT_LE(LargestDifference(drawn, Width, Height, same), 1) << "each pixel where it was";
    }
    EXPECT_EQ(Uninitialize(&m_Handle), 0);
  }

  // Half intensity is about half the brightness.
  DrawIntoBackBuffer(m_Picture);
  double full = 0;
  for (unsigned char v : Back())
  {
    full += v;
  }
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 128).get(), &m_Handle), 0);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  double dimmed = 0;
  std::vector<unsigned char> const drawn = Back();
  for (std::size_t i = 0; i < drawn.size(); ++i)
  {
    dimmed += (i % 4 == 3) ? 255 : drawn[i];
  }
  double const alpha = 255.0 * Width * Height;
  EXPECT_NEAR((dimmed - alpha) / (full - alpha), 128 / 255.0, 0.02);
}

TEST_F(WarpRuntime, SubTexturesShowOnlyTheirPart)
{
  Picture const source = kvx::testing::TestPicture(64, 64);
  GLuint const texture = kvx::testing::MakeTexture(source);
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 255).get(), &m_Handle), 0);

  // The right half, from a quarter up: in texture coordinates, then in pixels.
  for (int form = 0; form < 2; ++form)
  {
    if (form == 0)
    {
      ASSERT_EQ(SoftmergeSDK_SetInputSubTexture2D(&m_Handle, texture, 0.5, 0.25, 0.5, 0.5), 0);
    }
    else
    {
      ASSERT_EQ(SoftmergeSDK_SetInputSubImageTexture2D(&m_Handle, texture, 64, 64, 32, 16, 32, 32),
                0);
    }
    ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
    auto const reference = [&](int x, int y, int c)
    { return Bilinear(source, 0.5 + 0.5 * (x + 0.5) / Width, 0.25 + 0.5 * (y + 0.5) / Height, c); };
    EXPECT_LE(LargestDifference(Back(), Width, Height, reference), 3) << "form " << form;
    EXPECT_EQ(m_Handle.m_RuntimeState->m_TextureScaleX, 1);
    EXPECT_EQ(m_Handle.m_RuntimeState->m_TextureCoordinateOffsetV, 0.25);
  }
  glDeleteTextures(1, &texture);
}

TEST_F(WarpRuntime, TexturesOfTheSameSizeKeepTheList)
{
  GLuint const a = kvx::testing::MakeTexture(kvx::testing::TestPicture(32, 32));
  GLuint const b = kvx::testing::MakeTexture(kvx::testing::NoisePicture(32, 32));
  GLuint const c = kvx::testing::MakeTexture(kvx::testing::NoisePicture(16, 32));
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 255).get(), &m_Handle), 0);
  SoftmergeSDK_RuntimeState const &state = *m_Handle.m_RuntimeState;
  ASSERT_EQ(SoftmergeSDK_SetInputTexture2D(&m_Handle, a), 0);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  ASSERT_TRUE(state.m_ListBuilt);
  EXPECT_EQ(SoftmergeSDK_SetInputTexture2D(&m_Handle, b), 0);
  EXPECT_TRUE(state.m_ListBuilt);
  EXPECT_EQ(state.m_InputTexture, b);
  EXPECT_EQ(SoftmergeSDK_SetInputTexture2D(&m_Handle, c), 0);
  EXPECT_FALSE(state.m_ListBuilt);
  EXPECT_EQ(state.m_InputWidth, 16);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  EXPECT_TRUE(state.m_ListBuilt);

  // Going back to the back buffer changes the texture scale: a new list.
  EXPECT_EQ(SoftmergeSDK_SetInputReadBuffer(&m_Handle, GL_BACK), 0);
  EXPECT_FALSE(state.m_ListBuilt);
  GLuint const textures[3] = {a, b, c};
  glDeleteTextures(3, textures);
}

TEST_F(WarpRuntime, VerticesLandOnPixelCentresWithScaledTextureCoordinates)
{
  // 1280 x 800 needs a 2048 x 1024 texture, of which it fills 0.625 x 0.78125.
  std::unique_ptr<OpenMesh> mesh = QuadMesh(1280, 800, 255);
  mesh->AllocateFaces(1);
  OpenVertex const vertices[3] = {
      {100, 200, 51, 0.25f, 0.5f}, {300, 200, 255, 0.75f, 0.5f}, {100, 400, 0, 0.25f, 1}};
  std::copy_n(vertices, 3, mesh->m_Vertices);
  mesh->m_Faces[0].m_Index[0] = 0;
  mesh->m_Faces[0].m_Index[1] = 1;
  mesh->m_Faces[0].m_Index[2] = 2;
  ASSERT_EQ(InitializeUsingMesh(mesh.get(), &m_Handle), 0);
  SoftmergeSDK_RuntimeState const &state = *m_Handle.m_RuntimeState;
  EXPECT_EQ(state.m_TextureWidth, 2048u);
  EXPECT_EQ(state.m_TextureHeight, 1024u);
  EXPECT_EQ(state.m_TextureScaleX, 0.625f);
  EXPECT_EQ(state.m_TextureScaleY, 0.78125f);

  // Feedback mode returns what the list draws, in window coordinates of the
  // 1280 x 800 output viewport.
  std::vector<GLfloat> feedback(256);
  glFeedbackBuffer(static_cast<GLsizei>(feedback.size()), GL_3D_COLOR_TEXTURE, feedback.data());
  glRenderMode(GL_FEEDBACK);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  GLint const count = glRenderMode(GL_RENDER);
  ASSERT_EQ(count, 2 + 3 * 11);
  ASSERT_EQ(feedback[0], GLfloat(GL_POLYGON_TOKEN));
  ASSERT_EQ(feedback[1], 3);
  for (int i = 0; i < 3; ++i)
  {
    GLfloat const *v = &feedback[2 + 11 * i];
    OpenVertex const &expected = vertices[i];
    // (x, y) lands at (x - W/2, -(y - H/2)) in the centred frame: x from
    // the left edge, y down from the top edge of the window.
    EXPECT_FLOAT_EQ(v[0], expected.m_X) << i;
    EXPECT_FLOAT_EQ(v[1], 800 - expected.m_Y) << i;
    EXPECT_NEAR(v[3], expected.m_Intensity / 255, 1e-6) << i;
    EXPECT_FLOAT_EQ(v[6], 1) << i;
    EXPECT_FLOAT_EQ(v[7], expected.m_U * 0.625f) << i;
    EXPECT_FLOAT_EQ(v[8], expected.m_V * 0.78125f) << i;
  }
}

TEST_F(WarpRuntime, ASmallViewportDrawsNothingAndTheNextDrawTriesAgain)
{
  // Half intensity, so that a draw shows even on a flat picture.
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 128).get(), &m_Handle), 0);
  glClearColor(0.2f, 0.4f, 0.6f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<unsigned char> const before = Back();
  glViewport(0, 0, 8, 600);
  EXPECT_EQ(OpenGLSwap(&m_Handle), SoftmergeSDK_ViewportTooSmall);
  EXPECT_EQ(Back(), before);
  EXPECT_FALSE(m_Handle.m_RuntimeState->m_ListBuilt);
  EXPECT_EQ(m_Handle.m_RuntimeState->m_Texture, 0u);
  glViewport(0, 0, Width, Height);
  EXPECT_EQ(OpenGLSwap(&m_Handle), 0);
  EXPECT_TRUE(m_Handle.m_RuntimeState->m_ListBuilt);
  EXPECT_NE(Back(), before);
}

TEST_F(WarpRuntime, AnOutputSubBufferDrawsIntoItsViewport)
{
  DrawIntoBackBuffer(m_Picture);
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 255).get(), &m_Handle), 0);
  ASSERT_EQ(SoftmergeSDK_SetOutputDrawSubBuffer(&m_Handle, GL_BACK, Width / 2, Height / 2), 0);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  std::vector<unsigned char> const drawn = Back();
  auto const red = [&](int x, int y) { return drawn[(std::size_t(y) * Width + x) * 4]; };
  // The picture at half size in the lower left, black elsewhere.
  EXPECT_EQ(red(Width - 4, Height - 4), 0);
  EXPECT_EQ(red(Width - 4, 4), 0);
  EXPECT_EQ(red(2, 2), 0);
  EXPECT_EQ(red(6, 2), 255);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], Width);
}

TEST_F(WarpRuntime, CubicSamplingMatchesTheConvolutionKernel)
{
  // Magnified two times, at a third of a texel off the texel corners, so that
  // every output pixel mixes 4 x 4 texels with unequal weights (pixel
  // centres lie a quarter texel inside the quad's corners).
  Picture const noise = kvx::testing::NoisePicture(Width, Height);
  Picture const texture = Padded(noise, 64, 64);
  std::unique_ptr<OpenMesh> mesh =
      QuadMesh(Width, Height, 255, 10.05f / 64, 42.05f / 64, 32.05f / 48, 8.05f / 48);
  mesh->m_Sampling = OpenMesh_Cubic;
  std::string const path = WriteMesh(*mesh);
  auto const at = [](int x, int y)
  { return std::make_pair((0.5 * x + 10.3) / 64, (0.5 * y + 8.3) / 64); };

  ::testing::internal::CaptureStdout();
  int const result = Initialize(path.c_str(), &m_Handle);
  std::string const printed = ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(result, 0);
  EXPECT_NE(printed.find("Filter program created.\n"), std::string::npos);
  EXPECT_NE(printed.find("width2: 64, height2: 64"), std::string::npos);
  EXPECT_NE(m_Handle.m_RuntimeState->m_FilterProgram, 0u);
  DrawIntoBackBuffer(noise);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  std::vector<unsigned char> const cubic = Back();
  auto const cubicReference = [&](int x, int y, int c)
  {
    auto const [s, t] = at(x, y);
    return Cubic(texture, s, t, c);
  };
  auto const bilinearReference = [&](int x, int y, int c)
  {
    auto const [s, t] = at(x, y);
    return Bilinear(texture, s, t, c);
  };
  EXPECT_LE(LargestDifference(cubic, Width, Height, cubicReference), 3);
  EXPECT_GT(LargestDifference(cubic, Width, Height, bilinearReference), 20);
  ASSERT_EQ(Uninitialize(&m_Handle), 0);

  // Handed over in memory the same mesh builds no filter: bilinear.
  ASSERT_EQ(InitializeUsingMesh(mesh.get(), &m_Handle), 0);
  EXPECT_EQ(m_Handle.m_Sampling, OpenMesh_Cubic);
  EXPECT_EQ(m_Handle.m_RuntimeState->m_FilterProgram, 0u);
  DrawIntoBackBuffer(noise);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  EXPECT_LE(LargestDifference(Back(), Width, Height, bilinearReference), 3);
}

TEST_F(WarpRuntime, ProfilingFlagOneLeavesTheOtherTextureUnits)
{
  // Unit 1 holds a grey texture that would halve the output if left enabled.
  auto const activeTexture =
      reinterpret_cast<PFNGLACTIVETEXTUREPROC>(eglGetProcAddress("glActiveTexture"));
  ASSERT_NE(activeTexture, nullptr);
  Picture grey{1, 1, {128, 128, 128, 255}};
  activeTexture(GL_TEXTURE1);
  GLuint const tint = kvx::testing::MakeTexture(grey);
  glBindTexture(GL_TEXTURE_2D, tint);
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  activeTexture(GL_TEXTURE0);

  auto const tintWithUnitOne = [&](bool on)
  {
    activeTexture(GL_TEXTURE1);
    if (on)
    {
      glEnable(GL_TEXTURE_2D);
    }
    else
    {
      glDisable(GL_TEXTURE_2D);
    }
    activeTexture(GL_TEXTURE0);
  };
  // 1 when the output is the picture, 0.5 when unit 1 halved it.
  auto const drawnScale = [&]()
  {
    // The picture itself is drawn untinted.
    tintWithUnitOne(false);
    DrawIntoBackBuffer(m_Picture);
    tintWithUnitOne(true);
    EXPECT_EQ(OpenGLSwap(&m_Handle), 0);
    // The draw restored what it changed on unit 1.
    activeTexture(GL_TEXTURE1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    activeTexture(GL_TEXTURE0);
    std::vector<unsigned char> const drawn = Back();
    for (double scale : {1.0, 0.5})
    {
      double const difference = LargestDifference(drawn, Width, Height,
                                                  [&](int x, int y, int c)
                                                  {
                                                    return Bilinear(m_Texture, (x + 0.5) / Width,
                                                                    (y + 0.5) / Height * 0.75, c) *
                                                           scale * (scale < 1 ? 256.0 / 255 : 1);
                                                  });
      if (difference <= 3)
      {
        return scale;
      }
    }
    return -1.0;
  };

  std::string const path = WriteMesh(*QuadMesh(Width, Height, 255));
  ASSERT_EQ(Initialize(path.c_str(), &m_Handle), 0);
  ASSERT_TRUE(m_Handle.m_RuntimeState->m_Capabilities.m_Multitexture);
  EXPECT_EQ(drawnScale(), 1.0);
  EXPECT_EQ(SoftmergeSDK_SetProfilingFlags(&m_Handle, 1), 0);
  EXPECT_FALSE(m_Handle.m_RuntimeState->m_ListBuilt);
  EXPECT_EQ(drawnScale(), 0.5);
  ASSERT_EQ(Uninitialize(&m_Handle), 0);

  // Without extensions the reset reaches only unit 0.
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 255).get(), &m_Handle), 0);
  EXPECT_EQ(drawnScale(), 0.5);
  tintWithUnitOne(false);
  glDeleteTextures(1, &tint);
}

TEST_F(WarpRuntime, ADrawRestoresTheStateItChanges)
{
  DrawIntoBackBuffer(m_Picture);
  ASSERT_EQ(InitializeUsingMesh(QuadMesh(Width, Height, 255).get(), &m_Handle), 0);
  glViewport(2, 3, 40, 30);
  glReadBuffer(GL_BACK);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(1, 2, 3);
  ASSERT_EQ(OpenGLSwap(&m_Handle), 0);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 2);
  EXPECT_EQ(viewport[3], 30);
  GLint value = 0;
  glGetIntegerv(GL_READ_BUFFER, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
  EXPECT_EQ(value, GL_REPLACE);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  EXPECT_EQ(matrix[14], 3);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(WarpRuntimeSizes, PowersOfTwoHoldTheNativeSize)
{
  struct Case
  {
    int n;
    unsigned int p;
  } const cases[] = {{-3, 1},     {0, 1},       {1, 1},       {2, 2},       {3, 4},
                     {800, 1024}, {1024, 1024}, {1280, 2048}, {3840, 4096}, {2160, 4096}};
  for (Case const &c : cases)
  {
    EXPECT_EQ(kvx::PowerOfTwoAtLeast(c.n), c.p) << c.n;
  }
}

} // namespace
