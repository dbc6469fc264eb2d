#include "kvxD3DSurface.h"

#include "kvxD3DTexture.h"

#include <new>

namespace kvx
{
namespace platform
{
namespace d3d
{
std::uint32_t Surface::AddRef()
{
  // A level lives as long as its texture: it counts on the texture's behalf.
  return m_Container ? m_Container->AddRef() : Unknown::AddRef();
}

std::uint32_t Surface::Release()
{
  return m_Container ? m_Container->Release() : Unknown::Release();
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC *desc) const
{
  if (!desc)
  {
    return D3DERR_INVALIDCALL;
  }
  *desc = m_Desc;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT *locked, void const *rect, std::uint32_t)
{
  if (!locked || rect || m_Locked || m_Bits.empty())
  {
    return D3DERR_INVALIDCALL;
  }
  locked->Pitch = m_Pitch;
  locked->pBits = m_Bits.data();
  m_Locked = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect()
{
  if (!m_Locked)
  {
    return D3DERR_INVALIDCALL;
  }
  m_Locked = false;
  if (m_Container)
  {
    return m_Container->Upload(m_Bits.data(), m_Pitch, m_Desc.Width, m_Desc.Height);
  }
  return D3D_OK;
}

Surface *Surface::Make(D3DSURFACE_DESC const &desc, Texture *container, bool lockable,
                       HRESULT &result)
{
  // Sides beyond 16384 are refused as a device would; they also keep the
  // byte count far inside the address space.
  if (desc.Width < 1 || desc.Height < 1 || desc.Width > 16384 || desc.Height > 16384 ||
      (desc.Format != D3DFMT_A8R8G8B8 && desc.Format != D3DFMT_X8R8G8B8 &&
       desc.Format != D3DFMT_A4R4G4B4))
  {
    result = D3DERR_INVALIDCALL;
    return nullptr;
  }
  Surface *surface = new (std::nothrow) Surface;
  if (!surface)
  {
    result = E_OUTOFMEMORY;
    return nullptr;
  }
  surface->m_Desc = desc;
  surface->m_Container = container;
  surface->m_Pitch = static_cast<int>(desc.Width) * BytesPerPixel(desc.Format);
  if (lockable)
  {
    try
    {
      surface->m_Bits.assign(static_cast<std::size_t>(surface->m_Pitch) * desc.Height, 0);
    }
    catch (std::bad_alloc const &)
    {
      delete surface;
      result = E_OUTOFMEMORY;
      return nullptr;
    }
  }
  result = D3D_OK;
  return surface;
}
} // namespace d3d
} // namespace platform
} // namespace kvx
