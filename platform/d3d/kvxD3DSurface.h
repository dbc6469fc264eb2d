// A surface of the Direct3D stand-in: a picture of 32-bit (or 16-bit)
// pixels in memory, top row first, blue-green-red-alpha in each pixel.
// System-memory and scratch surfaces lock into their own memory; level 0 of
// a texture is a surface that shares the texture's count and receives
// pictures through Device::UpdateSurface (a render-target texture in the
// default pool cannot be locked).
//
//   D3DLOCKED_RECT r; if (Succeeded(s->LockRect(&r, nullptr, 0))) { fill(r.pBits, r.Pitch);
//   s->UnlockRect(); }
#ifndef kvxD3DSurface_h
#define kvxD3DSurface_h

#include "kvxD3DTypes.h"
#include "kvxD3DUnknown.h"

#include <vector>

namespace kvx
{
namespace platform
{
namespace d3d
{
class Texture;

class Surface : public Unknown
{
public:
  std::uint32_t AddRef() override;
  std::uint32_t Release() override;

  HRESULT GetDesc(D3DSURFACE_DESC *desc) const;
  D3DSURFACE_DESC const &GetDesc() const { return m_Desc; }
  // The whole surface only (the rectangle must be null).
  HRESULT LockRect(D3DLOCKED_RECT *locked, void const *rect, std::uint32_t flags);
  HRESULT UnlockRect();
  // The texture this surface is a level of, or null.
  Texture *GetContainer() const { return m_Container; }

  int GetPitch() const { return m_Pitch; }
  unsigned char *GetBits() { return m_Bits.empty() ? nullptr : m_Bits.data(); }
  unsigned char const *GetBits() const { return m_Bits.empty() ? nullptr : m_Bits.data(); }
  bool IsLocked() const { return m_Locked; }

  static int BytesPerPixel(D3DFORMAT format) { return format == D3DFMT_A4R4G4B4 ? 2 : 4; }
  // Null (E_OUTOFMEMORY or D3DERR_INVALIDCALL in `result`) when it cannot be made.
  static Surface *Make(D3DSURFACE_DESC const &desc, Texture *container, bool lockable,
                       HRESULT &result);

private:
  friend class Texture;
  Surface() = default;
  ~Surface() override = default;

  D3DSURFACE_DESC m_Desc;
  Texture *m_Container = nullptr;
  int m_Pitch = 0;
  std::vector<unsigned char> m_Bits;
  bool m_Locked = false;
};
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
