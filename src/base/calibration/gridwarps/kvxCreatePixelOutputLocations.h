// kvx::CreatePixelOutputLocations writes two dense tables for a display of
// one projector: for every projector pixel where it lands on the screen
// ("<calibration dir>PixelLocationsReverse") and for every point of a grid
// over the screen rectangle which projector pixel lands there
// ("<calibration dir>PixelLocationsForward"). Each table is a few comment
// lines and a block of raw little-endian float pairs.
//
//   auto *w = kvx::CreatePixelOutputLocations::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetCameraRec(region->GetScreenSpaceRec());
//   int err = w->Update();
//   w->Release();
//
// With several projectors each one's tables replace the previous one's.
#ifndef kvxCreatePixelOutputLocations_h
#define kvxCreatePixelOutputLocations_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxRectangle.h"

#include <string>

namespace kvx
{
class RectilinearGrid;

class CreatePixelOutputLocations : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreatePixelOutputLocations, CreateWarpingRepresentation);
  kvxNewMacro(CreatePixelOutputLocations);

  void SetCameraRec(Rectangle const &r) { m_CameraRec = r; }
  Rectangle const &GetCameraRec() const { return m_CameraRec; }
  void SetWriteMainMesh(int const &on) { m_WriteMainMesh = on; }
  int GetWriteMainMesh() const { return m_WriteMainMesh; }
  void SetDoForward(int const &on) { m_DoForward = on; }
  void SetDoReverse(int const &on) { m_DoReverse = on; }

  // Seeds the C random generator with 1 and reads "DiagonalChoice",
  // "XMeshSample" and "YMeshSample" (kept, not used by the tables).
  void ClassInitialize();

  // Both tables for every projector. 0; 149 (custom text) without a valid
  // screen rectangle or other inputs, before any table is written; 23 when
  // a table cannot be written.
  int Update() override;

  // First point (originX, originY), spacing (width - 1) / (columns - 1) and
  // (height - 1) / (rows - 1). Null for fewer than 2 columns or rows.
  static RectilinearGrid *CreateRectilinearGrid(int const &originX, int const &originY,
                                                int const &columns, int const &rows,
                                                int const &width, int const &height);

  // "<name> : <n>", "<n>", then the points as float pairs.
  static void AppendBlock(std::string &bytes, char const *name, DataArray<Vector2> const &points);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreatePixelOutputLocations() = default;
  ~CreatePixelOutputLocations() override = default;

  // Projector pixels to screen, then screen to projector pixels.
  int Reverse(int const &projector, int const &left, int const &top, int const &width,
              int const &height);
  int Forward(int const &projector, int const &width, int const &height);

  Rectangle m_CameraRec{-43.0f, -43.0f, -43.0f, -43.0f};
  int m_DiagonalChoice = 1;
  int m_XMeshSample = 100;
  int m_YMeshSample = 70;
  int m_WriteMainMesh = 0;
  int m_DoForward = 1;
  int m_DoReverse = 1;

  kvxNoCopyMacro(CreatePixelOutputLocations);
};
} // namespace kvx

#endif
