// kvx::DirectXDisplay is the calibration display of a program that renders
// with Direct3D: the program hands over its device and window, every
// pattern the calibration pushes lands in one input texture (written into
// a system-memory surface and copied over whole), and every frame Render
// draws the warp mesh textured with it, with the message text on top. At
// start the mesh is the identity mesh of the drawing area; the mesh writers
// and the calibration steps replace or load it. Message boxes of the
// original become error lines that carry their caption.
//
//   auto d = kvx::MakeNew<kvx::DirectXDisplay>();
//   d->Initialize(device, window, D3DTEXF_LINEAR);
//   d->PushBytes(0u, 0u, w, h, pixels);   // 3 bytes a pixel, blue first
//   device->BeginScene(); d->Render(); device->EndScene(); device->Present();
#ifndef kvxDirectXDisplay_h
#define kvxDirectXDisplay_h

#include "kvxDirectXFont.h"
#include "kvxDirectXMesh.h"
#include "kvxWindowsDisplay.h"

#include <atomic>

namespace kvx
{
class DirectXDisplay : public WindowsDisplay
{
  kvxTypeMacro(DirectXDisplay, WindowsDisplay);
  kvxNewMacro(DirectXDisplay);
  kvxNoCopyMacro(DirectXDisplay);

public:
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Whether a Direct3D display was ever made in the process.
  static bool UsingDirectXDisplay() { return m_UsingDirectXDisplay; }

  int GetColorOrder() override { return 2; }
  int Clear() override;
  using Display::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  // What the screen shows, 3 bytes a pixel in blue, green, red order.
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  int DrawLine(int const &, int const &, int const &, int const &,
               unsigned char const *const) override
  {
    return 0;
  }
  // The identity mesh over the drawing area.
  void ResetWarping() override;
  // 0, or 1 when the picture file cannot be made a texture.
  int LoadTexture(char const *const file) override;
  // A null text changes nothing.
  int DisplayMessage(char const *const text, int const &x, int const &y) override;

  virtual d3d::HRESULT Initialize(d3d::Device *device, WindowHandle const &window,
                                  d3d::D3DTEXTUREFILTERTYPE filter);
  virtual d3d::HRESULT Initialize();
  void Uninitialize();
  // The mesh textured with the input texture, then the message; the scene
  // and the presentation are the owner's.
  d3d::HRESULT Render();
  d3d::HRESULT SetInputTextureMapSize(unsigned long width, unsigned long height);
  // The drawing area as the screen shows it into a picture file; the
  // writer's code when the file cannot be written.
  int SaveImageToFile(char const *file);
  void SetMesh(DirectXMesh *mesh) { SetCountedObject(m_Mesh, mesh); }
  DirectXMesh *GetMesh() const { return m_Mesh; }
  void DeleteDeviceObjects();
  void InvalidateDeviceObjects();

  // The render, sampler and texture states and transforms the display
  // draws with; the four sizes become the viewport's.
  static d3d::HRESULT SetDirect3DDeviceParameters(d3d::Device *&device, unsigned int &width,
                                                  unsigned int &height, int &textureWidth,
                                                  int &textureHeight,
                                                  d3d::D3DTEXTUREFILTERTYPE filter);

  d3d::Device *GetDevice() const { return m_Device; }
  d3d::Texture *GetTexture() const { return m_Texture; }
  d3d::Surface *GetDrawSurface() const { return m_DrawSurface; }
  DirectXFont *GetFont() const { return m_Font; }
  char const *GetMessage() const { return m_Message; }
  int GetMessageX() const { return m_MessageX; }
  int GetMessageY() const { return m_MessageY; }
  int GetTextureLoaded() const { return m_TextureLoaded; }
  d3d::D3DTEXTUREFILTERTYPE GetTextureFilter() const { return m_TextureFilter; }

protected:
  DirectXDisplay();
  ~DirectXDisplay() override;

  // The monitor layout from the window and the device's states; the
  // drawing area and the input texture take the viewport's size.
  void SetUpLayoutAndDevice();
  // The input texture and the draw surface of the given size (error lines
  // when `log`); E_FAIL on failure.
  d3d::HRESULT CreateTextureAndSurface(unsigned width, unsigned height, bool log);
  // Opaque black over width x height of the surface, copied to the texture.
  int ClearSurface(unsigned width, unsigned height, bool log);
  // Copies the whole draw surface into the texture: `levelCode` when the
  // texture has no level, 1 when the copy fails (error lines when `log`).
  int UpdateTexture(char const *logText, char const *boxText, bool log, int levelCode);

  d3d::Texture *m_Texture = nullptr;
  d3d::Surface *m_DrawSurface = nullptr;
  d3d::Device *m_Device = nullptr;
  DirectXMesh *m_Mesh = nullptr;
  DirectXFont *m_Font = nullptr;
  int m_MessageX = 0;
  int m_MessageY = 0;
  char *m_Message = nullptr;
  int m_TextureLoaded = 0;
  d3d::D3DTEXTUREFILTERTYPE m_TextureFilter = d3d::D3DTEXF_LINEAR;

private:
  static std::atomic<bool> m_UsingDirectXDisplay;
};
} // namespace kvx

#endif
