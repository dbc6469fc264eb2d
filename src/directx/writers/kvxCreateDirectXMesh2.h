// kvx::CreateDirectXMesh2 writes, for each projector, regular grid meshes
// resampled from the measured correspondences into the Direct3D display's
// mesh object: a forward mesh, which shows the picture of the camera
// rectangle on the projector (file "QuorvaneData3"), and a reverse mesh
// laid over the projector's monitor whose texture coordinates are camera
// positions ("QuorvaneData4"); with WriteMainMesh the default mesh file
// itself. Every projector saves under the same names, so the last one's
// meshes stay on disk, and the display then draws the last mesh written.
//
//   auto writer = kvx::MakeNew<kvx::CreateDirectXMesh2>();
//   writer->DuplicateInputs(main);
//   writer->SetDisplay(directXDisplay);
//   writer->SetCameraRec(kvx::Rectangle(0, 0, 1024, 768));
//   writer->ClassInitialize();
//   if (int err = writer->Update()) return err;
#ifndef kvxCreateDirectXMesh2_h
#define kvxCreateDirectXMesh2_h

#include "kvxCreateDirectXMesh.h"
#include "kvxRectangle.h"

namespace kvx
{
class RectilinearConnectivityTriangleMesh;
class RectilinearGrid;

class CreateDirectXMesh2 : public CreateDirectXMesh
{
public:
  kvxTypeMacro(CreateDirectXMesh2, CreateDirectXMesh);
  kvxNewMacro(CreateDirectXMesh2);

  // The forward and reverse meshes of every projector: 0, the first
  // failure's code (4 without a Direct3D display as the writer's display),
  // or 1 for a projector without calibration data or correspondences.
  int Update() override;
  using CreateWarpingRepresentation::GetLocalOutputFileNameBase;
  int GetLocalOutputFileNameBase(char *const name) override
  {
    return CreateWarpingRepresentation::GetLocalOutputFileNameBase(name);
  }
  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Seeds the diagonal choice's random numbers with 1 and reads
  // "DiagonalChoice" (1 to 5), "XMeshSample" and "YMeshSample" (3 to 10000).
  void ClassInitialize();

  void SetCameraRec(Rectangle const &r) { m_CameraRec = r; }
  Rectangle const &GetCameraRec() const { return m_CameraRec; }
  void SetWriteMainMesh(int const &on) { m_WriteMainMesh = on; }
  int GetWriteMainMesh() const { return m_WriteMainMesh; }
  void SetDoForward(int const &on) { m_DoForward = on; }
  void SetDoReverse(int const &on) { m_DoReverse = on; }
  int GetDiagonalChoice() const { return m_DiagonalChoice; }
  int GetXMeshSample() const { return m_XMeshSample; }
  int GetYMeshSample() const { return m_YMeshSample; }

  // A diagnostic picture: the outline of the rectangle (400, 400) to
  // (1424, 1168) and the grid with its points, written to `file`.
  static void VisualizeWarping(char const *file, RectilinearGrid const &grid,
                               DataArray<Vector2> const &points);

protected:
  CreateDirectXMesh2() = default;
  ~CreateDirectXMesh2() override = default;

  // One projector's meshes over its monitor rectangle.
  int Forward(int const &projector, int const &orientation);
  int Reverse(int const &projector, int const &left, int const &top, int const &width,
              int const &height, int const &orientation);
  // The resampled grid mesh of the projector and its texture coordinates
  // (new objects for the caller, both null on failure).
  int ForwardHelper(int const &projector, RectilinearConnectivityTriangleMesh *&mesh,
                    DataArray<Vector2> *&textures);
  int ReverseHelper(int const &projector, int const &left, int const &top, int const &width,
                    int const &height, RectilinearConnectivityTriangleMesh *&mesh,
                    DataArray<Vector2> *&textures);
  // Joins `count` grid meshes into the display's mesh and saves it as the
  // default mesh file, or that name followed by `number`.
  int CreateTheMesh(RectilinearConnectivityTriangleMesh *const *meshes,
                    DataArray<Vector2> *const *textures, d3d::D3DCOLOR const *colours,
                    int const &count, int const &orientation, Rectangle const &textureRec,
                    int const &number);
  void AddPointsFromOneMesh(CUSTOMVERTEX *vertices, RectilinearConnectivityTriangleMesh const &mesh,
                            DataArray<Vector2> const &textures, d3d::D3DCOLOR const &colour,
                            Rectangle const &textureRec);
  // The grid's triangles cell by cell from `triangle` on; the number of
  // triangles written.
  int AddTrianglesFromOneMesh(void *indices, bool indices32, int triangle, int const &base,
                              RectilinearConnectivityTriangleMesh const &mesh,
                              DataArray<Vector2> const &textures, int const &orientation);
  // The two triangles of the cell whose top-left point is `p`; 2, or 0 for
  // an unknown diagonal choice.
  int AddTrianglePair(void *indices, bool indices32, int const &triangle, int const &base,
                      int const &p, RectilinearConnectivityTriangleMesh const &mesh,
                      DataArray<Vector2> const &textures, int const &orientation);
  // The values of `mesh`'s points carried onto the grid (cells outside the
  // mesh keep `out`'s values), then mapped through the matrix's affine part.
  static void ReSamplePoints(TriangleMesh const &mesh, RectilinearGrid const &grid,
                             DataArray<Vector2> const &values, DataArray<Vector2> &out,
                             double const matrix[3][3]);
  // The grid over the rectangle (left - 0.5, top - 0.5) to that corner plus
  // (width, height), XMeshSample x YMeshSample points.
  void CreateRectilinearGrid(RectilinearGrid &grid, int const &left, int const &top,
                             int const &width, int const &height) const;
  // The grid's triangle mesh with `points` as its points (null on failure).
  RectilinearConnectivityTriangleMesh *GridMesh(RectilinearGrid const &grid,
                                                DataArray<Vector2> const *points) const;

  Rectangle m_CameraRec;
  int m_DiagonalChoice = 1;
  int m_XMeshSample = 100;
  int m_YMeshSample = 100;
  int m_WriteMainMesh = 0;
  int m_DoForward = 1;
  int m_DoReverse = 1;

  kvxNoCopyMacro(CreateDirectXMesh2);
};
} // namespace kvx

#endif
