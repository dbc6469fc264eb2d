// kvx::ShowImageHelperDirectX is the helper of a Direct3D display: the
// display warps through its own mesh, so the helper only brackets the show
// for the emulator and draws nothing itself (50 for both show operations).
//
//   auto helper = kvx::MakeNew<kvx::ShowImageHelperDirectX>();
//   helper->SetDisplay(directXDisplay);
//   int err = helper->ShowWholeImage(picture);   // 50
#ifndef kvxShowImageHelperDirectX_h
#define kvxShowImageHelperDirectX_h

#include "kvxShowImageHelper.h"

namespace kvx
{
class ShowImageHelperDirectX : public ShowImageHelper
{
  kvxTypeMacro(ShowImageHelperDirectX, ShowImageHelper);
  kvxNewMacro(ShowImageHelperDirectX);
  kvxNoCopyMacro(ShowImageHelperDirectX);

protected:
  ShowImageHelperDirectX() { m_ShowsWholeImage = true; }
  ~ShowImageHelperDirectX() override = default;
};
} // namespace kvx

#endif
