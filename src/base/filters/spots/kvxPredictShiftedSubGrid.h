// kvx::PredictShiftedSubGrid predicts where the spots of a grid shifted by a
// fraction of a cell will appear in the camera: inside every cell of the
// detected (unshifted) grid it interpolates the point at that fraction,
// with the squared length of the cell's shortest side as its reliability.
//
//   p->SetInputGridData(detected); p->SetInputNumx(40); p->SetInputNumy(25);
//   p->SetOutputNumx(39); p->SetOutputNumy(24);
//   p->SetFractionalShiftx(0.5f); p->SetFractionalShifty(0.5f);
//   p->Update();  // GetOutputGridData(), GetOutputGridPrecisionSquared()
#ifndef kvxPredictShiftedSubGrid_h
#define kvxPredictShiftedSubGrid_h

#include "kvxDataArray.h"
#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class PredictShiftedSubGrid : public Object
{
public:
  kvxTypeMacro(PredictShiftedSubGrid, Object);
  kvxNewMacro(PredictShiftedSubGrid);

  void SetFractionalShiftx(float const &v) { m_FractionalShiftx = v; }
  float GetFractionalShiftx() const { return m_FractionalShiftx; }
  void SetFractionalShifty(float const &v) { m_FractionalShifty = v; }
  float GetFractionalShifty() const { return m_FractionalShifty; }
  void SetInputNumx(int const &v) { m_InputNumx = v; }
  int GetInputNumx() const { return m_InputNumx; }
  void SetInputNumy(int const &v) { m_InputNumy = v; }
  int GetInputNumy() const { return m_InputNumy; }
  // InputNumx - 1 or InputNumx (the last column then extrapolated).
  void SetOutputNumx(int const &v) { m_OutputNumx = v; }
  int GetOutputNumx() const { return m_OutputNumx; }
  void SetOutputNumy(int const &v) { m_OutputNumy = v; }
  int GetOutputNumy() const { return m_OutputNumy; }
  kvxSetObjectMacro(OutputGridData, DataArray<Vector2>);
  kvxGetObjectMacro(OutputGridData, DataArray<Vector2>);
  kvxSetObjectMacro(InputGridData, DataArray<Vector2>);
  kvxGetObjectMacro(InputGridData, DataArray<Vector2>);
  kvxSetObjectMacro(OutputGridPrecisionSquared, DataArray<float>);
  kvxGetObjectMacro(OutputGridPrecisionSquared, DataArray<float>);

  // Fills the output points and precisions (creating the arrays when not
  // set; a created precision array starts at -1, which marks points not
  // predicted). Inconsistent sizes are logged and nothing is predicted.
  void Update();

  // The smallest squared distance between neighbouring valid input points;
  // the largest finite float when there is none.
  float FindMinAdjacentDistanceSquared();

protected:
  PredictShiftedSubGrid() = default;
  ~PredictShiftedSubGrid() override;

  // The point at (fx, fy) of the cell p00 (top left), p10 (its right
  // neighbour), p01 (below p00), p11; nothing written when a corner is
  // missing.
  static void PredictPoint(Vector2 const &p00, Vector2 const &p10, Vector2 const &p01,
                           Vector2 const &p11, float const &fx, float const &fy, float &precision,
                           Vector2 &result);
  // One row of cells (input row `row`) with the vertical fraction fy.
  void InterpolateRow(int const &row, float const &fy, int &output);

private:
  float m_FractionalShiftx = -1.0f;
  float m_FractionalShifty = -1.0f;
  int m_InputNumx = -1;
  int m_InputNumy = -1;
  int m_OutputNumx = -1;
  int m_OutputNumy = -1;
  DataArray<Vector2> *m_OutputGridData = nullptr;
  DataArray<Vector2> *m_InputGridData = nullptr;
  DataArray<float> *m_OutputGridPrecisionSquared = nullptr;

  kvxNoCopyMacro(PredictShiftedSubGrid);
};
} // namespace kvx

#endif
