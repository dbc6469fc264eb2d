// kvx::CreateVornakMesh writes, for every cluster of rendering computers of
// the display, a viewing frustum that covers the screen area of the
// cluster's projectors as seen from an eye in front of the screen
// ("Frustum<c>": the angles in degrees), and a text mesh
// ("QuorvaneVornakMesh<c>", the FrameCycler mesh form) giving for every
// texture-mesh point of every projector of the cluster its position in the
// cluster's picture, its blend alpha and its texture coordinate inside the
// frustum.
//
//   auto writer = kvx::MakeNew<kvx::CreateVornakMesh>();
//   writer->DuplicateInputs(main);
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateVornakMesh_h
#define kvxCreateVornakMesh_h

#include "kvxCreateWarpingRepresentation.h"
#include "kvxVector2.h"
#include "kvxVector3.h"

#include <ostream>

namespace kvx
{
class ScreenRegion;

// The frustum of one cluster.
struct VornakStructure
{
  // The distance of the flat screen plane from the eye.
  float distance;
  // Radians.
  float minHorizontalAngle, maxHorizontalAngle;
  float minVerticalAngle, maxVerticalAngle;
  // tan(half horizontal extent) x the unit vector to the right of the view.
  float right[3];
  // tan(half vertical extent) x the unit vector upwards.
  float up[3];
  // The unit view direction.
  float direction[3];
  // Not owned.
  ScreenRegion *screenRegion;
  // The 3-D point on the screen of a texture point less (0.5, 0.5).
  void (*textureTo3D)(VornakStructure const *frustum, float const centred[2], Vector3 &out);
  // Left, top, right, bottom of the output window in pixels.
  int window[4];
};

class CreateVornakMesh : public CreateWarpingRepresentation
{
public:
  kvxTypeMacro(CreateVornakMesh, CreateWarpingRepresentation);
  kvxNewMacro(CreateVornakMesh);

  // The files of every cluster: 0, or 1 when a file cannot be created
  // (files of earlier clusters stay).
  int Update() override;
  int GetNumberOfOutputFiles() override { return 2; }
  // File 0 the mesh, file 1 the frustum, in the calibration directory;
  // another index returns 1.
  int GetLocalOutputFileNameBase(char *const name, int const &fileIndex) override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  // The names on the display computers; another index returns 1.
  int GetRemoteFileName(char *const name, int const &fileIndex) override;

  // The frustum line: five angles in degrees.
  static void WriteFrustumInfoFile(VornakStructure const *frustum, std::ostream &os);
  // 0, or 1 when the file cannot be created.
  static int WriteFrustumInfoFile(VornakStructure const *frustum, char const *path);
  // The texture coordinate inside the frustum of texture point `t`.
  static Vector2 FrustumTextureCoordinate(VornakStructure const *frustum, Vector2 const &t);
  // The three frustum vectors from the four angles.
  static void FillFrustumVectors(VornakStructure *frustum);

protected:
  CreateVornakMesh() = default;
  ~CreateVornakMesh() override;

  // The box of the texture points meshes first to end - 1 use.
  void FindBoundingBox(int const &first, int const &end, Vector2 &minimum, Vector2 &maximum) const;
  // The four angles of the frustum around those points.
  void FindFrustumBoundingBox(VornakStructure *frustum, int const &first, int const &end) const;
  int WriteFrustumAndMeshFile(int const &cluster, int const &first, int const &end,
                              VornakStructure const *frustum);
  void WriteMeshPoints(std::ostream &os, int const &first, int const &end,
                       VornakStructure const *frustum, int const &left, int const &top) const;
  void WriteMeshTriangles(std::ostream &os, int const &first, int const &end) const;
  // Whether texture point i is used (numbered above 0) by one of meshes
  // first to end - 1, one flag a point.
  std::vector<int> UsedPoints(int const &first, int const &end) const;

  int *m_PointsPerCluster = nullptr;
  int *m_TrianglesPerCluster = nullptr;

  kvxNoCopyMacro(CreateVornakMesh);
};
} // namespace kvx

#endif
