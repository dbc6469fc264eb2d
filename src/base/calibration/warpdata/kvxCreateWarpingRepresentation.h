// kvx::CreateWarpingRepresentation is the base of every warp-data writer: it
// holds one finished calibration in a neutral form (a shared texture-space
// triangle mesh and, per projector, the input position of every mesh vertex,
// the triangles it does not draw, the blend alphas and its calibration data),
// the display, the screen region, the connectivity graph and the display
// signal resolution. Writers override Update.
//
//   writer->SetNumInputTriangleMesh(n);
//   writer->Allocate();
//   writer->SetInputSpaceCorrespondences(0, points);
//   if (int err = writer->Update()) return err;
//
// Per-projector accessors take an index from 0 to n - 1, after Allocate.
#ifndef kvxCreateWarpingRepresentation_h
#define kvxCreateWarpingRepresentation_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"

namespace kvx
{
class ConnectivityGraphMxN;
class Display;
class ProjectorCalibrationData;
class ScreenRegion;
class TriangleMesh;

class CreateWarpingRepresentation : public Object
{
public:
  kvxTypeMacro(CreateWarpingRepresentation, Object);

  void SetNumInputTriangleMesh(int const &n) { m_NumInputTriangleMesh = n; }
  int GetNumInputTriangleMesh() const { return m_NumInputTriangleMesh; }
  void SetMeshGroupNumber(int const &n) { m_MeshGroupNumber = n; }
  int GetMeshGroupNumber() const { return m_MeshGroupNumber; }
  void SetTextureMapTriMesh(TriangleMesh *value);
  kvxGetObjectMacro(TextureMapTriMesh, TriangleMesh);
  void SetDisplay(Display *value);
  kvxGetObjectMacro(Display, Display);
  void SetScreenRegion(ScreenRegion *value);
  kvxGetObjectMacro(ScreenRegion, ScreenRegion);
  void SetConnectivityGraph(ConnectivityGraphMxN *value);
  kvxGetObjectMacro(ConnectivityGraph, ConnectivityGraphMxN);
  void SetUseFrustumView(bool const &b) { m_UseFrustumView = b; }
  bool GetUseFrustumView() const { return m_UseFrustumView; }

  // Makes the four per-projector arrays of GetNumInputTriangleMesh() empty
  // entries; arrays of an earlier call are released first.
  void Allocate();

  void SetInputSpaceCorrespondences(int const &i, DataArray<Vector2> *points);
  DataArray<Vector2> *GetInputSpaceCorrespondences(int const &i) const;
  void SetTriangleNegator(int const &i, DataArray<unsigned char> *negator);
  DataArray<unsigned char> *GetTriangleNegator(int const &i) const;
  void SetTriangleMeshAlphas(int const &i, DataArray<float> *alphas);
  DataArray<float> *GetTriangleMeshAlphas(int const &i) const;
  void SetProjectorCalibrationData(int const &i, ProjectorCalibrationData *data);
  ProjectorCalibrationData *GetProjectorCalibrationData(int const &i) const;

  void SetDisplaySignalResolutionAndOverlap(int const &width, int const &height,
                                            int const &xOverlap, int const &yOverlap);
  void GetDisplaySignalResolutionAndOverlap(int &width, int &height, int &xOverlap,
                                            int &yOverlap) const;

  // Releases every input except the connectivity graph; the count stays.
  void ResetInputs();

  // Writes the target's output: 0 or an error code.
  virtual int Update() = 0;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateWarpingRepresentation() = default;
  ~CreateWarpingRepresentation() override;

  void ReleasePerProjectorInputs();

  int m_NumInputTriangleMesh = -1;
  int m_MeshGroupNumber = -1;
  TriangleMesh *m_TextureMapTriMesh = nullptr;
  DataArray<Vector2> **m_InputSpaceCorrespondences = nullptr;
  DataArray<unsigned char> **m_TriangleNegator = nullptr;
  DataArray<float> **m_TriangleMeshAlphas = nullptr;
  ProjectorCalibrationData **m_ProjectorCalibrationData = nullptr;
  Display *m_Display = nullptr;
  ScreenRegion *m_ScreenRegion = nullptr;
  bool m_UseFrustumView = false;
  ConnectivityGraphMxN *m_ConnectivityGraph = nullptr;
  int m_DisplaySignalWidth = -1;
  int m_DisplaySignalHeight = -1;
  int m_DisplaySignalXOverlap = 0;
  int m_DisplaySignalYOverlap = 0;
  // Entries in each per-projector array.
  int m_AllocatedCount = 0;

  kvxNoCopyMacro(CreateWarpingRepresentation);
};
} // namespace kvx

#endif
