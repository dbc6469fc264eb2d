// kvx::CreateChristieDigitalWarping writes the calibration as two command
// scripts for the warp and blend engine of Christie Digital projectors,
// "<binary dir>../HKT/ChristieDigital-forward.proj" (per projector a warp of
// 21 x 21 offset points and a blend of gain points every 8 native pixels)
// and "...-reverse.proj" (per projector a warp of offset points every 32
// pixels). It works from each projector's camera measurements: the camera
// rectangle maps camera space onto the content.
//
//   auto *w = kvx::CreateChristieDigitalWarping::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetXOverlap(368);
//   w->SetYOverlap(280);
//   w->SetCameraRec(region->GetScreenSpaceRec());
//   int err = w->Update();
//   w->Release();
//
// Each script is written whole under a temporary name and renamed into
// place once every projector is done, so a failed run leaves the previous
// scripts as they were.
#ifndef kvxCreateChristieDigitalWarping_h
#define kvxCreateChristieDigitalWarping_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxRectangle.h"

#include <string>

namespace kvx
{
class Matrix3x3;
class RectilinearGrid;

class CreateChristieDigitalWarping : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateChristieDigitalWarping, CreateWarpingRepresentation);
  kvxNewMacro(CreateChristieDigitalWarping);

  void SetCameraRec(Rectangle const &r) { m_CameraRec = r; }
  Rectangle const &GetCameraRec() const { return m_CameraRec; }
  void SetXOverlap(int const &n) { m_XOverlap = n; }
  int GetXOverlap() const { return m_XOverlap; }
  void SetYOverlap(int const &n) { m_YOverlap = n; }
  int GetYOverlap() const { return m_YOverlap; }

  // Both scripts. 0; 149 (custom text) without a valid camera rectangle or
  // other inputs, before any script is touched; 3 when a script cannot be
  // written.
  int Update() override;

  // One projector's forward warp (content grid to native-pixel offsets) and
  // reverse warp (display grid to content offsets), added to the scripts.
  int Forward(int const &projector, int const &left, int const &top, int const &width,
              int const &height, double const &offsetX, double const &offsetY,
              double const &contentWidth, double const &contentHeight, double const &scaleX,
              double const &scaleY, TriangleMesh const &inputMesh,
              DataArray<Vector2> const &cameraPoints, Rectangle const &cameraRect);
  int Reverse(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &, int const &, int const &contentWidth,
              int const &contentHeight, TriangleMesh const &inputMesh,
              DataArray<Vector2> const &cameraPoints, Rectangle const &cameraRect);

  // A picture of the offsets at their nodes; nothing calls it.
  static void VisualizeWarping(char const *path, RectilinearGrid const &grid,
                               DataArray<Vector2> const &offsets);

  // "<binary dir>../HKT/ChristieDigital-<forward|reverse>.proj".
  static std::string ScriptName(int const &direction);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateChristieDigitalWarping() = default;
  ~CreateChristieDigitalWarping() override = default;

private:
  // Adds projector's blend block to the forward script; what it cannot
  // compute is left out, unreported.
  void EdgeBlendParam(int const &left, int const &top, int const &monitorWidth,
                      int const &monitorHeight, int const &nativeWidth, int const &nativeHeight,
                      int const &projector);
  static RectilinearGrid *CreateRectilinearGrid(int const &x0, int const &y0, int const &spacingX,
                                                int const &spacingY, int const &width,
                                                int const &height);
  static void ReSamplePoints(TriangleMesh const &mesh, RectilinearGrid const &grid,
                             Vector2 const *values, DataArray<Vector2> &out,
                             Matrix3x3 const &transform);
  // Camera space to content of the size.
  static void CameraToContent(Rectangle const &cameraRect, double const &width,
                              double const &height, Matrix3x3 &transform);
  void ResetWarpingFile(std::string &script);
  int WriteWarpingFile(int const &projector, int const &direction, RectilinearGrid const &grid,
                       DataArray<Vector2> const &points, int const &width, int const &height,
                       int const &contentWidth, int const &contentHeight);
  static void WriteWarpingFile(std::string &script, int const &projector, int const &direction,
                               RectilinearGrid const &grid, DataArray<Vector2> const &points,
                               int const &, int const &, int const &contentWidth,
                               int const &contentHeight);

  Rectangle m_CameraRec{-43.0f, -43.0f, -43.0f, -43.0f};
  int m_XOverlap = -1;
  int m_YOverlap = -1;
  int m_NativeWidth = 1400;
  int m_NativeHeight = 1050;
  // The scripts being built by Update.
  std::string m_Scripts[2];

  kvxNoCopyMacro(CreateChristieDigitalWarping);
};
} // namespace kvx

#endif
