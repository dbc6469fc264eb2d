// kvx::DirectXSmallTextureDisplay is the Direct3D display with a texture of
// the first monitor's size only: a picture pushed for a monitor moves the
// identity mesh onto that monitor's rectangle and lands at the texture's
// origin, so one monitor is shown at a time.
//
//   auto d = kvx::MakeNew<kvx::DirectXSmallTextureDisplay>();
//   d->Initialize(device, window, D3DTEXF_LINEAR);
//   d->PushBytes(1, x0, y0, x1, y1, pixels);   // monitor 1's rectangle
#ifndef kvxDirectXSmallTextureDisplay_h
#define kvxDirectXSmallTextureDisplay_h

#include "kvxDirectXDisplay.h"

namespace kvx
{
class DirectXSmallTextureDisplay : public DirectXDisplay
{
  kvxTypeMacro(DirectXSmallTextureDisplay, DirectXDisplay);
  kvxNewMacro(DirectXSmallTextureDisplay);
  kvxNoCopyMacro(DirectXSmallTextureDisplay);

public:
  void PrintSelf(std::ostream &os, Indent indent) const override;

  using DirectXDisplay::Initialize;
  d3d::HRESULT Initialize() override;
  d3d::HRESULT SetInputTextureMapSize(unsigned long width, unsigned long height);
  int Clear() override;
  using DirectXDisplay::PushBytes;
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels) override;

  // The monitor rectangle the texture serves, in drawing-area pixels.
  void GetMonitorRectangle(int &left, int &top, int &right, int &bottom) const
  {
    left = m_Left;
    top = m_Top;
    right = m_Right;
    bottom = m_Bottom;
  }

protected:
  DirectXSmallTextureDisplay() = default;
  ~DirectXSmallTextureDisplay() override = default;

  int m_Left = 0;
  int m_Top = 0;
  int m_Right = 0;
  int m_Bottom = 0;
};
} // namespace kvx

#endif
