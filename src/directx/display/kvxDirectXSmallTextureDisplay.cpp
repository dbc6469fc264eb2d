#include "kvxDirectXSmallTextureDisplay.h"

#include "kvxData2D.h"
#include "kvxErrorCode.h"
#include "kvxSmartPointer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvx
{
namespace
{
using Picture = Data2D<unsigned char, 3>;

// max(|dx|, |dy|) + 1 points along the segment, each rounded to the nearest
// pixel and kept inside the picture.
void DrawSegment(Picture *picture, int x0, int y0, int x1, int y1, unsigned char const *colour)
{
  int const w = picture->GetWidth();
  int const h = picture->GetHeight();
  int const steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  unsigned char *data = picture->GetDataPointer();
  for (int i = 0; i <= steps; ++i)
  {
    double const t = steps == 0 ? 0.0 : double(i) / double(steps);
    int const x = std::clamp(int(std::lround(x0 + t * (x1 - x0))), 0, w - 1);
    int const y = std::clamp(int(std::lround(y0 + t * (y1 - y0))), 0, h - 1);
    std::copy(colour, colour + 3, data + 3 * (std::size_t(y) * w + x));
  }
}
} // namespace

void DirectXSmallTextureDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
}

d3d::HRESULT DirectXSmallTextureDisplay::Initialize()
{
  this->SetUpLayoutAndDevice();
  m_Left = m_Top = m_Right = m_Bottom = 0;
  if (this->GetNumMonitorUsed() > 0)
  {
    this->GetGlobalMonitorCoordinates(0, m_Left, m_Top, m_Right, m_Bottom);
  }
  kvxMessageMacro(<< " texture stuff" << m_Left << " " << m_Top << " " << m_Right << " "
                  << m_Bottom);
  int const w = std::max(m_Right - m_Left, 0);
  int const h = std::max(m_Bottom - m_Top, 0);
  d3d::HRESULT const hr = this->CreateTextureAndSurface(unsigned(w), unsigned(h), false);
  if (d3d::Failed(hr))
  {
    return hr;
  }
  // The texture holds one monitor: its size is the input size.
  m_InputTextureWidth = w;
  m_InputTextureHeight = h;
  m_Mesh->SetDefaultMesh(m_Left, m_Top, w, h);
  m_TextureLoaded = 0;
  m_MessageX = 0;
  m_MessageY = 0;
  m_Message = nullptr;
  return hr;
}

d3d::HRESULT DirectXSmallTextureDisplay::SetInputTextureMapSize(unsigned long width,
                                                                unsigned long height)
{
  d3d::SafeRelease(m_Texture);
  if (!m_Device || width > 0xFFFFFFFFul || height > 0xFFFFFFFFul ||
      d3d::Failed(m_Device->CreateTexture(unsigned(width), unsigned(height), 1,
                                          d3d::D3DUSAGE_RENDERTARGET, d3d::D3DFMT_A8R8G8B8,
                                          d3d::D3DPOOL_DEFAULT, &m_Texture)))
  {
    kvxErrorMacro(<< "QXP.exe: Could Not Create Texture");
    return d3d::E_FAIL;
  }
  m_InputTextureWidth = int(width);
  m_InputTextureHeight = int(height);
  return 0;
}

int DirectXSmallTextureDisplay::PushBytes(int const &monitor, unsigned int const &x0,
                                          unsigned int const &y0, unsigned int const &x1,
                                          unsigned int const &y1, void *pixels)
{
  if (monitor < 0 || monitor >= this->GetNumMonitorUsed())
  {
    kvxErrorMacro(<< "No monitor " << monitor << " to push a picture for");
    return KVX_INVALID_PARAMETERS;
  }
  this->GetGlobalMonitorCoordinates(monitor, m_Left, m_Top, m_Right, m_Bottom);
  m_Mesh->SetDefaultMesh(m_Left, m_Top, m_Right - m_Left, m_Bottom - m_Top);
  // A picture starting left of or above its monitor cannot be placed.
  if (int(x0) < m_Left || int(y0) < m_Top)
  {
    kvxErrorMacro(<< "A picture at " << x0 << " " << y0 << " lies outside monitor " << monitor);
    return KVX_INVALID_PARAMETERS;
  }
  unsigned const left = unsigned(m_Left);
  unsigned const top = unsigned(m_Top);
  return this->DirectXDisplay::PushBytes(x0 - left, y0 - top, x1 - left, y1 - top, pixels);
}

int DirectXSmallTextureDisplay::Clear()
{
  int const w = m_Right - m_Left;
  int const h = m_Bottom - m_Top;
  if (int const err = this->ClearSurface(unsigned(std::max(w, 0)), unsigned(std::max(h, 0)), false))
  {
    return err;
  }
  if (m_ShowInitialLineImage && int(m_Width) == m_InputTextureWidth &&
      int(m_Height) == m_InputTextureHeight && w > 0 && h > 0)
  {
    auto picture = MakeNew<Picture>();
    picture->SetWidth(w);
    picture->SetHeight(h);
    if (picture->Allocate() == KVX_SUCCESS)
    {
      picture->Fill(0);
      unsigned char const yellow[3] = {0, 255, 255};
      unsigned char const green[3] = {0, 255, 0};
      unsigned char const red[3] = {0, 0, 255};
      DrawSegment(picture.Get(), 0, 0, 0, h - 1, yellow);
      DrawSegment(picture.Get(), w - 1, 0, w - 1, h - 1, green);
      DrawSegment(picture.Get(), 0, 0, w - 1, 0, red);
      DrawSegment(picture.Get(), 0, h - 1, w - 1, h - 1, yellow);
      this->DirectXDisplay::PushBytes(0u, 0u, unsigned(w), unsigned(h), picture->GetDataPointer());
    }
  }
  this->DisplayMessage("", 10, 10);
  return 0;
}
} // namespace kvx
