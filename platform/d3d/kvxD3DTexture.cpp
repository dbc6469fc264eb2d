#include "kvxD3DTexture.h"

#include "kvxD3DDevice.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <new>
#include <vector>

namespace kvx
{
namespace platform
{
namespace d3d
{
HRESULT Texture::Make(Device *device, D3DSURFACE_DESC const &desc, Texture **texture)
{
  if (!device || !texture)
  {
    return D3DERR_INVALIDCALL;
  }
  *texture = nullptr;
  if (desc.Width > device->GetMaxTextureWidth() || desc.Height > device->GetMaxTextureWidth())
  {
    return D3DERR_INVALIDCALL;
  }
  Texture *made = new (std::nothrow) Texture;
  if (!made)
  {
    return E_OUTOFMEMORY;
  }
  HRESULT result = D3D_OK;
  // Only a managed texture keeps a copy to lock.
  made->m_Level = Surface::Make(desc, made, desc.Pool == D3DPOOL_MANAGED, result);
  if (!made->m_Level)
  {
    delete made;
    return result;
  }
  if (!device->MakeCurrent())
  {
    delete made;
    return D3DERR_NOTAVAILABLE;
  }
  made->m_Device = device;
  device->AddRef();
  while (glGetError() != GL_NO_ERROR)
  {
  }
  glGenTextures(1, &made->m_Name);
  glBindTexture(GL_TEXTURE_2D, made->m_Name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // Defined content (black, transparent) where Direct3D leaves it open.
  std::vector<unsigned char> zero;
  try
  {
    zero.assign(static_cast<std::size_t>(desc.Width) * desc.Height * 4, 0);
  }
  catch (std::bad_alloc const &)
  {
    made->Release();
    return E_OUTOFMEMORY;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(desc.Width),
               static_cast<GLsizei>(desc.Height), 0, GL_BGRA, GL_UNSIGNED_BYTE, zero.data());
  if (glGetError() != GL_NO_ERROR)
  {
    made->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *texture = made;
  return D3D_OK;
}

Texture::~Texture()
{
  if (m_Name != 0 && m_Device && m_Device->MakeCurrent())
  {
    glDeleteTextures(1, &m_Name);
  }
  delete m_Level;
  if (m_Device)
  {
    m_Device->Release();
  }
}

HRESULT Texture::GetSurfaceLevel(std::uint32_t level, Surface **surface)
{
  if (level != 0 || !surface)
  {
    return D3DERR_INVALIDCALL;
  }
  this->AddRef();
  *surface = m_Level;
  return D3D_OK;
}

HRESULT Texture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC *desc) const
{
  if (level != 0)
  {
    return D3DERR_INVALIDCALL;
  }
  return m_Level->GetDesc(desc);
}

HRESULT Texture::LockRect(std::uint32_t level, D3DLOCKED_RECT *locked, void const *rect,
                          std::uint32_t flags)
{
  if (level != 0)
  {
    return D3DERR_INVALIDCALL;
  }
  return m_Level->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(std::uint32_t level)
{
  if (level != 0)
  {
    return D3DERR_INVALIDCALL;
  }
  return m_Level->UnlockRect();
}

HRESULT Texture::Upload(unsigned char const *bits, int pitch, std::uint32_t width,
                        std::uint32_t height)
{
  D3DSURFACE_DESC const &desc = m_Level->GetDesc();
  if (!bits || width > desc.Width || height > desc.Height || !m_Device || !m_Device->MakeCurrent())
  {
    return D3DERR_INVALIDCALL;
  }
  int const bytes = Surface::BytesPerPixel(desc.Format);
  glBindTexture(GL_TEXTURE_2D, m_Name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / bytes);
  // A4R4G4B4 is blue in the low nibble up to alpha in the high one.
  GLenum const type =
      desc.Format == D3DFMT_A4R4G4B4 ? GL_UNSIGNED_SHORT_4_4_4_4_REV : GL_UNSIGNED_BYTE;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height),
                  GL_BGRA, type, bits);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (desc.Format == D3DFMT_X8R8G8B8)
  {
    // No alpha in the format: the texture reads as opaque.
    GLint const swizzle[] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
  }
  return glGetError() == GL_NO_ERROR ? D3D_OK : E_FAIL;
}
} // namespace d3d
} // namespace platform
} // namespace kvx
