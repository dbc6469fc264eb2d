// kvx::DoublePoints refines a correspondence grid: nx x ny points on a
// rectilinear measurement grid become (2nx - 1) x (2ny - 1) points on a grid
// of half the spacing. The old points stay at the even nodes; the midpoints
// come from cubic interpolation along rows, then along columns (linear next
// to the ends, or on the parabola through the three nearest samples when
// asked: a curved mapping then bends in the last cell too). Unset points (-5, -5) are left out of
// every average: a midpoint next to a hole takes its set neighbour, one between two holes stays
// unset. UpdateNTimes repeats the refinement.
//
//   auto d = kvx::MakeNew<kvx::DoublePoints>();
//   d->SetMeasurementGrid(grid);              // at least 2 x 2 nodes
//   d->SetInputCorrespondences(points);       // nx * ny points, row order
//   d->UpdateNTimes(3);
//   d->GetOutputGrid(); d->GetOutputCorrespondences();
#ifndef kvxDoublePoints_h
#define kvxDoublePoints_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"

namespace kvx
{
class DoublePoints : public Object
{
public:
  kvxTypeMacro(DoublePoints, Object);
  kvxNewMacro(DoublePoints);

  void SetMeasurementGrid(RectilinearGrid *grid) { SetCountedObject(m_MeasurementGrid, grid); }
  RectilinearGrid *GetMeasurementGrid() const { return m_MeasurementGrid; }
  void SetInputCorrespondences(DataArray<Vector2> *points)
  {
    SetCountedObject(m_InputCorrespondences, points);
  }
  DataArray<Vector2> *GetInputCorrespondences() const { return m_InputCorrespondences; }
  void SetOutputGrid(RectilinearGrid *grid) { SetCountedObject(m_OutputGrid, grid); }
  RectilinearGrid *GetOutputGrid() const { return m_OutputGrid; }
  void SetOutputCorrespondences(DataArray<Vector2> *points)
  {
    SetCountedObject(m_OutputCorrespondences, points);
  }
  DataArray<Vector2> *GetOutputCorrespondences() const { return m_OutputCorrespondences; }
  // The end midpoints on the parabola through the three samples nearest the
  // end; off (their mean) by default.
  void SetEndMidpointsOnTheBend(bool const &on) { m_EndMidpointsOnTheBend = on; }
  bool GetEndMidpointsOnTheBend() const { return m_EndMidpointsOnTheBend; }

  // One doubling into new output fields. Missing or too small input is
  // logged and leaves the output fields as they were.
  void Update();
  // n doublings, each output feeding the next; nothing for n <= 0.
  void UpdateNTimes(int const &n);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  DoublePoints() = default;
  ~DoublePoints() override;

  int MarkerFunctionC() { return 0; }

  // The midpoint rule on the m known samples at the even positions 0, 2, ...
  // of a line: first = line start, stride between neighbouring positions.
  static void FillMidpoints(Vector2 *first, int m, int stride, bool endsOnTheBend);

private:
  RectilinearGrid *m_MeasurementGrid = nullptr;
  DataArray<Vector2> *m_InputCorrespondences = nullptr;
  RectilinearGrid *m_OutputGrid = nullptr;
  DataArray<Vector2> *m_OutputCorrespondences = nullptr;
  bool m_EndMidpointsOnTheBend = false;

  kvxNoCopyMacro(DoublePoints);
};
} // namespace kvx

#endif
