// The values of the Direct3D 9 stand-in: result codes, formats, pools,
// render, sampler and texture-stage states, vertex formats and the small
// records (matrices, viewports, locked rectangles, lights) its calls take.
// Numbers are those the calling code was written against, so that logged
// codes read the same; matrices are row-major and multiply row vectors.
//
//   kvx::platform::d3d::HRESULT hr = device->SetRenderState(D3DRS_LIGHTING, 0);
//   if (kvx::platform::d3d::Failed(hr)) { ... }
#ifndef kvxD3DTypes_h
#define kvxD3DTypes_h

#include <cstdint>

namespace kvx
{
namespace platform
{
namespace d3d
{
using HRESULT = std::int32_t;
using D3DCOLOR = std::uint32_t;

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
inline bool Failed(HRESULT hr)
{
  return hr < 0;
}
inline bool Succeeded(HRESULT hr)
{
  return hr >= 0;
}

constexpr std::uint32_t D3D_SDK_VERSION = 32;

enum D3DFORMAT : std::uint32_t
{
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102
};

enum D3DPOOL : std::uint32_t
{
  D3DPOOL_DEFAULT = 0,
  D3DPOOL_MANAGED = 1,
  D3DPOOL_SYSTEMMEM = 2,
  D3DPOOL_SCRATCH = 3
};

constexpr std::uint32_t D3DUSAGE_RENDERTARGET = 0x1;
constexpr std::uint32_t D3DUSAGE_WRITEONLY = 0x8;
constexpr std::uint32_t D3DUSAGE_DYNAMIC = 0x200;

constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
constexpr std::uint32_t D3DLOCK_DISCARD = 0x2000;

enum D3DTEXTUREFILTERTYPE : std::uint32_t
{
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
  D3DTEXF_ANISOTROPIC = 3
};

enum D3DRENDERSTATETYPE : std::uint32_t
{
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_STENCILENABLE = 52,
  D3DRS_CLIPPING = 136,
  D3DRS_LIGHTING = 137,
  D3DRS_VERTEXBLEND = 151,
  D3DRS_COLORWRITEENABLE = 168,
  D3DRS_BLENDOP = 171,
  D3DRS_COUNT = 210
};

enum D3DBLEND : std::uint32_t
{
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10
};

enum D3DBLENDOP : std::uint32_t
{
  D3DBLENDOP_ADD = 1,
  D3DBLENDOP_SUBTRACT = 2,
  D3DBLENDOP_REVSUBTRACT = 3,
  D3DBLENDOP_MIN = 4,
  D3DBLENDOP_MAX = 5
};

enum D3DCMPFUNC : std::uint32_t
{
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8
};

enum D3DCULL : std::uint32_t
{
  D3DCULL_NONE = 1,
  D3DCULL_CW = 2,
  D3DCULL_CCW = 3
};

enum D3DFILLMODE : std::uint32_t
{
  D3DFILL_POINT = 1,
  D3DFILL_WIREFRAME = 2,
  D3DFILL_SOLID = 3
};

enum D3DSAMPLERSTATETYPE : std::uint32_t
{
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
  D3DSAMP_MIPFILTER = 7,
  D3DSAMP_MAXANISOTROPY = 10,
  D3DSAMP_COUNT = 14
};

enum D3DTEXTUREADDRESS : std::uint32_t
{
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_MIRROR = 2,
  D3DTADDRESS_CLAMP = 3
};

enum D3DTEXTURESTAGESTATETYPE : std::uint32_t
{
  D3DTSS_COLOROP = 1,
  D3DTSS_COLORARG1 = 2,
  D3DTSS_COLORARG2 = 3,
  D3DTSS_ALPHAOP = 4,
  D3DTSS_ALPHAARG1 = 5,
  D3DTSS_ALPHAARG2 = 6,
  D3DTSS_COUNT = 33
};

enum D3DTEXTUREOP : std::uint32_t
{
  D3DTOP_DISABLE = 1,
  D3DTOP_SELECTARG1 = 2,
  D3DTOP_SELECTARG2 = 3,
  D3DTOP_MODULATE = 4
};

constexpr std::uint32_t D3DTA_DIFFUSE = 0;
constexpr std::uint32_t D3DTA_CURRENT = 1;
constexpr std::uint32_t D3DTA_TEXTURE = 2;

enum D3DTRANSFORMSTATETYPE : std::uint32_t
{
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_WORLD = 256
};

constexpr std::uint32_t D3DFVF_XYZ = 0x002;
constexpr std::uint32_t D3DFVF_XYZRHW = 0x004;
constexpr std::uint32_t D3DFVF_DIFFUSE = 0x040;
constexpr std::uint32_t D3DFVF_TEX1 = 0x100;

constexpr std::uint32_t D3DCLEAR_TARGET = 0x1;
constexpr std::uint32_t D3DCLEAR_ZBUFFER = 0x2;

enum D3DLIGHTTYPE : std::uint32_t
{
  D3DLIGHT_POINT = 1,
  D3DLIGHT_SPOT = 2,
  D3DLIGHT_DIRECTIONAL = 3
};

// Row-major: m[row][column]; a point is a row vector multiplied on the left.
struct D3DMATRIX
{
  float m[4][4];
};

struct D3DVECTOR
{
  float x, y, z;
};

struct D3DCOLORVALUE
{
  float r, g, b, a;
};

struct D3DLIGHT9
{
  D3DLIGHTTYPE Type = D3DLIGHT_DIRECTIONAL;
  D3DCOLORVALUE Diffuse{0, 0, 0, 0};
  D3DCOLORVALUE Specular{0, 0, 0, 0};
  D3DCOLORVALUE Ambient{0, 0, 0, 0};
  D3DVECTOR Position{0, 0, 0};
  D3DVECTOR Direction{0, 0, 0};
  float Range = 0;
};

struct D3DVIEWPORT9
{
  std::uint32_t X = 0, Y = 0, Width = 0, Height = 0;
  float MinZ = 0, MaxZ = 1;
};

struct D3DLOCKED_RECT
{
  int Pitch = 0;
  void *pBits = nullptr;
};

struct D3DSURFACE_DESC
{
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  std::uint32_t Usage = 0;
  std::uint32_t Width = 0, Height = 0;
};

struct D3DINDEXBUFFER_DESC
{
  D3DFORMAT Format = D3DFMT_INDEX16;
  std::uint32_t Size = 0;
};

struct D3DDISPLAYMODE
{
  std::uint32_t Width = 0, Height = 0, RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_X8R8G8B8;
};
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
