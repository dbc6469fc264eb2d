// Shared by the renderer's tests: a headless context of a fixed size, test
// pictures drawn into the back buffer, full-frame meshes and CPU references
// of the texture filters the renderer uses.
//
//   class MyTest : public kvx::testing::RendererTest {};
//   Picture p = TestPicture(64, 48); DrawIntoBackBuffer(p);
//   OpenMesh *mesh = QuadMesh(64, 48, 255);
#ifndef kvxRendererTestSupport_h
#define kvxRendererTestSupport_h

#include "kvxEGLTestContext.h"
#include "kvxOpenGLProcedureLookup.h"
#include "kvxPluginManagerBinding.h"
#include "kvxSoftmergeSDK.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kvx
{
namespace testing
{
// RGBA bytes, bottom row first, as OpenGL stores them.
struct Picture
{
  int m_Width = 0;
  int m_Height = 0;
  std::vector<unsigned char> m_Pixels;

  // One channel; outside the picture the black, transparent border.
  double At(int x, int y, int c) const
  {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height)
    {
      return 0;
    }
    return m_Pixels[(static_cast<std::size_t>(y) * m_Width + x) * 4 + c];
  }
};

// An 8-pixel checkerboard in red, ramps in green (across) and blue (up), so
// that a mirror or a shift shows.
inline Picture TestPicture(int width, int height)
{
  Picture p{width, height,
            std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4)};
  for (int y = 0; y < height; ++y)
  {
    for (int x = 0; x < width; ++x)
    {
      unsigned char *px = &p.m_Pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      px[0] = ((x / 8 + y / 8) % 2) ? 255 : 0;
      px[1] = static_cast<unsigned char>(x * 255 / (width - 1));
      px[2] = static_cast<unsigned char>(y * 255 / (height - 1));
      px[3] = 255;
    }
  }
  return p;
}

// Reproducible noise, for filters that must match everywhere.
inline Picture NoisePicture(int width, int height)
{
  Picture p{width, height,
            std::vector<unsigned char>(static_cast<std::size_t>(width) * height * 4)};
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < p.m_Pixels.size(); ++i)
  {
    seed = seed * 214013u + 2531011u;
    p.m_Pixels[i] = (i % 4 == 3) ? 255 : static_cast<unsigned char>((seed >> 16) & 0xff);
  }
  return p;
}

inline void DrawIntoBackBuffer(Picture const &p)
{
  glDrawBuffer(GL_BACK);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glViewport(0, 0, p.m_Width, p.m_Height);
  glRasterPos2f(-1, -1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(p.m_Width, p.m_Height, GL_RGBA, GL_UNSIGNED_BYTE, p.m_Pixels.data());
}

inline GLuint MakeTexture(Picture const &p)
{
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.m_Width, p.m_Height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               p.m_Pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  return texture;
}

// A mesh of two triangles over the whole output: x 0..w maps to u0..u1 and y
// 0..h (down) to v0..v1.
inline std::unique_ptr<OpenMesh> QuadMesh(int w, int h, float intensity, float u0 = 0, float u1 = 1,
                                          float v0 = 1, float v1 = 0)
{
  auto mesh = std::make_unique<OpenMesh>();
  mesh->m_Version = 1.1;
  mesh->m_Mapping = OpenMesh_Normalized;
  mesh->m_Sampling = OpenMesh_Linear;
  mesh->m_Projection = OpenMesh_Perspective;
  mesh->m_NativeXResolution = w;
  mesh->m_NativeYResolution = h;
  mesh->AllocateVertices(4);
  mesh->AllocateFaces(2);
  float const fw = static_cast<float>(w);
  float const fh = static_cast<float>(h);
  auto set = [&](int i, float x, float y, float u, float v)
  {
    mesh->m_Vertices[i].m_X = x;
    mesh->m_Vertices[i].m_Y = y;
    mesh->m_Vertices[i].m_Intensity = intensity;
    mesh->m_Vertices[i].m_U = u;
    mesh->m_Vertices[i].m_V = v;
  };
  set(0, 0, 0, u0, v0);
  set(1, fw, 0, u1, v0);
  set(2, fw, fh, u1, v1);
  set(3, 0, fh, u0, v1);
  unsigned int const faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int f = 0; f < 2; ++f)
  {
    for (int k = 0; k < 3; ++k)
    {
      mesh->m_Faces[f].m_Index[k] = faces[f][k];
    }
  }
  return mesh;
}

// Bilinear filtering of p as a texture of its own size with clamping to the
// black border, at texture coordinate (s, t).
inline double Bilinear(Picture const &p, double s, double t, int c)
{
  double const x = s * p.m_Width - 0.5;
  double const y = t * p.m_Height - 0.5;
  int const x0 = static_cast<int>(std::floor(x));
  int const y0 = static_cast<int>(std::floor(y));
  double const fx = x - x0;
  double const fy = y - y0;
  return (1 - fy) * ((1 - fx) * p.At(x0, y0, c) + fx * p.At(x0 + 1, y0, c)) +
         fy * ((1 - fx) * p.At(x0, y0 + 1, c) + fx * p.At(x0 + 1, y0 + 1, c));
}

// The cubic filter: f = fract(t x size), nearest samples at the coordinate
// plus -1..2 texels, cubic convolution weights with A = -0.75.
inline double CubicWeight(double d)
{
  double const a = -0.75;
  d = std::fabs(d);
  if (d <= 1)
  {
    return ((a + 2) * d - (a + 3)) * d * d + 1;
  }
  return ((a * d - 5 * a) * d + 8 * a) * d - 4 * a;
}

inline double Cubic(Picture const &p, double s, double t, int c)
{
  double const x = s * p.m_Width;
  double const y = t * p.m_Height;
  double const fx = x - std::floor(x);
  double const fy = y - std::floor(y);
  int const bx = static_cast<int>(std::floor(x));
  int const by = static_cast<int>(std::floor(y));
  double sum = 0;
  for (int j = -1; j <= 2; ++j)
  {
    double row = 0;
    for (int i = -1; i <= 2; ++i)
    {
      // Nearest sampling with clamping stays inside the texture.
      int const sx = std::clamp(bx + i, 0, p.m_Width - 1);
      int const sy = std::clamp(by + j, 0, p.m_Height - 1);
      row += CubicWeight(fx - i) * p.At(sx, sy, c);
    }
    sum += CubicWeight(fy - j) * row;
  }
  return std::clamp(sum, 0.0, 255.0);
}

// The largest difference over the red, green and blue of every pixel but
// the first column and row (whose centres lie on the mesh's edges).
template <typename Reference>
double LargestDifference(std::vector<unsigned char> const &drawn, int width, int height,
                         Reference reference)
{
  double largest = 0;
  for (int y = 1; y < height; ++y)
  {
    for (int x = 1; x < width; ++x)
    {
      for (int c = 0; c < 3; ++c)
      {
        double const d = std::fabs(drawn[(static_cast<std::size_t>(y) * width + x) * 4 + c] -
                                   reference(x, y, c));
        largest = std::max(largest, d);
      }
    }
  }
  return largest;
}

// Each test gets a fresh context and the renderer's defaults.
class RendererTest : public ::testing::Test
{
protected:
  static constexpr int Width = 64;
  static constexpr int Height = 48;

  void SetUp() override
  {
    ASSERT_TRUE(m_GL.IsValid()) << m_GL.GetError();
    kvx::SetOpenGLProcedureLookup(nullptr);
    kvx::SetPluginManagerFolder("");
    m_Handle = SoftmergeSDK_RuntimeHandle();
  }

  void TearDown() override
  {
    Uninitialize(&m_Handle);
    kvx::SetOpenGLProcedureLookup(nullptr);
    kvx::SetPluginManagerFolder("");
  }

  std::vector<unsigned char> Back() const { return m_GL.ReadPixels(GL_BACK); }

  EGLTestContext m_GL{Width, Height};
  SoftmergeSDK_RuntimeHandle m_Handle{};
};

} // namespace testing
} // namespace kvx

#endif
