// Stands in for a window's device context, pixel format and WGL context: an
// EGL pbuffer of the window's size on Mesa's surfaceless platform with a
// desktop OpenGL compatibility-profile context (the callers draw with
// OpenGL 1.1). The pixel-format request maps onto an EGL config: colour,
// alpha and depth bits; stereo is never available; a software renderer
// counts as a "generic" format. Palettes are not needed.
//
//   kvx::platform::GLWindowSurface s;
//   kvx::platform::PixelFormatRequest want; want.DepthBits = 32;
//   if (s.Create(300, 300, want) && s.MakeCurrent()) { /* draw */ s.SwapBuffers(); }
#ifndef kvxGLWindowSurface_h
#define kvxGLWindowSurface_h

#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
struct PixelFormatRequest
{
  int ColorBits = 32;
  int AlphaBits = 0;
  int DepthBits = 32;
  bool DoubleBuffer = true;
  bool Stereo = false;
  // A 3.3 core-profile context instead of the compatibility one (the
  // Direct3D stand-in draws with shaders).
  bool CoreProfile = false;
};

// What the obtained format offers (the descriptor of the chosen format).
struct PixelFormatDescription
{
  int ColorBits = 0;
  int RedBits = 0, GreenBits = 0, BlueBits = 0, AlphaBits = 0;
  int DepthBits = 0;
  int StencilBits = 0;
  bool DoubleBuffer = false;
  bool Stereo = false;
  bool SupportOpenGL = false;
  bool Generic = false;
};

class GLWindowSurface
{
public:
  GLWindowSurface() = default;
  ~GLWindowSurface();
  GLWindowSurface(GLWindowSurface const &) = delete;
  GLWindowSurface &operator=(GLWindowSurface const &) = delete;

  // Chooses a config for the request and makes the pbuffer; false (with
  // GetError) when no config fits or EGL fails. No context yet.
  bool Create(int width, int height, PixelFormatRequest const &request);
  // The context of the surface ("wglCreateContext"); false on failure.
  bool CreateContext();
  void DeleteContext();
  bool HasSurface() const { return m_Surface != nullptr; }
  bool HasContext() const { return m_Context != nullptr; }
  bool IsCurrent() const;
  // Whether any context is current on this thread.
  static bool AnyCurrent();
  bool MakeCurrent();
  static void ReleaseCurrent();
  // A pbuffer has no front buffer to show: the frame is finished instead.
  void SwapBuffers();
  // A new pbuffer of the same format; the context stays and is made
  // current on it again when it was.
  bool Resize(int width, int height);
  void Destroy();

  PixelFormatDescription const &GetFormat() const { return m_Format; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  std::string const &GetError() const { return m_Error; }

private:
  void *m_Display = nullptr;
  void *m_Config = nullptr;
  void *m_Surface = nullptr;
  void *m_Context = nullptr;
  int m_Width = 0;
  int m_Height = 0;
  PixelFormatDescription m_Format;
  bool m_CoreProfile = false;
  std::string m_Error;
};
} // namespace platform
} // namespace kvx

#endif
