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
// Writers number their per-projector files with GetOutputFileNumber and
// merge, count and renumber the per-projector meshes with the protected
// operations; FillFrustumTransform gives the viewer frustum of a set of
// projectors.
#ifndef kvxCreateWarpingRepresentation_h
#define kvxCreateWarpingRepresentation_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxSetGet.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <vector>

namespace kvx
{
class ConnectivityGraphMxN;
class Display;
class FrustumTransform;
class Matrix3x3;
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

  // Shares every input of `other` (counted), with its projector count, mesh
  // group, frustum switch, graph, signal resolution and overlaps.
  void DuplicateInputs(CreateWarpingRepresentation *other);

  // The size of the name buffers handed to the file-naming operations.
  static constexpr int OutputFileNameSize = 264;

  // Writes the target's output: 0 or an error code.
  virtual int Update() = 0;
  // The name of output file `fileIndex` on a display computer; the base
  // gives the local name.
  virtual int GetRemoteFileName(char *const name, int const &fileIndex);
  // The local path of output file `fileIndex`; the base gives the
  // one-argument form.
  virtual int GetLocalOutputFileNameBase(char *const name, int const &fileIndex);
  // The base writes nothing and returns 1: the writer has no files.
  virtual int GetLocalOutputFileNameBase(char *const name);
  virtual int GetNumberOfOutputFiles() { return 1; }
  // Called before the first and after the last file; the base returns 0.
  virtual int PreOutputOfWarpFilesCall() { return 0; }
  virtual int PostOutputOfWarpFilesCall() { return 0; }

  // The file-index name followed by `number` ("%s%d"), at most
  // OutputFileNameSize characters. Always 0.
  int GetNumberedLocalOutputFileName(char *const name, int const &number, int const &fileIndex);

  // The number of projector i's output file: i, or group + 3 x i when a
  // mesh group number is set.
  int GetOutputFileNumber(int const &projector) const;

  // One entry per texture-mesh point: the new numbers 0, 1, 2 ... in order
  // of first use by the triangles projector i draws, -1 for points none of
  // them uses. The counts of those triangles and of the numbers handed out.
  std::vector<int> FindNewAssignmentsOfPointsUsedByTriangles(int const &projector,
                                                             int &numPointsUsed,
                                                             int &numTriangles) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  CreateWarpingRepresentation() = default;
  ~CreateWarpingRepresentation() override;

  void ReleasePerProjectorInputs();

  // All projectors: P x N points, the drawn triangles of every projector.
  void FindNumElements(int &numPoints, int &numTriangles) const;
  // Projector i: P points and the triangles it draws.
  void FindNumElementsForOneMesh(int const &projector, int &numPoints, int &numTriangles) const;
  // Per cluster of the display, the counts of the projectors of its used
  // monitors (projectors taken in order from cluster to cluster). Without a
  // display or clusters the arrays stay as they are.
  void FindNumElementsForClusters(int *numPointsPerCluster, int *numTrianglesPerCluster) const;
  // The texture scale and offset of the section of the content that
  // projectors first to last - 1 show when one content is split over
  // several clusters (from the graph's rows and columns, the signal
  // resolution and the overlaps; it assumes all clusters have the same
  // shape, which is logged). Scale 1 and offset 0 when the graph or the
  // resolution is missing.
  void FindContentSection(int const &first, int const &last, double &scaleU, double &offsetU,
                          double &scaleV, double &offsetV) const;
  // The triangle's three corner indices replaced by their new numbers.
  static void UpdateVerticiesInPlaceWithNewAssignments(int *const triangle, int const *assignments);
  // All projectors merged into one new mesh (input positions less half a
  // pixel), with the alphas and texture coordinates of its points; the
  // caller owns the three. 0, or 89 without memory (then all three null).
  int CreateTriangleMesh(TriangleMesh *&mesh, DataArray<float> *&alphas,
                         DataArray<Vector2> *&textureCoordinates, int const &numTriangles,
                         int const &numPoints) const;
  // The box of the texture-mesh points whose `used` entry is positive.
  void FindBoundingBox(Vector2 &minimum, Vector2 &maximum, int const *used) const;
  // The viewer's eye point and view from the frustum settings.
  static void GetDefaultEyePointAndView(Vector3 &eye, Matrix3x3 &view);
  // The frustum of the selected projectors (one byte each) into `out`; 0 or
  // the frustum computation's error.
  int FillFrustumTransform(DataArray<unsigned char> const *selected, FrustumTransform *out) const;
  // Projectors first to last - 1.
  int FillFrustumTransform(int const &first, int const &last, FrustumTransform *out) const;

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
