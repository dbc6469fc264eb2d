#include "kvxGLWindowSurface.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

using kvx::platform::GLWindowSurface;
using kvx::platform::PixelFormatRequest;

TEST(GLWindowSurface, DeepDepthRequestGetsTheClosestFormatAndAContext)
{
  GLWindowSurface s;
  PixelFormatRequest want; // 32 depth bits, more than a software renderer has
  ASSERT_TRUE(s.Create(32, 16, want)) << s.GetError();
  EXPECT_GE(s.GetFormat().DepthBits, 24);
  EXPECT_TRUE(s.GetFormat().SupportOpenGL);
  EXPECT_FALSE(s.GetFormat().Stereo);
  EXPECT_FALSE(s.HasContext());
  ASSERT_TRUE(s.CreateContext()) << s.GetError();
  EXPECT_FALSE(s.IsCurrent());
  ASSERT_TRUE(s.MakeCurrent());
  EXPECT_TRUE(s.IsCurrent());
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 32);
  EXPECT_EQ(viewport[3], 16);
  glBegin(GL_TRIANGLES); // fixed function works: a compatibility context
  glEnd();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  s.Destroy();
  EXPECT_FALSE(GLWindowSurface::AnyCurrent());
  EXPECT_FALSE(s.MakeCurrent());
}

TEST(GLWindowSurface, AlphaPlanesAreHonoured)
{
  GLWindowSurface s;
  PixelFormatRequest want;
  want.ColorBits = 24;
  want.AlphaBits = 8;
  ASSERT_TRUE(s.Create(4, 4, want)) << s.GetError();
  EXPECT_EQ(s.GetFormat().AlphaBits, 8);
  EXPECT_EQ(s.GetFormat().ColorBits, 24);
}

TEST(GLWindowSurface, SizesBeyondThePbufferLimitAreRefused)
{
  GLWindowSurface s;
  PixelFormatRequest want;
  EXPECT_FALSE(s.Create(1 << 20, 16, want));
  EXPECT_FALSE(s.GetError().empty());
  EXPECT_FALSE(s.HasSurface());
  EXPECT_FALSE(s.Create(0, 16, want));
  ASSERT_TRUE(s.Create(8, 8, want)) << s.GetError();
  ASSERT_TRUE(s.CreateContext());
  ASSERT_TRUE(s.MakeCurrent());
  EXPECT_FALSE(s.Resize(1 << 20, 8));
  EXPECT_EQ(s.GetWidth(), 8);
  ASSERT_TRUE(s.Resize(12, 6));
  EXPECT_TRUE(s.IsCurrent());
  EXPECT_EQ(s.GetWidth(), 12);
}
