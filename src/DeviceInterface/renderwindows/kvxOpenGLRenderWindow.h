// kvx::OpenGLRenderWindow is the plain-OpenGL level of the render windows:
// the state of a new context, stereo status, pixel, colour and depth reads
// and writes, a test sphere, a projection from a projector frustum and the
// warping of the back buffer through the runtime renderer. The platform
// window and context come from the subclass.
//
//   window->SetFrustum(frustum, 0.001, 10.0); window->DrawSphere(1.0, 20, 20, 0);
//   window->Frame(); unsigned char *rgb = window->GetPixelData(0, 0, w - 1, h - 1, 1);
#ifndef kvxOpenGLRenderWindow_h
#define kvxOpenGLRenderWindow_h

#include "kvxOpenMesh.h"
#include "kvxRenderWindow.h"
#include "kvxSoftmergeSDK.h"

namespace kvx
{
class OpenGLRenderWindow : public RenderWindow
{
public:
  kvxTypeMacro(OpenGLRenderWindow, RenderWindow);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  virtual void StereoUpdate();
  // The standard state of a new context.
  virtual void OpenGLInit();

  // Buffers are new[] and the caller's; rows from the bottom of the rectangle up.
  unsigned char *GetPixelData(int x1, int y1, int x2, int y2, int front) override;
  int SetPixelData(int x1, int y1, int x2, int y2, unsigned char *rgb, int front) override;
  float *GetRGBAPixelData(int x1, int y1, int x2, int y2, int front) override;
  int SetRGBAPixelData(int x1, int y1, int x2, int y2, float *rgba, int front, int blend) override;
  void ReleaseRGBAPixelData(float *data) override;
  unsigned char *GetRGBACharPixelData(int x1, int y1, int x2, int y2, int front) override;
  int SetRGBACharPixelData(int x1, int y1, int x2, int y2, unsigned char *rgba, int front,
                           int blend) override;
  int GetZbufferData(int x1, int y1, int x2, int y2, float *z) override;
  float *GetZbufferData(int x1, int y1, int x2, int y2) override;
  int SetZbufferData(int x1, int y1, int x2, int y2, float *z) override;
  // 24 for a window that was never mapped, without touching OpenGL.
  int GetDepthBufferSize() override;

  // Gray outside 0..255 leaves the picture uncleared.
  void DrawSphere(double const &radius, int const &rings, int const &segments, int const &gray);
  // Leaves the projection matrix mode current.
  void SetFrustum(SoftmergeSDK_Frustum const &frustum, double const &nearPlane,
                  double const &farPlane);
  // Draws the current back buffer warped through the mesh; logs a failure.
  void WarpBackBuffer(OpenMesh const *mesh);

  void SetMultiSamples(int const &n) { m_MultiSamples = n; }
  int GetMultiSamples() const { return m_MultiSamples; }
  static int GetGlobalMaximumNumberOfMultiSamples();
  static void SetGlobalMaximumNumberOfMultiSamples(int n);

protected:
  OpenGLRenderWindow();
  ~OpenGLRenderWindow() override = default;

  int GetPixelData(int x1, int y1, int x2, int y2, int front, unsigned char *rgb);
  int GetRGBAPixelData(int x1, int y1, int x2, int y2, int front, float *rgba);
  int GetRGBACharPixelData(int x1, int y1, int x2, int y2, int front, unsigned char *rgba);

  int m_MultiSamples = 0;
};
} // namespace kvx

#endif
