#include "kvxD3DDevice.h"
#include "kvxD3DX.h"
#include "kvxMemoryWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
struct Vertex
{
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

// The state the calibration display sets: pixels in, pixels out.
void PixelTransforms(Device *device, float w, float h)
{
  D3DMATRIX m;
  device->SetTransform(D3DTS_WORLD, D3DXMatrixIdentity(&m));
  device->SetTransform(D3DTS_VIEW,
                       D3DXMatrixLookAtLH(&m, {w / 2, h / 2, 5}, {w / 2, h / 2, 0}, {0, -1, 0}));
  device->SetTransform(D3DTS_PROJECTION, D3DXMatrixOrthoLH(&m, w, h, 9, -9));
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

TEST(D3DMatrices, LookAtAndOrthographicAreDirect3DsLeftHandedRowVectorForms)
{
  D3DMATRIX v;
  D3DXMatrixLookAtLH(&v, {50, 20, 5}, {50, 20, 0}, {0, -1, 0});
  // Row vector (x, y, z, 1) times the matrix: x - 50, 20 - y, 5 - z.
  EXPECT_FLOAT_EQ(v.m[0][0], 1);
  EXPECT_FLOAT_EQ(v.m[1][1], -1);
  EXPECT_FLOAT_EQ(v.m[2][2], -1);
  EXPECT_FLOAT_EQ(v.m[3][0], -50);
  EXPECT_FLOAT_EQ(v.m[3][1], 20);
  EXPECT_FLOAT_EQ(v.m[3][2], 5);
  D3DMATRIX p;
  D3DXMatrixOrthoLH(&p, 100, 40, 9, -9);
  EXPECT_FLOAT_EQ(p.m[0][0], 0.02f);
  EXPECT_FLOAT_EQ(p.m[1][1], 0.05f);
  EXPECT_FLOAT_EQ(p.m[2][2], 1.0f / -18.0f);
  EXPECT_FLOAT_EQ(p.m[3][2], 9.0f / 18.0f);
  EXPECT_FLOAT_EQ(p.m[3][3], 1);
}

TEST(D3DMesh, IndexWidthAndSizeLimits)
{
  Device *device = nullptr;
  ASSERT_EQ(Device::CreateHeadless(4, 4, nullptr, &device), D3D_OK);
  Mesh *mesh = nullptr;
  EXPECT_EQ(D3DXCreateMeshFVF(1, 65536, D3DXMESH_MANAGED, 0x142, device, &mesh),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_MANAGED, 0x142, nullptr, &mesh), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DXCreateMeshFVF(0, 3, D3DXMESH_MANAGED, 0x142, device, &mesh), D3DERR_INVALIDCALL);
  ASSERT_EQ(D3DXCreateMeshFVF(1, 65536, D3DXMESH_MANAGED | D3DXMESH_32BIT, 0x142, device, &mesh),
            D3D_OK);
  D3DINDEXBUFFER_DESC desc;
  mesh->GetIndexBufferDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_INDEX32);
  EXPECT_EQ(mesh->GetNumBytesPerVertex(), 24u);
  // An index past the vertices is refused, not drawn.
  void *indices = nullptr;
  mesh->LockIndexBuffer(0, &indices);
  static_cast<std::uint32_t *>(indices)[2] = 65536;
  mesh->UnlockIndexBuffer();
  EXPECT_EQ(mesh->DrawSubset(0), D3DERR_INVALIDCALL);
  mesh->Release();
  device->Release();
}

TEST(D3DDevice, AnIdentityQuadShowsAPushedPicturePixelForPixel)
{
  unsigned const w = 37, h = 23;
  MemoryWindow window(Rect{5, 7, 5 + int(w), 7 + int(h)});
  Device *device = nullptr;
  ASSERT_EQ(Device::CreateHeadless(w, h, &window, &device), D3D_OK);
  PixelTransforms(device, float(w), float(h));
  Texture *texture = nullptr;
  ASSERT_EQ(device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                  &texture),
            D3D_OK);
  Surface *draw = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(w, h, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &draw),
            D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(draw->LockRect(&locked, nullptr, 0), D3D_OK);
  for (unsigned y = 0; y < h; ++y)
  {
    unsigned char *row = static_cast<unsigned char *>(locked.pBits) + y * locked.Pitch;
    for (unsigned x = 0; x < w; ++x)
    {
      row[4 * x] = static_cast<unsigned char>(7 * x + y);
      row[4 * x + 1] = static_cast<unsigned char>(11 * y);
      row[4 * x + 2] = static_cast<unsigned char>(x ^ y);
      row[4 * x + 3] = 255;
    }
  }
  draw->UnlockRect();
  Surface *level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  D3DLOCKED_RECT none;
  EXPECT_EQ(level->LockRect(&none, nullptr, 0), D3DERR_INVALIDCALL); // a render target
  ASSERT_EQ(device->UpdateSurface(draw, nullptr, level, nullptr), D3D_OK);
  level->Release();

  Mesh *mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, 0x142, device, &mesh), D3D_OK);
  Vertex const quad[4] = {{-0.5f, -0.5f, 0, 0xFFFFFFFF, 0, 0},
                          {w - 0.5f, -0.5f, 0, 0xFFFFFFFF, 1, 0},
                          {-0.5f, h - 0.5f, 0, 0xFFFFFFFF, 0, 1},
                          {w - 0.5f, h - 0.5f, 0, 0xFFFFFFFF, 1, 1}};
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, quad, sizeof quad);
  mesh->UnlockVertexBuffer();
  std::uint16_t const triangles[6] = {0, 3, 1, 3, 0, 2};
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, triangles, sizeof triangles);
  mesh->UnlockIndexBuffer();

  device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1);
  device->SetTexture(0, texture);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  ASSERT_EQ(mesh->DrawSubset(0), D3D_OK);
  device->EndScene();
  ASSERT_EQ(device->Present(), D3D_OK);

  Surface *screen = nullptr;
  ASSERT_EQ(device->CreateOffscreenPlainSurface(60, 40, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &screen),
            D3D_OK);
  ASSERT_EQ(device->GetFrontBufferData(0, screen), D3D_OK);
  unsigned char const *front = screen->GetBits();
  int mismatches = 0;
  for (unsigned y = 0; y < h; ++y)
  {
    for (unsigned x = 0; x < w; ++x)
    {
      unsigned char const *p = front + (y + 7) * screen->GetPitch() + 4 * (x + 5);
      unsigned char const *q = draw->GetBits() + y * draw->GetPitch() + 4 * x;
      mismatches += std::memcmp(p, q, 4) != 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(front[0], 0); // outside the window: black
  EXPECT_EQ(front[3], 255);

  screen->Release();
  mesh->Release();
  draw->Release();
  device->SetTexture(0, nullptr);
  texture->Release();
  device->Release();
}

TEST(D3DDevice, VertexAlphaWeightsLayersAddedWithSourceAlphaAndOne)
{
  Device *device = nullptr;
  ASSERT_EQ(Device::CreateHeadless(8, 8, nullptr, &device), D3D_OK);
  PixelTransforms(device, 8, 8);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  Mesh *mesh = nullptr;
  ASSERT_EQ(D3DXCreateMeshFVF(2, 4, D3DXMESH_MANAGED, 0x142, device, &mesh), D3D_OK);
  // Half-weighted white, drawn twice: full white.
  Vertex const quad[4] = {{-0.5f, -0.5f, 0, 0x80FFFFFF, 0, 0},
                          {7.5f, -0.5f, 0, 0x80FFFFFF, 1, 0},
                          {-0.5f, 7.5f, 0, 0x80FFFFFF, 0, 1},
                          {7.5f, 7.5f, 0, 0x80FFFFFF, 1, 1}};
  void *data = nullptr;
  mesh->LockVertexBuffer(0, &data);
  std::memcpy(data, quad, sizeof quad);
  std::uint16_t const triangles[6] = {0, 3, 1, 3, 0, 2};
  mesh->LockIndexBuffer(0, &data);
  std::memcpy(data, triangles, sizeof triangles);
  device->Clear(D3DCLEAR_TARGET, 0xFF000000, 1);
  mesh->DrawSubset(0);
  device->Present();
  Surface *screen = nullptr;
  device->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &screen);
  device->GetFrontBufferData(0, screen);
  EXPECT_NEAR(screen->GetBits()[4 * 9 + 2], 128, 1);
  mesh->DrawSubset(0);
  device->Present();
  device->GetFrontBufferData(0, screen);
  EXPECT_GE(screen->GetBits()[4 * 9 + 2], 254);
  screen->Release();
  mesh->Release();
  device->Release();
}
} // namespace
} // namespace d3d
} // namespace platform
} // namespace kvx
