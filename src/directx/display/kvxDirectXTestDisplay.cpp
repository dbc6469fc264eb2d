#include "kvxDirectXTestDisplay.h"

#include "kvxErrorCode.h"

namespace kvx
{
DirectXTestDisplay::DirectXTestDisplay()
{
  this->ConstructorInit(this);
}

void DirectXTestDisplay::PrintSelf(std::ostream &os, Indent indent) const
{
  this->DirectXDisplay::PrintSelf(os, indent);
  this->TestDisplayData::PrintSelf(os, indent);
}

d3d::HRESULT DirectXTestDisplay::Initialize(d3d::Device *device, WindowHandle const &window,
                                            d3d::D3DTEXTUREFILTERTYPE)
{
  this->DirectXDisplay::Initialize(device, window, d3d::D3DTEXF_LINEAR);
  // The test display's own Initialize() does nothing, so the set-up above
  // made no texture; without one every push would fail.
  this->DirectXDisplay::Initialize();
  unsigned int const width = m_Width;
  unsigned int const height = m_Height;
  this->InitializeFakeMonitors();
  // The texture keeps the real screen's size; the layout is the fake one.
  m_Width = width;
  m_Height = height;
  return 0;
}

int DirectXTestDisplay::Clear()
{
  this->PrepareClear(m_ShowInitialLineImage);
  return this->DisplayAllBytes();
}

int DirectXTestDisplay::PushBytes(unsigned int const &x0, unsigned int const &y0,
                                  unsigned int const &x1, unsigned int const &y1, void *pixels)
{
  this->PreparePushBytes(x0, y0, x1, y1, pixels);
  return this->DisplayAllBytes();
}

void DirectXTestDisplay::ResetWarping()
{
  TestDisplayData::UninitializeMesh();
}

int DirectXTestDisplay::LoadTexture(char const *const)
{
  this->ShowDefaultImage();
  return 0;
}

int DirectXTestDisplay::DisplayAllBytes()
{
  TestDisplayData::Picture *all = this->GetAllOutputBytes();
  if (!all)
  {
    // No fake monitors yet.
    return KVX_FAILURE;
  }
  int const result = this->DirectXDisplay::PushBytes(0u, 0u, static_cast<unsigned>(all->GetWidth()),
                                                     static_cast<unsigned>(all->GetHeight()),
                                                     all->GetDataPointer());
  all->UnRegister();
  return result;
}
} // namespace kvx
