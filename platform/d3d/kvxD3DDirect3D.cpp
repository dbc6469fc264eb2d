#include "kvxD3DDirect3D.h"

#include <algorithm>
#include <new>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
bool IsColourFormat(D3DFORMAT format)
{
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}
} // namespace

Direct3D *Direct3DCreate9(std::uint32_t sdkVersion)
{
  if (sdkVersion != D3D_SDK_VERSION)
  {
    return nullptr;
  }
  return new (std::nothrow) Direct3D;
}

HRESULT Direct3D::GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE *mode) const
{
  if (adapter != 0 || !mode)
  {
    return D3DERR_INVALIDCALL;
  }
  // The size of the desktop is the monitor layout's business, not the
  // adapter's: only the format is given.
  *mode = D3DDISPLAYMODE();
  mode->Format = D3DFMT_X8R8G8B8;
  return D3D_OK;
}

HRESULT Direct3D::CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                                  D3DFORMAT backBufferFormat, int /*windowed*/) const
{
  bool const known = adapter == 0 && (type == D3DDEVTYPE_HAL || type == D3DDEVTYPE_REF);
  if (!known || !IsColourFormat(displayFormat) ||
      (backBufferFormat != D3DFMT_UNKNOWN && !IsColourFormat(backBufferFormat)))
  {
    return D3DERR_NOTAVAILABLE;
  }
  return D3D_OK;
}

HRESULT Direct3D::CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, Window *focusWindow,
                               std::uint32_t /*behaviour*/, D3DPRESENT_PARAMETERS *parameters,
                               Device **device)
{
  if (!device)
  {
    return D3DERR_INVALIDCALL;
  }
  *device = nullptr;
  if (adapter != 0 || !parameters || (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF))
  {
    return D3DERR_INVALIDCALL;
  }
  Window *window = parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
  return Device::CreateHeadless(std::max(parameters->BackBufferWidth, 1u),
                                std::max(parameters->BackBufferHeight, 1u), window, device);
}
} // namespace d3d
} // namespace platform
} // namespace kvx
