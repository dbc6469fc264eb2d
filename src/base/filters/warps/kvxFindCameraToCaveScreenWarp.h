// kvx::FindCameraToCaveScreenWarp lays the walls of a cave (left, right,
// top, bottom, back, front) out as one unfolded screen, a cross of
// rectangles on a 4 x 5 node grid, gathers each camera's view of the walls
// into camera pixels at the grid's nodes and builds one cave warp per camera
// (which fits its per-wall homographies itself). It also holds the wall-order
// functions and the joint least-squares guesses of wall homographies.
//
//   auto fit = kvx::MakeNew<kvx::FindCameraToCaveScreenWarp>();
//   fit->SetWidth(4); fit->SetHeight(3); fit->SetDepth(2);
//   fit->SetNumCamera(n);
//   fit->Initialize();
//   fit->SetCameraSize(c, width, height);
//   fit->SetCameraCoordinates(c, kvx::CaveParameters::CAVE_FRONT, corners);
//   fit->Update();
//   warp = fit->GetWarp(c);                         // not registered
#ifndef kvxFindCameraToCaveScreenWarp_h
#define kvxFindCameraToCaveScreenWarp_h

#include "kvxCameraToCaveScreenWarp.h"
#include "kvxCaveParameters.h"
#include "kvxDataArray.h"
#include "kvxFindProjectionParameters.h"
#include "kvxGeneralizedMatrixKeystoneWarp.h"
#include "kvxNonUniformRectilinearGrid.h"
#include "kvxObject.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxRectangle.h"

#include <array>
#include <vector>

namespace kvx
{
class FindCameraToCaveScreenWarp : public Object
{
public:
  kvxTypeMacro(FindCameraToCaveScreenWarp, Object);
  kvxNewMacro(FindCameraToCaveScreenWarp);

  typedef CaveParameters::CaveWallType CaveWallType;

  void SetHeight(float const &h) { m_Height = h; }
  float GetHeight() const { return m_Height; }
  void SetWidth(float const &w) { m_Width = w; }
  float GetWidth() const { return m_Width; }
  void SetDepth(float const &d) { m_Depth = d; }
  float GetDepth() const { return m_Depth; }
  // Degrees.
  void SetWallAngleLeftFront(float const &a) { m_WallAngleLeftFront = a; }
  float GetWallAngleLeftFront() const { return m_WallAngleLeftFront; }
  void SetWallAngleFrontRight(float const &a) { m_WallAngleFrontRight = a; }
  float GetWallAngleFrontRight() const { return m_WallAngleFrontRight; }
  void SetNumCamera(int const &n) { m_NumCamera = n; }
  int GetNumCamera() const { return m_NumCamera; }
  void SetUseProjectionSolver(bool const &use) { m_UseProjectionSolver = use; }
  bool GetUseProjectionSolver() const { return m_UseProjectionSolver; }

  // The per-camera tables, the unfolded screen and every camera's grid
  // points, all unset; after the dimensions and the number of cameras.
  void Initialize();
  void SetCameraSize(int const &camera, int const &width, int const &height);
  // One camera's view of one wall: the corners go to the wall's four nodes
  // (a node shared with a wall given before becomes the mean of the two;
  // the bottom wall only fills unset nodes).
  void SetCameraCoordinates(int const &camera, CaveWallType const &wall,
                            OrderedQuadrilateral const &corners);
  // A new warp (and projection solver) per camera; 0.
  int Update();

  CameraToCaveScreenWarp *GetWarp(int const &camera) const;
  // The extent of the unfolded screen.
  void GetScreenSpaceRect(Rectangle &rect) const;
  NonUniformRectilinearGrid *GetScreenGrid() const { return m_ScreenGrid; }
  // One world point per grid node (unset on the top and back walls).
  DataArray<Vector3> *GetWorldPoints() const { return m_WorldPoints; }
  // One camera's pixel per grid node.
  DataArray<Vector2> *GetCameraGridPoints(int const &camera) const;
  DataArray<Vector2> *GetXConstraints() const { return m_XConstraints; }
  DataArray<Vector2> *GetYConstraints() const { return m_YConstraints; }

  // Wall order: 0 left, 1 right, 2 top, 3 bottom, 4 back, any other front.
  static CaveWallType GetCaveWall(int const &index);
  static int GetCaveWallIndex(CaveWallType const &wall);
  // The first projector of the wall at that index: NumProjectorPerWall times
  // the walls in use before it.
  static int GetProjectorNumOfSpecialOrderedWall(int const &index, CaveParameters &cave);

  // Joint linear least-squares guesses of n wall homographies whose entries
  // share unknowns (index: nine rows of n unknown numbers for R01, R11, R21,
  // R00, R10, R20, tx, ty, tz). Every tz is 1; in the V form tz is an
  // unknown of every warp but the first. 0 or the solver's code.
  static int ArbitraryMatrixGuess(GeneralizedMatrixKeystoneWarp **warps, int const &n, int **index);
  static int ArbitraryMatrixGuessV(GeneralizedMatrixKeystoneWarp **warps, int const &n,
                                   int **index);

protected:
  FindCameraToCaveScreenWarp() = default;
  ~FindCameraToCaveScreenWarp() override;

  void FindInitialGuess(int const &camera, CameraToCaveScreenWarp *warp,
                        FindProjectionParameters *solver);

private:
  void MakeCaveScreen();
  void SetCameraActiveSections();
  int GetNumActive(int const &camera) const;
  bool IsCamera(int const &camera) const
  {
    return camera >= 0 && static_cast<size_t>(camera) < m_CameraGridPoints.size();
  }
  void ReleaseTables();

  float m_Height = -1.0f;
  float m_Width = -1.0f;
  float m_Depth = -1.0f;
  float m_WallAngleLeftFront = 90.0f;
  float m_WallAngleFrontRight = 90.0f;
  DataArray<Vector2> *m_XConstraints = nullptr;
  DataArray<Vector2> *m_YConstraints = nullptr;
  DataArray<Vector2> *m_ZConstraints = nullptr;
  NonUniformRectilinearGrid *m_ScreenGrid = nullptr;
  int m_NumCamera = -1;
  std::vector<DataArray<Vector2> *> m_CameraGridPoints;
  std::vector<DataArray<int> *> m_ActiveSections;
  std::vector<std::array<unsigned char, 6>> m_WallsSeen;
  std::vector<CameraToCaveScreenWarp *> m_Warps;
  DataArray<Vector3> *m_WorldPoints = nullptr;
  std::vector<FindProjectionParameters *> m_ProjectionSolvers;
  bool m_UseProjectionSolver = false;
  std::vector<int> m_CameraWidths;
  std::vector<int> m_CameraHeights;

  kvxNoCopyMacro(FindCameraToCaveScreenWarp);
};
} // namespace kvx

#endif
