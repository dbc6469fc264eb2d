// kvx::platform::d3d::Direct3D stands in for the Direct3D 9 object that a
// program makes to find an adapter and create a device on it: one adapter
// (0, the "HAL" device type), whose display mode has the format X8R8G8B8,
// and devices made on it with Device::CreateHeadless at the back-buffer
// size of the presentation parameters (on the desktop when it is asked for
// and the presentation has a window, see Device).
//
//   Direct3D *d3d = Direct3DCreate9(D3D_SDK_VERSION);
//   D3DPRESENT_PARAMETERS pp; pp.BackBufferWidth = pp.BackBufferHeight = 3;
//   Device *device = nullptr;
//   d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
//   &device);
#ifndef kvxD3DDirect3D_h
#define kvxD3DDirect3D_h

#include "kvxD3DDevice.h"

namespace kvx
{
namespace platform
{
namespace d3d
{
enum D3DDEVTYPE : std::uint32_t
{
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
  D3DDEVTYPE_SW = 3
};

enum D3DSWAPEFFECT : std::uint32_t
{
  D3DSWAPEFFECT_DISCARD = 1,
  D3DSWAPEFFECT_FLIP = 2,
  D3DSWAPEFFECT_COPY = 3
};

constexpr std::uint32_t D3DMULTISAMPLE_NONE = 0;
constexpr std::uint32_t D3DCREATE_MULTITHREADED = 0x4;
constexpr std::uint32_t D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr std::uint32_t D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

struct D3DPRESENT_PARAMETERS
{
  std::uint32_t BackBufferWidth = 0;
  std::uint32_t BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  std::uint32_t BackBufferCount = 0;
  std::uint32_t MultiSampleType = D3DMULTISAMPLE_NONE;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  Window *hDeviceWindow = nullptr;
  int Windowed = 1;
};

class Direct3D : public Unknown
{
public:
  // D3D_OK, or D3DERR_INVALIDCALL for another adapter or no mode record.
  HRESULT GetAdapterDisplayMode(std::uint32_t adapter, D3DDISPLAYMODE *mode) const;
  // D3D_OK for adapter 0 with the HAL or reference type and 32-bit colour
  // formats; D3DERR_NOTAVAILABLE for any other combination.
  HRESULT CheckDeviceType(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                          D3DFORMAT backBufferFormat, int windowed) const;
  // A device of the back buffer's size (at least 1 x 1) showing into the
  // presentation's device window (else the focus window).
  HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, Window *focusWindow,
                       std::uint32_t behaviour, D3DPRESENT_PARAMETERS *parameters, Device **device);

private:
  friend Direct3D *Direct3DCreate9(std::uint32_t sdkVersion);
  Direct3D() = default;
  ~Direct3D() override = default;
};

// A new Direct3D object (count 1), or null for another SDK version.
Direct3D *Direct3DCreate9(std::uint32_t sdkVersion);
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
