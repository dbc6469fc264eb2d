// kvx::DirectXTestDisplay is the Direct3D display as a closed test rig:
// pictures go to the simulated monitors of kvx::TestDisplayData, and what
// the Direct3D display shows is their combined output. The requested filter
// is ignored: the test display always samples linearly.
//
//   auto d = kvx::MakeNew<kvx::DirectXTestDisplay>();
//   d->Initialize(device, window, D3DTEXF_POINT);   // linear all the same
//   d->PushBytes(0u, 0u, w, h, pixels);
#ifndef kvxDirectXTestDisplay_h
#define kvxDirectXTestDisplay_h

#include "kvxDirectXDisplay.h"
#include "kvxTestDisplayData.h"

namespace kvx
{
class DirectXTestDisplay : public DirectXDisplay, public TestDisplayData
{
  kvxTypeMacro(DirectXTestDisplay, DirectXDisplay);
  kvxNewMacro(DirectXTestDisplay);
  kvxNoCopyMacro(DirectXTestDisplay);

public:
  void PrintSelf(std::ostream &os, Indent indent) const override;

  d3d::HRESULT Initialize(d3d::Device *device, WindowHandle const &window,
                          d3d::D3DTEXTUREFILTERTYPE filter) override;
  d3d::HRESULT Initialize() override { return 0; }
  int Clear() override;
  using DirectXDisplay::PushBytes;
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels) override;
  void ResetWarping() override;
  int LoadTexture(char const *const file) override;
  // Pushes the combined output of the simulated monitors.
  int DisplayAllBytes();

protected:
  DirectXTestDisplay();
  ~DirectXTestDisplay() override = default;

  int GetXOffset(int const &i) const { return (i / 2) * this->GetXSpacing(); }
  int GetYOffset(int const &i) const { return (i % 2) * this->GetYSpacing(); }
  int GetMinX(int const &i) const { return (i / 2) * this->GetInputWidth(); }
  int GetMinY(int const &i) const { return (i % 2) * this->GetInputHeight(); }
};
} // namespace kvx

#endif
