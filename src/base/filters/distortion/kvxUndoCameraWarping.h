// kvx::UndoCameraWarping moves camera points between the distorted camera
// picture and an idealised camera, in place: undoing removes the radial lens
// distortion and then the keystone warp, redoing applies the keystone warp
// and then the lens distortion. Geometric calibration removes the lens
// distortion from measured spot positions with it:
//
//   auto undo = kvx::MakeNew<kvx::UndoCameraWarping>();
//   undo->SetPoints(spots);                // (-5, -5) entries stay as they are
//   undo->SetRadialWarp(lens);
//   undo->Update();                        // 0
#ifndef kvxUndoCameraWarping_h
#define kvxUndoCameraWarping_h

#include "kvxDataArray.h"
#include "kvxKeystoneWarp.h"
#include "kvxObject.h"
#include "kvxRadialLensWarp.h"
#include "kvxVector2.h"

namespace kvx
{
class UndoCameraWarping : public Object
{
public:
  kvxTypeMacro(UndoCameraWarping, Object);
  kvxNewMacro(UndoCameraWarping);

  void SetPoints(DataArray<Vector2> *const p) { SetCountedObject(m_Points, p); }
  DataArray<Vector2> *GetPoints() const { return m_Points; }
  void SetRadialWarp(RadialLensWarp *const w) { SetCountedObject(m_RadialWarp, w); }
  RadialLensWarp *GetRadialWarp() const { return m_RadialWarp; }
  void SetKeystoneWarp(KeystoneWarp *const w) { SetCountedObject(m_KeystoneWarp, w); }
  KeystoneWarp *GetKeystoneWarp() const { return m_KeystoneWarp; }
  // Non-zero: Update undoes; zero: Update redoes.
  void SetUndoCameraWarping(int const &flag) { m_UndoCameraWarping = flag; }
  int GetUndoCameraWarping() const { return m_UndoCameraWarping; }

  // 0; without points, or with no warp that applies, nothing changes.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  UndoCameraWarping() = default;
  ~UndoCameraWarping() override;

  int Undo();
  int Redo();

private:
  kvxNoCopyMacro(UndoCameraWarping);

  RadialLensWarp *m_RadialWarp = nullptr;
  KeystoneWarp *m_KeystoneWarp = nullptr;
  DataArray<Vector2> *m_Points = nullptr;
  int m_UndoCameraWarping = 1;
};
} // namespace kvx

#endif
