#include "kvxPredictShiftedSubGrid.h"

#include "kvxSmartPointer.h"

#include <limits>

namespace kvx
{
PredictShiftedSubGrid::~PredictShiftedSubGrid()
{
  ReleaseCountedObject(m_OutputGridData);
  ReleaseCountedObject(m_InputGridData);
  ReleaseCountedObject(m_OutputGridPrecisionSquared);
}

void PredictShiftedSubGrid::PredictPoint(Vector2 const &p00, Vector2 const &p10, Vector2 const &p01,
                                         Vector2 const &p11, float const &fx, float const &fy,
                                         float &precision, Vector2 &result)
{
  if (!p00.IsInitialized() || !p10.IsInitialized() || !p01.IsInitialized() || !p11.IsInitialized())
  {
    return;
  }
  float p = p00.DistanceSquared(p10);
  for (float const side :
       {p00.DistanceSquared(p01), p01.DistanceSquared(p11), p11.DistanceSquared(p10)})
  {
    if (side < p)
    {
      p = side;
    }
  }
  precision = p;
  Vector2 const a = p00 + (p10 - p00) * fx;
  Vector2 const b = p01 + (p11 - p01) * fx;
  result = a + (b - a) * fy;
}

void PredictShiftedSubGrid::InterpolateRow(int const &row, float const &fy, int &output)
{
  Vector2 const *in = m_InputGridData->GetDataPointer() + row * m_InputNumx;
  Vector2 *out = m_OutputGridData->GetDataPointer();
  float *precision = m_OutputGridPrecisionSquared->GetDataPointer();
  for (int i = 0; i < m_InputNumx - 1; ++i, ++output)
  {
    PredictPoint(in[i], in[i + 1], in[i + m_InputNumx], in[i + 1 + m_InputNumx], m_FractionalShiftx,
                 fy, precision[output], out[output]);
  }
  if (m_OutputNumx == m_InputNumx)
  {
    // One more point beyond the last column, from the last cell.
    int const i = m_InputNumx - 2;
    PredictPoint(in[i], in[i + 1], in[i + m_InputNumx], in[i + 1 + m_InputNumx],
                 m_FractionalShiftx + 1.0f, fy, precision[output], out[output]);
    ++output;
  }
}

void PredictShiftedSubGrid::Update()
{
  int64_t const inputCount = int64_t(m_InputNumx) * m_InputNumy;
  int64_t const outputCount = int64_t(m_OutputNumx) * m_OutputNumy;
  bool const sizesFit = m_InputGridData && m_InputNumx >= 2 && m_InputNumy >= 2 &&
                        (m_OutputNumx == m_InputNumx || m_OutputNumx == m_InputNumx - 1) &&
                        (m_OutputNumy == m_InputNumy || m_OutputNumy == m_InputNumy - 1) &&
                        int64_t(m_InputGridData->GetNumElements()) >= inputCount &&
                        m_InputGridData->GetDataPointer();
  if (!sizesFit)
  {
    kvxErrorMacro(<< "Cannot predict a grid of " << m_OutputNumx << " x " << m_OutputNumy
                  << " from one of " << m_InputNumx << " x " << m_InputNumy);
    return;
  }
  if (!m_OutputGridData)
  {
    auto points = MakeNew<DataArray<Vector2>>();
    points->SetNumElements(unsigned(outputCount));
    if (points->Allocate())
    {
      return;
    }
    SetOutputGridData(points.Get());
  }
  if (!m_OutputGridPrecisionSquared)
  {
    auto precision = MakeNew<DataArray<float>>();
    precision->SetNumElements(m_OutputGridData->GetNumElements());
    if (precision->Allocate())
    {
      return;
    }
    precision->Fill(-1.0f);
    SetOutputGridPrecisionSquared(precision.Get());
  }
  if (int64_t(m_OutputGridData->GetNumElements()) < outputCount ||
      int64_t(m_OutputGridPrecisionSquared->GetNumElements()) < outputCount ||
      !m_OutputGridData->GetDataPointer() || !m_OutputGridPrecisionSquared->GetDataPointer())
  {
    kvxErrorMacro(<< "Output arrays hold fewer than " << outputCount << " values");
    return;
  }
  int output = 0;
  for (int row = 0; row < m_InputNumy - 1; ++row)
  {
    InterpolateRow(row, m_FractionalShifty, output);
  }
  if (m_OutputNumy == m_InputNumy)
  {
    // One more row of points below the last, from the last row of cells.
    InterpolateRow(m_InputNumy - 2, m_FractionalShifty + 1.0f, output);
  }
}

float PredictShiftedSubGrid::FindMinAdjacentDistanceSquared()
{
  float best = std::numeric_limits<float>::max();
  if (!m_InputGridData || !m_InputGridData->GetDataPointer() || m_InputNumx < 2 ||
      m_InputNumy < 2 ||
      int64_t(m_InputGridData->GetNumElements()) < int64_t(m_InputNumx) * m_InputNumy)
  {
    return best;
  }
  Vector2 const *in = m_InputGridData->GetDataPointer();
  for (int j = 0; j < m_InputNumy - 1; ++j)
  {
    for (int i = 0; i < m_InputNumx - 1; ++i)
    {
      Vector2 const &p = in[j * m_InputNumx + i];
      if (!p.IsInitialized())
      {
        continue;
      }
      Vector2 const &right = in[j * m_InputNumx + i + 1];
      Vector2 const &below = in[(j + 1) * m_InputNumx + i];
      if (right.IsInitialized() && p.DistanceSquared(right) < best)
      {
        best = p.DistanceSquared(right);
      }
      if (below.IsInitialized() && p.DistanceSquared(below) < best)
      {
        best = p.DistanceSquared(below);
      }
    }
  }
  return best;
}
} // namespace kvx
