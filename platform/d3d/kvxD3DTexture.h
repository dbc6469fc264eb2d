// A texture of the Direct3D stand-in: one level, held by an OpenGL texture
// of its device. Level 0 is a surface (GetSurfaceLevel); a managed texture
// keeps a copy in memory that is locked and sent to OpenGL on unlock, a
// render-target texture in the default pool is filled with
// Device::UpdateSurface. Rows are stored top row first, so Direct3D's v
// (0 at the top) is OpenGL's t unchanged.
//
//   Surface *level = nullptr; texture->GetSurfaceLevel(0, &level);
//   device->UpdateSurface(drawSurface, nullptr, level, nullptr); level->Release();
#ifndef kvxD3DTexture_h
#define kvxD3DTexture_h

#include "kvxD3DSurface.h"

namespace kvx
{
namespace platform
{
namespace d3d
{
class Device;

class Texture : public Unknown
{
public:
  HRESULT GetSurfaceLevel(std::uint32_t level, Surface **surface);
  HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC *desc) const;
  HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT *locked, void const *rect,
                   std::uint32_t flags);
  HRESULT UnlockRect(std::uint32_t level);
  Device *GetDevice() const { return m_Device; }

  // The OpenGL name, for the device.
  unsigned int GetName() const { return m_Name; }
  // Sends `bits` (rows of `pitch` bytes, `width` x `height` pixels of the
  // texture's format) to the top-left of the OpenGL texture.
  HRESULT Upload(unsigned char const *bits, int pitch, std::uint32_t width, std::uint32_t height);

  static HRESULT Make(Device *device, D3DSURFACE_DESC const &desc, Texture **texture);

private:
  friend class Surface;
  Texture() = default;
  ~Texture() override;

  Device *m_Device = nullptr;
  unsigned int m_Name = 0;
  Surface *m_Level = nullptr;
};
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
