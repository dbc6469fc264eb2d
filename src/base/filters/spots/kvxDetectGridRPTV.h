// kvx::DetectGridRPTV assigns the connected regions of a camera picture to
// the cells of a Numx x Numy grid of projected spots, tolerating strong
// distortion, spots of varying size and missing spots. Against
// kvx::DetectGrid it keeps a store larger than the grid so that the grid can
// grow from any known cell, limits candidates to a size window taken from
// the neighbouring spots, tests the angle between the predicted and the
// found step, and scales its failure radius by the local spot spacing. Three
// modes:
//
//   g->SetGridSize(40, 25); g->SetRegions(regions); ...thresholds...
//   g->GetGridContainer()->SetDetectEntireGrid(); g->Update();   // plain
//   g->KnownGridExtension(x0, y0, w, h, points);  g->Update();   // from a known block
//   g->PredictedGrid(points, sizes);              g->Update();   // from predictions
//   int offset, stride; g->GetOutputSpot(offset, stride);        // cell (x, y) at
//                                                                // y * stride + offset + x
#ifndef kvxDetectGridRPTV_h
#define kvxDetectGridRPTV_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxGridContainer.h"
#include "kvxObject.h"
#include "kvxRegionOrder.h"
#include "kvxRegionsUsed.h"
#include "kvxStack.h"
#include "kvxVector2.h"

namespace kvx
{
class DetectGridRPTV : public Object
{
public:
  kvxTypeMacro(DetectGridRPTV, Object);
  kvxNewMacro(DetectGridRPTV);

  // The angle limit with which the angle test always passes.
  static constexpr float AnyAngle = 3.14159f;

  // The user's regions, not counted, not owned; the plain mode sorts them.
  void SetRegions(Stack<ConnectedRegion> *regions) { m_Regions = regions; }
  // Stores the size and makes a new, empty store for it.
  void SetGridSize(int const &numx, int const &numy);
  int GetNumx() const { return m_Numx; }
  int GetNumy() const { return m_Numy; }
  GridContainer *GetGridContainer() { return m_Container; }
  GridContainer const *GetGridContainer() const { return m_Container; }

  // pixels^2: a candidate closer to the prediction is taken at once.
  void SetProjectionThreshold(float const &t) { m_ProjectionThreshold = t; }
  float GetProjectionThreshold() const { return m_ProjectionThreshold; }
  // A factor: the search fails when the best candidate's squared distance
  // exceeds it times a squared reference length (the expected step, the
  // predicted spot size or the squared spot spacing, per mode).
  void SetFailureThreshold(float const &t) { m_FailureThreshold = t; }
  float GetFailureThreshold() const { return m_FailureThreshold; }
  void SetLowSizeFractionalThreshold(float const &t) { m_LowSizeFractionalThreshold = t; }
  float GetLowSizeFractionalThreshold() const { return m_LowSizeFractionalThreshold; }
  void SetHighSizeFractionalThreshold(float const &t) { m_HighSizeFractionalThreshold = t; }
  float GetHighSizeFractionalThreshold() const { return m_HighSizeFractionalThreshold; }
  // Radians.
  void SetMaxAngleThreshold(float const &t) { m_MaxAngleThreshold = t; }
  float GetMaxAngleThreshold() const { return m_MaxAngleThreshold; }
  void SetFailed(int f) { m_Failed = f; }
  int GetFailed() const { return m_Failed; }

  // The next Update starts from the known block of width x height spots
  // whose top-left spot is cell (x0, y0); points: their camera positions,
  // row-major ((-5, -5) when unknown). The points stay the caller's.
  void KnownGridExtension(int const &x0, int const &y0, int const &width, int const &height,
                          Vector2 const *points);
  // The next Update starts from predicted positions and pixel counts of all
  // spots, row-major. The arrays stay the caller's.
  void PredictedGrid(Vector2 const *points, float const *sizes);

  // 0; 1 plain mode failed (Failed tells why); 11 (custom) a known spot has
  // no region; 20 no complete 2 x 2 block of predicted spots;
  // KVX_INVALID_PARAMETERS without a store, regions or a usable known block.
  int Update();

  // The store, with the offset and the row stride that address it.
  DataArray<int> const *GetOutputSpot(int &offset, int &containerWidth) const;

  // Lines in (255, 255, 0) between neighbouring cells that hold regions.
  void DepictOutput(Data2D<unsigned char, 3> *image) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Region orders of the plain mode: by x + y and by y - x, ascending.
  static int RegionCompareYplusX(ConnectedRegion const *a, ConnectedRegion const *b);
  static int RegionCompareYminusX(ConnectedRegion const *a, ConnectedRegion const *b);
  // The unused region in the size window nearest to the target, scanning
  // from the first available: the first closer than sqrt(accept) is taken at
  // once (close). -1 when none is in the window.
  static int GetClosestRegionToTarget(RegionsUsed const &used, Vector2 const &target,
                                      float const &accept, unsigned const &lo, unsigned const &hi,
                                      float &bestDistance, bool &close);
  // Only a close candidate; it is marked used.
  static int FindProjectedRegionVeryCloseToTarget(RegionsUsed &used, Vector2 const &target,
                                                  float const &accept, unsigned const &lo,
                                                  unsigned const &hi);
  // A close candidate, or the nearest within the failure radius, that
  // passes the angle test about the reference point; it is marked used.
  static int FindProjectedRegion(RegionsUsed &used, Vector2 const &target, float const &accept,
                                 float const &failure, unsigned const &lo, unsigned const &hi,
                                 Vector2 const &reference, float const &angleLimit);
  // Whether the angle between target - reference and region - reference is
  // at most the limit (an undefined angle, from a zero vector, passes).
  static bool DoWePassAngleThreshold(Vector2 const &target, Vector2 const &region,
                                     Vector2 const &reference, float const &limit);
  // Whether the clamped cosine is so far above that of a limit in [0, pi]
  // that its arc cosine is within the limit whatever the rounding: acos
  // falls at least as fast as its argument rises, and 1e-9 dwarfs the
  // rounding of acos and cos. acos is the costly part of the angle test.
  static bool IsClearlyWithinAngle(double const &cosine, float const &limit);

protected:
  DetectGridRPTV() = default;
  ~DetectGridRPTV() override;

  // Where the next spot of a line should be, from the previous spot P and
  // the one before it Q (or the column step when there is none).
  struct Prediction
  {
    Vector2 Target;
    float StepSquared = 0.0f;
    float EstimatedSize = 0.0f;
    Vector2 Reference;
  };

  void GetEstimatedIncrements(Vector2 &incX) const { GetCornersAndIncrements(incX); }
  void GetCornersAndIncrements(Vector2 &incX) const;
  Prediction ProjectNextCoordinate(ConnectedRegion const &p, ConnectedRegion const &q) const;
  Prediction ProjectNextCoordinate(ConnectedRegion const &p, Vector2 const &incX) const;
  // The candidates' pixel-count window from the estimated size and the
  // sizes of the two spots it came from.
  void GetProjectedSizeRange(float const &estimate, unsigned const &a, unsigned const &b,
                             unsigned &lo, unsigned &hi) const;
  // Projects into the cell at `cell` from the set cells `a` (previous) and
  // `b` (before it), all store indices; k and angle both 0: only a close
  // candidate. The cell gets the region or -1.
  int FindProjectedRegionIdBase(int const &cell, int const &a, int const &b, float const &k,
                                float const &angle);
  int FindProjectedRegionId(int const &cell, int const &a, int const &b, float const &k,
                            float const &angle)
  {
    return FindProjectedRegionIdBase(cell, a, b, k, angle);
  }
  int FindProjectedRegionId(int const &cell, int const &a, int const &b)
  {
    return FindProjectedRegionIdBase(cell, a, b, m_FailureThreshold, m_MaxAngleThreshold);
  }
  // The plain mode's projection along a row (b = -1: from the column step).
  int FindProjectedRegionIdWithIncrements(int const &cell, int const &a, int const &b,
                                          Vector2 const &incX);
  // The first available region into the row's first cell.
  bool GetTopGridSpot(int const &rowStart);
  // The first two cells of a row.
  bool GetTopTwoGridSpots(int const &rowStart, Vector2 const &incX);
  void CheckRowFlip(int const &rowStart, int const &row);
  // Whether the 2 x 2 block with top-left cell (x, y) lies in the grid and
  // holds four regions.
  bool Check2by2(int const &x, int const &y) const;
  // The cell from the pairs of set cells to its right, left, below and
  // above, with the full thresholds; true when one gave a region.
  bool TryToProjectSpotFromAllDirections(int const &x, int const &y);
  // One visit of the cells just outside the block (sides, top and bottom,
  // corners) with the given failure factor and angle limit.
  void ExtendKnownGridWithMediatedEffort(int const &x0, int const &y0, int const &w, int const &h,
                                         float const &k, float const &angle);
  // The same cells from every direction; true when one cell was filled.
  bool ExtendKnownGridPassII(int const &x0, int const &y0, int const &w, int const &h);
  void ExtendKnownGrid(int const &x0, int const &y0, int const &w, int const &h);
  void ExtendKnownGrid() { ExtendKnownGrid(m_KnownX0, m_KnownY0, m_KnownWidth, m_KnownHeight); }
  // Grows the block ring by ring until it covers the grid.
  void ExtendKnownGridRepeatedly(int x0, int y0, int w, int h);
  int FindAndExtendPredictedSpots();
  void SortDataAndGetCorners(Vector2 &bottomRight, Vector2 &bottomLeft, Vector2 &topRight,
                             Vector2 &topLeft);
  // A candidate between 0.2 and 0.8 of the way along the step and less than
  // a quarter step to its side is preferred; otherwise FindProjectedRegion.
  int FindProjectedRegionCheckHalvsies(Prediction const &prediction, float const &failure,
                                       unsigned const &lo, unsigned const &hi,
                                       float const &angleLimit);

private:
  int PlainMode();
  bool IsPlainMode() const
  {
    return !(m_KnownX0 >= 0 && m_KnownY0 >= 0) && !(m_KnownPoints && m_PredictedSizes);
  }
  int KnownBlockMode();
  int CellId(int x, int y) const
  {
    return m_Container->GetGridSpotId(m_Container->GetGridSpot(x, y));
  }
  int Store(int x, int y) const { return m_Container->GetGridSpot(x, y); }
  // Visits the ring of cells just outside the block in the order of the
  // growth passes; `visit` returns true to stop.
  template <class Visit> bool VisitRing(int x0, int y0, int w, int h, Visit visit);

  Stack<ConnectedRegion> *m_Regions = nullptr;
  int m_Numx = 0;
  int m_Numy = 0;
  GridContainer *m_Container = nullptr;
  int m_Failed = 0;
  float m_ProjectionThreshold = -1.0f;
  float m_FailureThreshold = -1.0f;
  float m_LowSizeFractionalThreshold = -1.0f;
  float m_HighSizeFractionalThreshold = -1.0f;
  float m_MaxAngleThreshold = -1.0f;
  int m_KnownX0 = -1;
  int m_KnownY0 = -1;
  int m_KnownWidth = -1;
  int m_KnownHeight = -1;
  Vector2 const *m_KnownPoints = nullptr;
  float const *m_PredictedSizes = nullptr;

  RegionsUsed m_Used;
  bool m_FirstRowFlipped = false;

  kvxNoCopyMacro(DetectGridRPTV);
};
} // namespace kvx

#endif
