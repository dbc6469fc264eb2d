// kvx::SmoothBase is the base of the correspondence smoothers. A
// correspondence grid holds one 2-D point per node of a rectilinear
// measurement grid, node (i, j) at index j * nx + i; (-5, -5) marks an
// unknown node. Update smooths the points in place and fills the unknown
// ones.
//
//   smoother->SetMeasurementGrid(grid);          // only Numx, Numy are used
//   smoother->SetCorrespondences(points);
//   smoother->SetWeights(weights);               // second-derivative smoother
//   kvx::NumericalErrorWatch watch;
//   smoother->Update();
//   if (watch.Failed()) { ... the points were left as they were ... }
//
// Update returns nothing: a numerical failure goes through
// ReportNumericalError (see kvxReportNumericalError.h), bad input is logged,
// and in both cases the points are left unchanged.
#ifndef kvxSmoothBase_h
#define kvxSmoothBase_h

#include "kvxData2D.h"
#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxRectilinearGrid.h"
#include "kvxVector2.h"

namespace kvx
{
class SmoothBase : public Object
{
public:
  kvxTypeMacro(SmoothBase, Object);

  // Held with a reference (counted replacement).
  void SetMeasurementGrid(RectilinearGrid *grid) { SetCountedObject(m_MeasurementGrid, grid); }
  RectilinearGrid *GetMeasurementGrid() const { return m_MeasurementGrid; }
  void SetCorrespondences(DataArray<Vector2> *points)
  {
    SetCountedObject(m_Correspondences, points);
  }
  DataArray<Vector2> *GetCorrespondences() const { return m_Correspondences; }
  void SetWeights(DataArray<float> *weights) { SetCountedObject(m_Weights, weights); }
  DataArray<float> *GetWeights() const { return m_Weights; }

  virtual void Update() = 0;

  // Sets the pixel of every point (x and y truncated toward zero, clamped
  // into the image) to the three colour bytes; unknown points land on (0, 0).
  static void DepictCorrespondences(DataArray<Vector2> *points, Data2D<unsigned char, 3> *image,
                                    unsigned char const *colour);
  // The same for the held correspondences.
  void DepictOutput(Data2D<unsigned char, 3> *image, unsigned char const *colour) const;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SmoothBase() = default;
  ~SmoothBase() override;

  static int ZOKDepiction2005(int n) { return n + 1; }
  void MarkerFunctionA() {}

  // nx, ny and the correspondences checked for an Update: false (logged)
  // when something is missing or the array is shorter than the grid.
  bool CheckInputs(int minimumNodes, bool needWeights) const;

  RectilinearGrid *m_MeasurementGrid = nullptr;
  DataArray<Vector2> *m_Correspondences = nullptr;
  DataArray<float> *m_Weights = nullptr;

private:
  kvxNoCopyMacro(SmoothBase);
};
} // namespace kvx

#endif
