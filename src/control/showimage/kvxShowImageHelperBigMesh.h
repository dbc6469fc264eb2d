// kvx::ShowImageHelperBigMesh warps a picture through the calibration mesh
// in one pass over the whole display (the bounding rectangle of all used
// monitors) and pushes it once: cheaper than a pass per monitor while the
// display has few monitors.
//
//   auto helper = kvx::MakeNew<kvx::ShowImageHelperBigMesh>();
//   helper->SetDisplay(display);
//   helper->BeginShow();
//   int err = helper->ShowWholeImage(picture);
//   helper->EndShow();
#ifndef kvxShowImageHelperBigMesh_h
#define kvxShowImageHelperBigMesh_h

#include "kvxShowImageHelperMesh.h"

namespace kvx
{
class ShowImageHelperBigMesh : public ShowImageHelperMesh
{
  kvxTypeMacro(ShowImageHelperBigMesh, ShowImageHelperMesh);
  kvxNewMacro(ShowImageHelperBigMesh);
  kvxNoCopyMacro(ShowImageHelperBigMesh);

public:
  // 1 without the calibration mesh, an allocation error of the output, the
  // display's push error; else 0.
  int ShowWholeImage(Picture *picture) override;

protected:
  ShowImageHelperBigMesh() { m_ShowsWholeImage = true; }
  ~ShowImageHelperBigMesh() override = default;
};
} // namespace kvx

#endif
