#include "kvxDirectXDisplay.h"

#include "kvxClassInitializer.h"
#include "kvxData2D.h"
#include "kvxErrorCode.h"
#include "kvxImageWriter.h"
#include "kvxMonitors.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsBitmapWriter.h"
#include "kvxWindowsReadImageFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace kvx
{
namespace
{
using Picture = Data2D<unsigned char, 3>;

// The caption of the original's message boxes, kept on their lines.
char const *const Caption = "QXP.exe";

d3d::HRESULT CreateInputTexture(d3d::Device *device, unsigned width, unsigned height,
                                d3d::Texture **texture)
{
  return device->CreateTexture(width, height, 1, d3d::D3DUSAGE_RENDERTARGET, d3d::D3DFMT_A8R8G8B8,
                               d3d::D3DPOOL_DEFAULT, texture);
}

// A picture file as a managed texture of its size (D3DXCreateTextureFromFile).
d3d::HRESULT CreateTextureFromFile(d3d::Device *device, char const *file, d3d::Texture **texture)
{
  auto reader = SmartPointer<WindowsReadImageFile>::Take(WindowsReadImageFile::New());
  if (!reader || !file)
  {
    return d3d::E_FAIL;
  }
  reader->SetFileName(file);
  if (reader->Update() != KVX_SUCCESS || !reader->GetOutput())
  {
    return d3d::E_FAIL;
  }
  ColorImage<unsigned char> *image = reader->GetOutput();
  int const w = image->GetWidth();
  int const h = image->GetHeight();
  if (w < 1 || h < 1)
  {
    return d3d::E_FAIL;
  }
  d3d::HRESULT hr = device->CreateTexture(unsigned(w), unsigned(h), 1, 0, d3d::D3DFMT_A8R8G8B8,
                                          d3d::D3DPOOL_MANAGED, texture);
  if (d3d::Failed(hr))
  {
    return hr;
  }
  d3d::D3DLOCKED_RECT locked;
  hr = (*texture)->LockRect(0, &locked, nullptr, 0);
  if (d3d::Failed(hr))
  {
    d3d::SafeRelease(*texture);
    return hr;
  }
  WindowsBitmapWriter::CopyRGBArrayToRGBAArray(locked.pBits, locked.Pitch, image->GetDataPointer(),
                                               0, 0, unsigned(w), unsigned(h));
  return (*texture)->UnlockRect(0);
}
} // namespace

std::atomic<bool> DirectXDisplay::m_UsingDirectXDisplay{false};

DirectXDisplay::DirectXDisplay()
{
  m_UsingDirectXDisplay = true;
  m_ShowInitialLineImage = 1;
  m_Mesh = DirectXMesh::New();
  m_Font = new (std::nothrow) DirectXFont("Arial", 12, DirectXFont::Bold);
}

DirectXDisplay::~DirectXDisplay()
{
  this->DirectXDisplay::Uninitialize();
  if (m_Mesh)
  {
    m_Mesh->UnRegister();
    m_Mesh = nullptr;
  }
  delete m_Font;
}

void DirectXDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "InputTextureWidth: " << m_InputTextureWidth << "\n";
  os << indent << "InputTextureHeight: " << m_InputTextureHeight << "\n";
  os << indent << "OTHER STUFF -- DO NOT KNOW WHAT TO DO\n";
}

void DirectXDisplay::Uninitialize()
{
  if (m_Mesh)
  {
    m_Mesh->Unitialize();
  }
  this->Display::Reset();
  // The device holds the texture it draws with, and the texture its
  // device: the stage is cleared so that neither keeps the other alive.
  if (m_Device)
  {
    m_Device->SetTexture(0, nullptr);
  }
  d3d::SafeRelease(m_Texture);
  d3d::SafeRelease(m_DrawSurface);
  d3d::SafeRelease(m_Device);
  delete[] m_Message;
  m_Message = nullptr;
}

d3d::HRESULT DirectXDisplay::Initialize(d3d::Device *device, WindowHandle const &window,
                                        d3d::D3DTEXTUREFILTERTYPE filter)
{
  this->Uninitialize();
  m_WindowHandle = window;
  if (m_Mesh)
  {
    m_Mesh->SetDevice(device);
  }
  if (m_Font && device)
  {
    m_Font->InitDeviceObjects(device);
    m_Font->RestoreDeviceObjects();
  }
  m_Device = device;
  if (m_Device)
  {
    m_Device->AddRef();
  }
  m_TextureFilter = filter;
  return this->Initialize();
}

d3d::HRESULT DirectXDisplay::CreateTextureAndSurface(unsigned width, unsigned height, bool log)
{
  d3d::SafeRelease(m_Texture);
  d3d::SafeRelease(m_DrawSurface);
  if (!m_Device || d3d::Failed(CreateInputTexture(m_Device, width, height, &m_Texture)))
  {
    kvxErrorMacro(<< Caption << ": Could Not Create Texture");
    return d3d::E_FAIL;
  }
  d3d::HRESULT const hr = m_Device->CreateOffscreenPlainSurface(
      width, height, d3d::D3DFMT_A8R8G8B8, d3d::D3DPOOL_SYSTEMMEM, &m_DrawSurface);
  if (d3d::Failed(hr))
  {
    if (log)
    {
      kvxErrorMacro(<< "Could Not Create Off Screen Surface in System Memory");
    }
    kvxErrorMacro(<< Caption << ": Could Not Create Off Screen Surface in System Memory");
    return d3d::E_FAIL;
  }
  return hr;
}

void DirectXDisplay::SetUpLayoutAndDevice()
{
  this->WindowsDisplay::SetMonitorCoordinates();
  unsigned int width = m_Width;
  unsigned int height = m_Height;
  SetDirect3DDeviceParameters(m_Device, width, height, m_InputTextureWidth, m_InputTextureHeight,
                              m_TextureFilter);
  m_Width = width;
  m_Height = height;
}

d3d::HRESULT DirectXDisplay::Initialize()
{
  this->SetUpLayoutAndDevice();
  d3d::HRESULT const hr = this->CreateTextureAndSurface(unsigned(m_InputTextureWidth),
                                                        unsigned(m_InputTextureHeight), true);
  if (d3d::Failed(hr))
  {
    return hr;
  }
  m_Mesh->SetDefaultMesh(0, 0, int(m_Width), int(m_Height));
  m_TextureLoaded = 0;
  m_MessageX = 0;
  m_MessageY = 0;
  m_Message = nullptr;
  return hr;
}

d3d::HRESULT DirectXDisplay::SetDirect3DDeviceParameters(d3d::Device *&device, unsigned int &width,
                                                         unsigned int &height, int &textureWidth,
                                                         int &textureHeight,
                                                         d3d::D3DTEXTUREFILTERTYPE filter)
{
  if (!device)
  {
    kvxErrorMacro(<< "No Direct3D device to set up");
    return d3d::D3DERR_INVALIDCALL;
  }
  device->SetRenderState(d3d::D3DRS_CULLMODE, d3d::D3DCULL_NONE);
  device->SetRenderState(d3d::D3DRS_LIGHTING, 0);
  // Layers add up, each weighted by its vertex alpha.
  device->SetRenderState(d3d::D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(d3d::D3DRS_SRCBLEND, d3d::D3DBLEND_SRCALPHA);
  device->SetRenderState(d3d::D3DRS_DESTBLEND, d3d::D3DBLEND_ONE);
  device->SetRenderState(d3d::D3DRS_BLENDOP, d3d::D3DBLENDOP_ADD);
  device->SetRenderState(d3d::D3DRS_ALPHAFUNC, d3d::D3DCMP_GREATER);
  device->SetSamplerState(0, d3d::D3DSAMP_ADDRESSU, d3d::D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, d3d::D3DSAMP_ADDRESSV, d3d::D3DTADDRESS_CLAMP);
  device->SetSamplerState(0, d3d::D3DSAMP_MAGFILTER, filter);
  device->SetSamplerState(0, d3d::D3DSAMP_MINFILTER, filter);
  device->SetSamplerState(0, d3d::D3DSAMP_MIPFILTER, filter);
  int anisotropy = 0;
  ClassInitializer::Get("Anisotropy", anisotropy, 0, 0, 10);
  kvxMessageMacro(<< "Anisotropy " << anisotropy << " 10");
  if (anisotropy > 0)
  {
    device->SetSamplerState(0, d3d::D3DSAMP_MAGFILTER, d3d::D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, d3d::D3DSAMP_MINFILTER, d3d::D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, d3d::D3DSAMP_MIPFILTER, d3d::D3DTEXF_ANISOTROPIC);
    device->SetSamplerState(0, d3d::D3DSAMP_MAXANISOTROPY, std::uint32_t(anisotropy));
  }
  device->SetTextureStageState(0, d3d::D3DTSS_ALPHAOP, d3d::D3DTOP_MODULATE);
  device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG1, d3d::D3DTA_TEXTURE);
  device->SetTextureStageState(0, d3d::D3DTSS_ALPHAARG2, d3d::D3DTA_DIFFUSE);
  device->SetTextureStageState(0, d3d::D3DTSS_COLORARG1, d3d::D3DTA_TEXTURE);

  d3d::D3DVIEWPORT9 viewport;
  device->GetViewport(&viewport);
  width = viewport.Width;
  height = viewport.Height;
  textureWidth = int(viewport.Width);
  textureHeight = int(viewport.Height);

  // Mesh vertices in pixels (x right, y down, z 0) land on the same pixels
  // of the viewport.
  float const w = float(width);
  float const h = float(height);
  d3d::D3DMATRIX m;
  device->SetTransform(d3d::D3DTS_WORLD, d3d::D3DXMatrixIdentity(&m));
  device->SetTransform(d3d::D3DTS_VIEW, d3d::D3DXMatrixLookAtLH(&m, {w / 2, h / 2, 5},
                                                                {w / 2, h / 2, 0}, {0, -1, 0}));
  device->SetTransform(d3d::D3DTS_PROJECTION, d3d::D3DXMatrixOrthoLH(&m, w, h, 9, -9));

  d3d::D3DLIGHT9 light;
  light.Type = d3d::D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  d3d::D3DXVec3Normalize(&light.Direction, {-1, -1, 2});
  light.Position = {-1, -1, 2};
  light.Range = 1000;
  device->SetLight(0, &light);
  device->LightEnable(0, 1);
  return 0;
}

d3d::HRESULT DirectXDisplay::Render()
{
  if (!m_Device)
  {
    return d3d::D3DERR_INVALIDCALL;
  }
  d3d::HRESULT const hr = m_Device->SetTexture(0, m_Texture);
  if (m_Mesh)
  {
    m_Mesh->RenderTexture();
  }
  if (m_Message && m_Font)
  {
    m_Font->DrawText(float(m_MessageX), float(m_MessageY), 0xFF64FF64, m_Message, 0);
  }
  return hr;
}

d3d::HRESULT DirectXDisplay::SetInputTextureMapSize(unsigned long width, unsigned long height)
{
  d3d::SafeRelease(m_Texture);
  if (!m_Device || width > 0xFFFFFFFFul || height > 0xFFFFFFFFul ||
      d3d::Failed(CreateInputTexture(m_Device, unsigned(width), unsigned(height), &m_Texture)))
  {
    kvxErrorMacro(<< "Could not Create Texture");
    kvxErrorMacro(<< Caption << ": Could Not Create Texture");
    return d3d::E_FAIL;
  }
  m_InputTextureWidth = int(width);
  m_InputTextureHeight = int(height);
  return 0;
}

int DirectXDisplay::LoadTexture(char const *const file)
{
  d3d::SafeRelease(m_Texture);
  if (!m_Device || d3d::Failed(CreateTextureFromFile(m_Device, file, &m_Texture)))
  {
    kvxErrorMacro(<< "Could not make a texture of " << (file ? file : "(null)"));
    return 1;
  }
  m_TextureLoaded = 1;
  return 0;
}

int DirectXDisplay::UpdateTexture(char const *logText, char const *boxText, bool log, int levelCode)
{
  d3d::Surface *level = nullptr;
  if (!m_Texture || d3d::Failed(m_Texture->GetSurfaceLevel(0, &level)))
  {
    if (log)
    {
      kvxErrorMacro(<< (levelCode == 1 ? "Could Not Create Surface" : "Could not Create Surface"));
    }
    kvxErrorMacro(<< Caption << ": Could Not Create Surface");
    return levelCode;
  }
  d3d::HRESULT const hr = m_Device->UpdateSurface(m_DrawSurface, nullptr, level, nullptr);
  level->Release();
  if (d3d::Failed(hr))
  {
    if (log)
    {
      kvxErrorMacro(<< logText);
    }
    kvxErrorMacro(<< Caption << ": " << boxText);
    return 1;
  }
  return 0;
}

int DirectXDisplay::ClearSurface(unsigned width, unsigned height, bool log)
{
  d3d::D3DLOCKED_RECT locked;
  if (!m_DrawSurface || d3d::Failed(m_DrawSurface->LockRect(&locked, nullptr, 0)))
  {
    if (log)
    {
      kvxErrorMacro(<< "Could not Lock Surface");
    }
    kvxErrorMacro(<< Caption << ": Could Not Lock Surface");
    return 1;
  }
  // Never past the surface, whatever size the texture was given.
  d3d::D3DSURFACE_DESC const &desc = m_DrawSurface->GetDesc();
  width = std::min(width, desc.Width);
  height = std::min(height, desc.Height);
  int const step = locked.Pitch / 4 * 4;
  for (unsigned y = 0; y < height; ++y)
  {
    unsigned char *row = static_cast<unsigned char *>(locked.pBits) + std::size_t(y) * step;
    for (unsigned x = 0; x < width; ++x)
    {
      row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = 0;
      row[4 * x + 3] = 255;
    }
  }
  m_DrawSurface->UnlockRect();
  return this->UpdateTexture("Could not Update Surface from DrawSurface",
                             "Could Not Update Surface, from DrawSurface", log, d3d::E_FAIL);
}

int DirectXDisplay::Clear()
{
  if (int const err =
          this->ClearSurface(unsigned(m_InputTextureWidth), unsigned(m_InputTextureHeight), true))
  {
    return err;
  }
  if (m_ShowInitialLineImage)
  {
    this->ShowInitialLineImage();
  }
  this->DisplayMessage("", 10, 10);
  return 0;
}

int DirectXDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                              unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  d3d::D3DLOCKED_RECT locked;
  if (!m_DrawSurface || d3d::Failed(m_DrawSurface->LockRect(&locked, nullptr, 0)))
  {
    kvxErrorMacro(<< "Could Not Lock Surface");
    kvxErrorMacro(<< Caption << ": Could Not Lock Surface");
    return 1;
  }
  // A reversed rectangle is refused; one reaching past the surface is cut
  // to it (its rows keep their given length), as the other displays do.
  d3d::D3DSURFACE_DESC const &desc = m_DrawSurface->GetDesc();
  if (x1 < x0 || y1 < y0 || (!pixels && x1 > x0 && y1 > y0))
  {
    m_DrawSurface->UnlockRect();
    kvxErrorMacro(<< "Bad rectangle " << x0 << " " << y0 << " " << x1 << " " << y1);
    return KVX_INVALID_PARAMETERS;
  }
  if (x1 <= desc.Width && y1 <= desc.Height)
  {
    WindowsBitmapWriter::CopyRGBArrayToRGBAArray(locked.pBits, locked.Pitch, pixels, x0, y0, x1,
                                                 y1);
  }
  else
  {
    unsigned char const *source = static_cast<unsigned char const *>(pixels);
    std::size_t const rowBytes = std::size_t(x1 - x0) * 3;
    for (unsigned y = y0; y < std::min(y1, desc.Height); ++y)
    {
      unsigned char *row =
          static_cast<unsigned char *>(locked.pBits) + std::size_t(y) * locked.Pitch;
      for (unsigned x = x0; x < std::min(x1, desc.Width); ++x)
      {
        unsigned char const *s = source + std::size_t(y - y0) * rowBytes + std::size_t(x - x0) * 3;
        std::memcpy(row + 4 * std::size_t(x), s, 3);
        row[4 * std::size_t(x) + 3] = 255;
      }
    }
  }
  m_DrawSurface->UnlockRect();
  return this->UpdateTexture("Could Not Update Surface while Copying",
                             "Could Not Update Surface while Copying", true, 1);
}

int DirectXDisplay::PullBytes(unsigned int const &x0, unsigned int const &y0,
                              unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  if (x1 < x0 || y1 < y0 || (!pixels && x1 > x0 && y1 > y0))
  {
    kvxErrorMacro(<< "Bad rectangle " << x0 << " " << y0 << " " << x1 << " " << y1);
    return KVX_INVALID_PARAMETERS;
  }
  platform::Rect const screen = platform::Monitors::VirtualDesktop();
  d3d::Surface *surface = nullptr;
  if (!m_Device || screen.Width() < 1 || screen.Height() < 1 ||
      d3d::Failed(m_Device->CreateOffscreenPlainSurface(
          unsigned(screen.Width()), unsigned(screen.Height()), d3d::D3DFMT_A8R8G8B8,
          d3d::D3DPOOL_SCRATCH, &surface)))
  {
    kvxErrorMacro(<< "DirectXDisplay: Could Not Create Surface for Front Buffer copy");
    return 1;
  }
  if (d3d::Failed(m_Device->GetFrontBufferData(0, surface)))
  {
    kvxErrorMacro(<< Caption << ": Could Not Get Front Buffer Data");
    surface->Release();
    return 1;
  }
  d3d::D3DLOCKED_RECT locked;
  if (d3d::Failed(surface->LockRect(&locked, nullptr, d3d::D3DLOCK_READONLY)))
  {
    kvxErrorMacro(<< Caption << ": Could Not Lock Surface");
    surface->Release();
    return 1;
  }
  platform::Rect area;
  this->GetDrawAreaVirtualCoordinates(area);
  d3d::D3DSURFACE_DESC const &desc = surface->GetDesc();
  unsigned char *out = static_cast<unsigned char *>(pixels);
  for (unsigned y = y0; y < y1; ++y)
  {
    for (unsigned x = x0; x < x1; ++x, out += 3)
    {
      long const sx = long(area.left) + long(x);
      long const sy = long(area.top) + long(y);
      // Pixels off the desktop read as black rather than past the copy.
      if (sx < 0 || sy < 0 || sx >= long(desc.Width) || sy >= long(desc.Height))
      {
        out[0] = out[1] = out[2] = 0;
        continue;
      }
      std::memcpy(out,
                  static_cast<unsigned char const *>(locked.pBits) + sy * locked.Pitch + 4 * sx, 3);
    }
  }
  if (d3d::Failed(surface->UnlockRect()))
  {
    kvxErrorMacro(<< Caption << ": Could Not Unlock Surface");
    surface->Release();
    return 1;
  }
  surface->Release();
  return 0;
}

int DirectXDisplay::SaveImageToFile(char const *file)
{
  auto picture = MakeNew<Picture>();
  if (!picture)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  picture->SetWidth(int(m_Width));
  picture->SetHeight(int(m_Height));
  if (int const err = picture->Allocate())
  {
    return err;
  }
  picture->Fill(0);
  if (int const err = this->PullBytes(0, 0, m_Width, m_Height, picture->GetDataPointer()))
  {
    return err;
  }
  // A picture that cannot be written is the caller's failure, not a success.
  return ImageWriter::Write(file, picture.Get());
}

int DirectXDisplay::DisplayMessage(char const *const text, int const &x, int const &y)
{
  if (!text)
  {
    return 0;
  }
  std::size_t const length = std::strlen(text);
  char *copy = new (std::nothrow) char[length + 1];
  if (!copy)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  std::memcpy(copy, text, length + 1);
  delete[] m_Message;
  m_Message = copy;
  m_MessageX = x;
  m_MessageY = y;
  return 0;
}

void DirectXDisplay::ResetWarping()
{
  if (m_Mesh)
  {
    m_Mesh->SetDefaultMesh(0, 0, int(m_Width), int(m_Height));
  }
}

void DirectXDisplay::DeleteDeviceObjects()
{
  if (m_Font)
  {
    m_Font->DeleteDeviceObjects();
  }
}

void DirectXDisplay::InvalidateDeviceObjects()
{
  if (m_Font)
  {
    m_Font->InvalidateDeviceObjects();
  }
  this->DeleteDeviceObjects();
}
} // namespace kvx
