// kvx::CreateOpenMesh turns the calibration into one OPENMESH mesh per
// cluster of the display: every projector of the cluster adds the points and
// triangles it draws, with its blend intensities and the content's texture
// coordinates (through the projectors' frustum unless "UseSDKFrustumView" is
// 0). It writes each mesh as an ".ol" file for the runtime renderer or, in
// fill-in mode, keeps the meshes in the class-wide array m_MeshesToFillIn
// (entry i: the mesh of cluster i) for the OpenGL render window.
//
//   auto *w = kvx::CreateOpenMesh::New();
//   w->DuplicateInputs(mainWriter);
//   w->SetFillInMeshes(true);
//   if (w->Update() == 0) use((*kvx::CreateOpenMesh::GetMeshesToFillIn())[0]);
//   w->Release();
//
// The class-wide meshes have no lock: they are written and read on the task
// thread, and a mesh read before the next fill-in Update goes stale.
#ifndef kvxCreateOpenMesh_h
#define kvxCreateOpenMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxOpenMesh.h"

#include <vector>

namespace kvx
{
class FrustumViewOpenGL;

class CreateOpenMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateOpenMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateOpenMesh);

  // 0; 149 without a display or texture mesh; 89 when a mesh cannot be
  // allocated; 8 when a file cannot be written; a frustum error. Clusters
  // before a failing one keep their files (or entries).
  int Update() override;

  void SetFillInMeshes(bool const &on) { m_FillInMeshes = on; }
  bool GetFillInMeshes() const { return m_FillInMeshes; }
  // The fill-in meshes, one entry per cluster; null before the first
  // fill-in run.
  static DataArray<OpenMesh *> *GetMeshesToFillIn() { return m_MeshesToFillIn; }
  // Deletes the fill-in meshes and the array.
  static void ReleaseMeshesToFillIn();

  // "<mesh file name>.ol"; 0.
  int GetLocalOutputFileNameBase(char *const name) override;
  using Superclass::GetLocalOutputFileNameBase;
  // The setting "OPENMESH_REMOTE_FILENAME", else the local name; 0.
  int GetRemoteFileName(char *const name, int const &fileIndex) override;

  void SetUseSDKFrustumView(int const &on) { m_UseSDKFrustumView = on; }
  int GetUseSDKFrustumView() const { return m_UseSDKFrustumView; }
  int GetUseSectionedContent() const { return m_UseSectionedContent; }
  bool GetOpenMeshOrthographicInverse() const { return m_OpenMeshOrthographicInverse; }
  bool GetNormalize() const { return m_Normalize; }

  // A new record with both arrays and version 1.1; 0, or 89 (custom text)
  // with a null mesh.
  static int GetOpenMesh(OpenMesh *&mesh, int const &faceCount, int const &vertexCount);
  // Deletes the mesh and nulls the pointer.
  static void OpenMeshCleanup(OpenMesh *&mesh);

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Diagnostics: the texture mesh, or the mesh's (u, v) triangles, times
  // 1000 in green on a black 1000 x 1000 picture written to `path`; the
  // writer's result (149 without a mesh).
  int DrawTextureMapTriMesh(char const *path);
  static int DrawOpenMesh(OpenMesh const *mesh, char const *path);
  // One mesh written to `path`: vertex k at positions[k] with intensity 255
  // and texture point k of `mesh`, its triangles as faces, the native
  // resolution given and, with a view, its perspective. 0, 149 for missing
  // or short inputs, 89, or 8 when the file cannot be written.
  static int DebugWriteOpenMeshToDisk(TriangleMesh const *mesh, DataArray<Vector2> const *positions,
                                      FrustumViewOpenGL *view, int const &nativeX,
                                      int const &nativeY, char *path);

protected:
  CreateOpenMesh();
  ~CreateOpenMesh() override = default;

  void ClassInitialize();

  // The vertices of meshes first to last - 1, from position 0, at most
  // pointsOfCluster; positions relative to (left, top).
  void FillInVertices(OpenVertex *vertices, int const &first, int const &last, int const &left,
                      int const &top, int const &pointsOfCluster, bool flipAllowed);
  // Their drawn triangles, numbered on from mesh to mesh; a mirrored
  // projector's faces reversed.
  void FillInTriangles(OpenFace *faces, int const &first, int const &last,
                       int const &trianglesOfCluster);
  // The cluster's monitor box, or the "OpenMeshNativeResolutionX/Y" settings.
  void SetNativeResolution(OpenMesh *mesh, int const &cluster);
  // Maps every (u, v) into the frustum of the cluster's projectors.
  int FindPerspectiveAndUseToTransform(OpenMesh *mesh, int const &cluster, int const &first);
  // Empties the class-wide array, sized to the display's clusters.
  void PrepMeshesToFillIn();
  // Scales the texture mesh out towards a half dome's edges; 0.
  int ExplicitHackForHalfDome_ScaleTextureMesh();
  // Scales and offsets every texture point from the settings.
  void ScaleAndOffsetTriangleMesh();
  // The perspective block from an OpenGL frustum view, in degrees.
  static void FillPerspective(OpenMesh *mesh, FrustumViewOpenGL const *view,
                              Vector3 const *turned = nullptr);
  // The content section of the cluster's meshes: u and v scales and offsets.
  void FindSection(int const &first, int const &last, double &scaleU, double &offsetU,
                   double &scaleV, double &offsetV) const;

  std::vector<int> m_PointsPerCluster;
  std::vector<int> m_TrianglesPerCluster;
  bool m_FillInMeshes = false;
  bool m_OpenMeshOrthographicInverse = true;
  bool m_Normalize = false;
  int m_UseSDKFrustumView = 1;
  int m_UseSectionedContent = 0;
  int m_UseExplicitTextureScalingToFitHalfDome = 0;
  int m_ScaleGlobalOpenMeshTriangleMesh = 0;

  static DataArray<OpenMesh *> *m_MeshesToFillIn;

  // Face f of `faces` from the three corners plus `offset`, with the last
  // two swapped when `reverse` (the winding of a mirrored projector).
  static void AddTriangle(OpenFace *faces, int const &f, int const *corners, int const &offset,
                          bool const &reverse);

  kvxNoCopyMacro(CreateOpenMesh);
};
} // namespace kvx

#endif
