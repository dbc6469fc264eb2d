#include "kvxDoublePoints.h"

#include "kvxSmartPointer.h"

namespace kvx
{
DoublePoints::~DoublePoints()
{
  ReleaseCountedObject(m_MeasurementGrid);
  ReleaseCountedObject(m_InputCorrespondences);
  ReleaseCountedObject(m_OutputGrid);
  ReleaseCountedObject(m_OutputCorrespondences);
}

namespace
{
// The mean of the set points among the two nearest samples; unset when
// neither is set, so that a hole never pulls its neighbours towards (-5, -5).
Vector2 LinearMidpoint(Vector2 const &a, Vector2 const &b)
{
  bool const hasA = a.IsInitialized() != 0;
  bool const hasB = b.IsInitialized() != 0;
  if (hasA && hasB)
  {
    return (a + b) * 0.5f;
  }
  if (hasA)
  {
    return a;
  }
  if (hasB)
  {
    return b;
  }
  return Vector2();
}
// The midpoint between end sample a and its neighbour b, on the parabola
// through a, b and c: a curved mapping bends in the last cell as elsewhere.
Vector2 EndMidpoint(Vector2 const &a, Vector2 const &b, Vector2 const &c)
{
  if (!a.IsInitialized() || !b.IsInitialized() || !c.IsInitialized())
  {
    return LinearMidpoint(a, b);
  }
  return (a * (3.0f / 8.0f) + b * (6.0f / 8.0f)) - c * (1.0f / 8.0f);
}
} // namespace

void DoublePoints::FillMidpoints(Vector2 *first, int m, int stride, bool endsOnTheBend)
{
  auto sample = [&](int k) -> Vector2 const & { return first[2 * k * stride]; };
  // The inner midpoints follow the cubic through the four nearest samples,
  // the two end midpoints the mean of the two nearest or, when asked, the
  // parabola through the three nearest; where one of those is unset they
  // fall back to the linear rule of the set ones among the two nearest.
  if (endsOnTheBend)
  {
    first[stride] = EndMidpoint(sample(0), sample(1), m > 2 ? sample(2) : Vector2());
    first[(2 * m - 3) * stride] =
        EndMidpoint(sample(m - 1), sample(m - 2), m > 2 ? sample(m - 3) : Vector2());
  }
  else
  {
    first[stride] = LinearMidpoint(sample(0), sample(1));
    first[(2 * m - 3) * stride] = LinearMidpoint(sample(m - 2), sample(m - 1));
  }
  for (int k = 1; k <= m - 3; ++k)
  {
    if (!sample(k - 1).IsInitialized() || !sample(k).IsInitialized() ||
        !sample(k + 1).IsInitialized() || !sample(k + 2).IsInitialized())
    {
      first[(2 * k + 1) * stride] = LinearMidpoint(sample(k), sample(k + 1));
      continue;
    }
    Vector2 const a = sample(k - 1) * (-1.0f / 16.0f);
    Vector2 const b = sample(k) * (9.0f / 16.0f);
    Vector2 const c = sample(k + 1) * (9.0f / 16.0f);
    Vector2 const d = sample(k + 2) * (1.0f / 16.0f);
    first[(2 * k + 1) * stride] = ((a + b) + c) - d;
  }
}

void DoublePoints::Update()
{
  if (!m_MeasurementGrid || !m_InputCorrespondences || !m_InputCorrespondences->GetDataPointer())
  {
    kvxErrorMacro(<< "Measurement grid or input correspondences not set");
    return;
  }
  int const nx = m_MeasurementGrid->GetNumx();
  int const ny = m_MeasurementGrid->GetNumy();
  if (nx < 2 || ny < 2)
  {
    kvxErrorMacro(<< "Cannot double a grid of " << nx << " x " << ny << " points");
    return;
  }
  if (m_InputCorrespondences->GetNumElements() < static_cast<unsigned int>(nx * ny))
  {
    kvxErrorMacro(<< "Grid of " << nx << " x " << ny << " points has only "
                  << m_InputCorrespondences->GetNumElements() << " correspondences");
    return;
  }
  int const outNx = 2 * nx - 1;
  int const outNy = 2 * ny - 1;

  auto grid = MakeNew<RectilinearGrid>();
  auto points = MakeNew<DataArray<Vector2>>();
  if (!grid || !points)
  {
    kvxErrorMacro(<< "Unable to allocate the doubled grid");
    return;
  }
  grid->SetOffsetx(m_MeasurementGrid->GetOffsetx());
  grid->SetOffsety(m_MeasurementGrid->GetOffsety());
  grid->SetSpacex(m_MeasurementGrid->GetSpacex() * 0.5f);
  grid->SetSpacey(m_MeasurementGrid->GetSpacey() * 0.5f);
  grid->SetNumx(outNx);
  grid->SetNumy(outNy);
  points->SetNumElements(static_cast<unsigned int>(outNx * outNy));
  if (points->Allocate() != KVX_SUCCESS)
  {
    return;
  }

  Vector2 const *in = m_InputCorrespondences->GetDataPointer();
  Vector2 *out = points->GetDataPointer();
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      out[2 * j * outNx + 2 * i] = in[j * nx + i];
    }
  }
  // Rows first, so that the cell centres come from the row midpoints.
  for (int j = 0; j < outNy; j += 2)
  {
    FillMidpoints(out + j * outNx, nx, 1, m_EndMidpointsOnTheBend);
  }
  for (int i = 0; i < outNx; ++i)
  {
    FillMidpoints(out + i, ny, outNx, m_EndMidpointsOnTheBend);
  }
  SetOutputGrid(grid);
  SetOutputCorrespondences(points);
}

void DoublePoints::UpdateNTimes(int const &n)
{
  for (int pass = 0; pass < n; ++pass)
  {
    SetOutputGrid(nullptr);
    SetOutputCorrespondences(nullptr);
    Update();
    if (!m_OutputGrid || !m_OutputCorrespondences)
    {
      return;
    }
    if (pass + 1 < n)
    {
      SetMeasurementGrid(m_OutputGrid);
      SetInputCorrespondences(m_OutputCorrespondences);
      SetOutputGrid(nullptr);
      SetOutputCorrespondences(nullptr);
    }
  }
}

void DoublePoints::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "MeasurementGrid ", m_MeasurementGrid);
  PrintObjectField(os, indent, "InputCorrespondences ", m_InputCorrespondences);
  PrintObjectField(os, indent, "OutputGrid ", m_OutputGrid);
  PrintObjectField(os, indent, "OutputCorrespondences ", m_OutputCorrespondences);
}
} // namespace kvx
