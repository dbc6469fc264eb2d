// A headless OpenGL context for tests and benchmarks: Mesa's surfaceless EGL
// platform, a desktop OpenGL 2.1 compatibility context and a pbuffer of the
// given size (so that GL_BACK exists), made current on construction.
//
//   kvx::testing::EGLTestContext gl(64, 64);
//   ASSERT_TRUE(gl.IsValid()) << gl.GetError();   // never skipped
//   ...draw...; std::vector<unsigned char> rgba = gl.ReadPixels(GL_BACK);
#ifndef kvxEGLTestContext_h
#define kvxEGLTestContext_h

#include <string>
#include <vector>

namespace kvx
{
namespace testing
{
class EGLTestContext
{
public:
  EGLTestContext(int width, int height);
  ~EGLTestContext();
  EGLTestContext(EGLTestContext const &) = delete;
  EGLTestContext &operator=(EGLTestContext const &) = delete;

  bool IsValid() const { return m_Error.empty(); }
  // Why the context could not be made, empty when it was.
  std::string const &GetError() const { return m_Error; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }

  bool MakeCurrent();
  // Leaves no context current on this thread.
  void ReleaseCurrent();

  // The pixels of a colour buffer as RGBA bytes, bottom row first.
  std::vector<unsigned char> ReadPixels(unsigned int buffer) const;

private:
  void *m_Display = nullptr;
  void *m_Surface = nullptr;
  void *m_Context = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  std::string m_Error;
};

} // namespace testing
} // namespace kvx

#endif
