// kvx::DetectGrid gives every connected region of a camera picture of a
// projected Numx x Numy spot grid its place in the grid: row by row it walks
// from the first spot of a row to the next by predicting where the next
// spot should be and taking the nearest unused region. The result is a
// table from region (in the order Update leaves the stack: sorted by x + y)
// to grid index row x Numx + column, -1 for a region without one.
//
//   g->SetRegions(regions); g->SetGridSize(4, 3);
//   g->SetProjectionThreshold(100); g->SetFailureThreshold(400);
//   if (g->Update() == 0) table = g->GetOutputSpot();
#ifndef kvxDetectGrid_h
#define kvxDetectGrid_h

#include "kvxConnectedRegion.h"
#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxStack.h"
#include "kvxVector2.h"

#include <vector>

namespace kvx
{
class DetectGrid : public Object
{
public:
  kvxTypeMacro(DetectGrid, Object);
  kvxNewMacro(DetectGrid);

  // The user's regions, neither counted nor owned; Update sorts them.
  void SetRegions(Stack<ConnectedRegion> *regions) { m_Regions = regions; }
  void SetNumx(int const &n) { m_Numx = n; }
  void SetNumy(int const &n) { m_Numy = n; }
  void SetGridSize(int const &numx, int const &numy)
  {
    m_Numx = numx;
    m_Numy = numy;
  }
  int GetNumx() const { return m_Numx; }
  int GetNumy() const { return m_Numy; }
  // Squared distances in pixels^2: a candidate closer than ProjectionThreshold
  // to the prediction is taken at once; a best candidate farther than
  // FailureThreshold fails the search (and is still taken).
  void SetProjectionThreshold(float const &t) { m_ProjectionThreshold = t; }
  float GetProjectionThreshold() const { return m_ProjectionThreshold; }
  void SetFailureThreshold(float const &t) { m_FailureThreshold = t; }
  float GetFailureThreshold() const { return m_FailureThreshold; }
  // 0, -1 (a spot beyond the failure threshold or none left) or -2 (the
  // row direction changed between rows).
  void SetFailed(int f) { m_Failed = f; }
  int GetFailed() const { return m_Failed; }

  // 0 when every row was completed without failure, 1 otherwise (Failed
  // tells why). Grids below 2 x 2 or a missing region stack give 1 with
  // Failed -1.
  int Update();

  // One entry per region of the sorted stack (the table has Numx x Numy
  // entries, or one per region when there are more regions than cells);
  // null before the first Update.
  DataArray<short> *GetOutputSpot() const
  {
    return m_Container ? m_Container->OutputSpot : nullptr;
  }

  // Lines in (255, 255, 0) between the centres of neighbouring cells.
  void DepictOutput(Data2D<unsigned char, 3> *image);

  // Sort orders for the region stack: by x + y and by y - x, ascending
  // (1 when the first key is larger, else -1).
  static int RegionCompareYplusX(ConnectedRegion const *a, ConnectedRegion const *b);
  static int RegionCompareYminusX(ConnectedRegion const *a, ConnectedRegion const *b);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  DetectGrid() = default;
  ~DetectGrid() override;

  // The output record: the region-to-grid-index table and the count of
  // spots assigned so far.
  struct Container
  {
    DataArray<short> *OutputSpot = nullptr;
    int NumSpots = 0;
  };

  // Column and row steps from the four corner regions (top-left smallest
  // x + y, bottom-right largest x + y, top-right largest x - y, bottom-left
  // smallest x - y; the first region met wins ties).
  void GetCornersAndIncrements(Vector2 &incX, Vector2 &incY) const;
  void GetEstimatedIncrements(Vector2 &incX, Vector2 &incY) const
  {
    GetCornersAndIncrements(incX, incY);
  }
  // p1 + incX without a spot before p1, else p1 + (p1 - p2).
  static Vector2 ProjectNextCoordinate(Vector2 const &p1, Vector2 const *p2, Vector2 const &incX);
  // The unassigned region nearest to the prediction from `previous` (and
  // the one before it, -1 for none), searching from `start`, which then
  // moves past assigned regions; -1 when no region is left.
  int FindNextSpot(int previous, int beforePrevious, Vector2 const &incX, int &start);
  // The row's first spot (the unassigned region of smallest x + y) and the
  // second found from it; false (Failed -1) when the regions ran out.
  bool GetTopTwoSpots(int &start, Vector2 const &incX, int &first, int &second);
  // Reverses a row found from right to left; -2 when its direction
  // disagrees with the first row's.
  void CheckRowFlip(int row, std::vector<int> const &rowSpots);
  // The four corner centres, from the two sorts (the stack is left sorted
  // by x + y).
  void SortDataAndGetCorners(Vector2 &bottomRight, Vector2 &bottomLeft, Vector2 &topRight,
                             Vector2 &topLeft);

private:
  Vector2 CenterOf(int region) const;
  void Assign(int region);
  void AdvanceStart(int &start) const;

  Stack<ConnectedRegion> *m_Regions = nullptr;
  int m_Numx = 0;
  int m_Numy = 0;
  Container *m_Container = nullptr;
  int m_Failed = 0;
  float m_ProjectionThreshold = -1.0f;
  float m_FailureThreshold = -1.0f;
  // Whether the first row was found from right to left.
  bool m_FirstRowFlipped = false;

  kvxNoCopyMacro(DetectGrid);
};
} // namespace kvx

#endif
