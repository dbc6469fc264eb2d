// kvx::platform::d3d::Device stands in for a Direct3D 9 device: an OpenGL
// 3.3 core context whose default framebuffer is the back buffer (an EGL
// pbuffer headless), shaders that supply the fixed-function pieces the
// calling code uses (texture times diffuse colour, source-alpha blending,
// alpha test, clamping and filtering), the render, sampler and
// texture-stage states, the three transforms, textures, system-memory
// surfaces and a front buffer filled by Present.
//
// Direct3D's conventions are kept: matrices multiply row vectors, clip
// depth runs 0..1, pixel centres lie on whole coordinates (so a vertex at
// x - 0.5 lies on a pixel's edge), y grows downwards and v is 0 at the top
// row of a texture. The front buffer is what the last Present showed,
// placed on the desktop where the device's window lies (at 0, 0 without
// a window).
//
// The back buffer is an EGL pbuffer, or, when KVX_WINDOW is "desktop" and
// the device has a window, a GLFW window over that window's client area,
// shown from the first Present on; without a desktop the device draws
// headless and GetError says why.
//
//   Device *device = nullptr;
//   if (Succeeded(Device::CreateHeadless(640, 480, window, &device))) {
//     device->BeginScene(); mesh->DrawSubset(0); device->EndScene(); device->Present();
//     device->Release(); }
#ifndef kvxD3DDevice_h
#define kvxD3DDevice_h

#include "kvxD3DTexture.h"

#include <memory>
#include <string>

namespace kvx
{
namespace platform
{
class Window;
class GLWindowSurface;

namespace d3d
{
class Device : public Unknown
{
public:
  // A device drawing into a back buffer of `width` x `height` pixels
  // (headless unless the desktop is asked for and `window` is given).
  static HRESULT CreateHeadless(std::uint32_t width, std::uint32_t height, Window *window,
                                Device **device);

  HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                        std::uint32_t usage, D3DFORMAT format, D3DPOOL pool, Texture **texture);
  HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                      D3DPOOL pool, Surface **surface);
  // The whole of a system-memory surface to the origin of a texture level
  // (both rectangle and point must be null).
  HRESULT UpdateSurface(Surface *source, void const *rect, Surface *destination, void const *point);
  // The desktop as the last Present left it, into a surface of the desktop's
  // size (what lies outside the device's window is black).
  HRESULT GetFrontBufferData(std::uint32_t swapChain, Surface *destination);

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value);
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t *value) const;
  HRESULT SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value);
  HRESULT GetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type,
                          std::uint32_t *value) const;
  HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                               std::uint32_t value);
  HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type,
                               std::uint32_t *value) const;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX const *matrix);
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE type, D3DMATRIX *matrix) const;
  // Lights are kept only: lighting is never switched on by the callers.
  HRESULT SetLight(std::uint32_t index, D3DLIGHT9 const *light);
  HRESULT LightEnable(std::uint32_t index, int enable);
  HRESULT GetLightEnable(std::uint32_t index, int *enable) const;
  HRESULT SetViewport(D3DVIEWPORT9 const *viewport);
  HRESULT GetViewport(D3DVIEWPORT9 *viewport) const;
  HRESULT SetTexture(std::uint32_t stage, Texture *texture);
  Texture *GetTexture(std::uint32_t stage) const;
  HRESULT Clear(std::uint32_t flags, D3DCOLOR colour, float z);
  HRESULT BeginScene();
  HRESULT EndScene();
  HRESULT Present();
  // The largest texture side the device takes.
  std::uint32_t GetMaxTextureWidth() const { return m_MaxTextureSize; }

  // Triangles of 24-byte vertices (x, y, z, colour, u, v) with 16- or
  // 32-bit indices: the drawing of a mesh subset.
  HRESULT DrawIndexedTriangles(void const *vertices, std::uint32_t vertexCount, void const *indices,
                               bool indices32, std::uint32_t firstTriangle,
                               std::uint32_t triangleCount);
  // Triangles of pre-transformed 28-byte vertices (x, y in pixels, z, rhw,
  // colour, u, v).
  HRESULT DrawTransformedTriangles(void const *vertices, std::uint32_t vertexCount);

  // Makes the device's context current on this thread.
  bool MakeCurrent();
  Window *GetWindow() const { return m_Window; }
  // Whether Present shows the back buffer on the desktop.
  bool IsOnScreen() const;
  std::uint32_t GetBackBufferWidth() const { return m_Width; }
  std::uint32_t GetBackBufferHeight() const { return m_Height; }
  std::string const &GetError() const { return m_Error; }

private:
  struct GL;
  Device();
  ~Device() override;
  bool Setup();
  void ApplyState(bool pretransformed);

  std::unique_ptr<GLWindowSurface> m_Surface;
  std::unique_ptr<GL> m_GL;
  Window *m_Window = nullptr;
  std::uint32_t m_Width = 0;
  std::uint32_t m_Height = 0;
  std::uint32_t m_MaxTextureSize = 0;
  std::uint32_t m_RenderStates[D3DRS_COUNT] = {};
  std::uint32_t m_SamplerStates[D3DSAMP_COUNT] = {};
  std::uint32_t m_StageStates[D3DTSS_COUNT] = {};
  D3DMATRIX m_World{}, m_View{}, m_Projection{};
  D3DLIGHT9 m_Lights[8];
  int m_LightEnabled[8] = {};
  D3DVIEWPORT9 m_Viewport;
  Texture *m_Texture = nullptr;
  std::vector<unsigned char> m_Front;
  bool m_InScene = false;
  bool m_Shown = false;
  std::string m_Error;
};
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
