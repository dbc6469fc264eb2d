#include "kvxD3DDirect3D.h"
#include "kvxMemoryWindow.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
TEST(D3DDirect3D, OneAdapterMakesDevicesOfTheBackBuffersSize)
{
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION - 1), nullptr);
  Direct3D *d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, mode.Format, mode.Format, 1), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, mode.Format, mode.Format, 1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_SW, mode.Format, mode.Format, 1),
            D3DERR_NOTAVAILABLE);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_A4R4G4B4, mode.Format, 1),
            D3DERR_NOTAVAILABLE);

  MemoryWindow window{Rect{0, 0, 8, 8}};
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 3;
  parameters.BackBufferHeight = 3;
  parameters.BackBufferFormat = mode.Format;
  parameters.hDeviceWindow = &window;
  Device *device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                              &parameters, &device),
            D3D_OK);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->GetBackBufferWidth(), 3u);
  EXPECT_EQ(device->GetWindow(), &window);
  device->Release();
  EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, nullptr, &device),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device, nullptr);
  d3d->Release();
}
} // namespace
} // namespace d3d
} // namespace platform
} // namespace kvx
