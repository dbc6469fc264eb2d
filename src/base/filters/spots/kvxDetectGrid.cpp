#include "kvxDetectGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvx
{
DetectGrid::~DetectGrid()
{
  if (m_Container)
  {
    ReleaseCountedObject(m_Container->OutputSpot);
    delete m_Container;
  }
}

int DetectGrid::RegionCompareYplusX(ConnectedRegion const *a, ConnectedRegion const *b)
{
  return a->Center[0] + a->Center[1] > b->Center[0] + b->Center[1] ? 1 : -1;
}

int DetectGrid::RegionCompareYminusX(ConnectedRegion const *a, ConnectedRegion const *b)
{
  return a->Center[1] - a->Center[0] > b->Center[1] - b->Center[0] ? 1 : -1;
}

Vector2 DetectGrid::CenterOf(int region) const
{
  ConnectedRegion const &r = (*m_Regions)[region];
  return Vector2(r.Center[0], r.Center[1]);
}

void DetectGrid::GetCornersAndIncrements(Vector2 &incX, Vector2 &incY) const
{
  int const n = m_Regions ? m_Regions->GetNumElements() : 0;
  if (n == 0 || m_Numx < 2 || m_Numy < 2)
  {
    incX = Vector2();
    incY = Vector2();
    return;
  }
  int tl = 0, br = 0, tr = 0, bl = 0;
  for (int i = 1; i < n; ++i)
  {
    ConnectedRegion const &r = (*m_Regions)[i];
    float const sum = r.Center[0] + r.Center[1];
    float const diff = r.Center[0] - r.Center[1];
    auto sumOf = [this](int k) { return (*m_Regions)[k].Center[0] + (*m_Regions)[k].Center[1]; };
    auto diffOf = [this](int k) { return (*m_Regions)[k].Center[0] - (*m_Regions)[k].Center[1]; };
    if (sum < sumOf(tl))
    {
      tl = i;
    }
    if (sum > sumOf(br))
    {
      br = i;
    }
    if (diff > diffOf(tr))
    {
      tr = i;
    }
    if (diff < diffOf(bl))
    {
      bl = i;
    }
  }
  Vector2 const TL = CenterOf(tl), BR = CenterOf(br), TR = CenterOf(tr), BL = CenterOf(bl);
  incX = ((TR - BL) + (BR - TL)) * (0.5f / float(m_Numx - 1));
  incY = ((BL - TR) + (BR - TL)) * (0.5f / float(m_Numy - 1));
}

Vector2 DetectGrid::ProjectNextCoordinate(Vector2 const &p1, Vector2 const *p2, Vector2 const &incX)
{
  if (!p2)
  {
    return p1 + incX;
  }
  return p1 + (p1 - *p2);
}

void DetectGrid::AdvanceStart(int &start) const
{
  short const *table = m_Container->OutputSpot->GetDataPointer();
  int const n = m_Regions->GetNumElements();
  while (start < n && table[start] >= 0)
  {
    ++start;
  }
}

void DetectGrid::Assign(int region)
{
  m_Container->OutputSpot->GetDataPointer()[region] = short(m_Container->NumSpots++);
}

int DetectGrid::FindNextSpot(int previous, int beforePrevious, Vector2 const &incX, int &start)
{
  Vector2 const p1 = CenterOf(previous);
  Vector2 p2;
  if (beforePrevious >= 0)
  {
    p2 = CenterOf(beforePrevious);
  }
  Vector2 const target = ProjectNextCoordinate(p1, beforePrevious >= 0 ? &p2 : nullptr, incX);
  short const *table = m_Container->OutputSpot->GetDataPointer();
  int const n = m_Regions->GetNumElements();
  int best = -1;
  float bestD = std::numeric_limits<float>::max();
  bool early = false;
  for (int i = start; i < n; ++i)
  {
    if (table[i] >= 0)
    {
      continue;
    }
    float const d = CenterOf(i).DistanceSquared(target);
    if (d < m_ProjectionThreshold)
    {
      best = i;
      early = true;
      break;
    }
    if (best < 0 || d < bestD)
    {
      best = i;
      bestD = d;
    }
  }
  if (best < 0)
  {
    kvxErrorMacro(<< "Failed to find the result within threshold: no region left");
    m_Failed = -1;
  }
  else if (!early && bestD > m_FailureThreshold)
  {
    kvxErrorMacro(<< "Failed to find the result within threshold: " << bestD << " is bigger than "
                  << m_FailureThreshold);
    m_Failed = -1;
  }
  AdvanceStart(start);
  return best;
}

bool DetectGrid::GetTopTwoSpots(int &start, Vector2 const &incX, int &first, int &second)
{
  AdvanceStart(start);
  if (start >= m_Regions->GetNumElements())
  {
    kvxErrorMacro(<< "No region left to start a row");
    m_Failed = -1;
    return false;
  }
  first = start;
  Assign(first);
  AdvanceStart(start);
  second = FindNextSpot(first, -1, incX, start);
  if (second < 0)
  {
    return false;
  }
  Assign(second);
  AdvanceStart(start);
  return true;
}

void DetectGrid::CheckRowFlip(int row, std::vector<int> const &rowSpots)
{
  bool const reversed = CenterOf(rowSpots.back()).Getx() < CenterOf(rowSpots.front()).Getx();
  if (reversed)
  {
    short *table = m_Container->OutputSpot->GetDataPointer();
    for (size_t k = 0; k < rowSpots.size(); ++k)
    {
      table[rowSpots[k]] = short(row * m_Numx + (m_Numx - 1 - int(k)));
    }
  }
  if (row == 0)
  {
    m_FirstRowFlipped = reversed;
  }
  else if (reversed && !m_FirstRowFlipped)
  {
    kvxErrorMacro(<< "Did not flip on an earlier row, but flipping on this one.");
    m_Failed = -2;
  }
  else if (!reversed && m_FirstRowFlipped)
  {
    kvxErrorMacro(<< "Flipped on an earlier row but not this one");
    m_Failed = -2;
  }
}

int DetectGrid::Update()
{
  if (m_Container)
  {
    ReleaseCountedObject(m_Container->OutputSpot);
    delete m_Container;
  }
  m_Container = new Container;
  m_Failed = 0;
  m_FirstRowFlipped = false;
  int const regions = m_Regions ? m_Regions->GetNumElements() : 0;
  int const cells = m_Numx > 0 && m_Numy > 0 ? m_Numx * m_Numy : 0;
  // The table is indexed by region: it holds every region even when there
  // are more regions than cells.
  m_Container->OutputSpot = DataArray<short>::New();
  m_Container->OutputSpot->SetNumElements(unsigned(std::max(cells, regions)));
  if (m_Container->OutputSpot->Allocate())
  {
    m_Failed = -1;
    return 1;
  }
  m_Container->OutputSpot->Fill(-1);
  if (!m_Regions || m_Numx < 2 || m_Numy < 2 || cells > std::numeric_limits<short>::max())
  {
    kvxErrorMacro(<< "Cannot detect a grid of " << m_Numx << " x " << m_Numy << " in "
                  << (m_Regions ? "the regions" : "no regions"));
    m_Failed = -1;
    return 1;
  }

  Vector2 incX;
  Vector2 incY;
  GetEstimatedIncrements(incX, incY);
  // Stable: regions of equal x + y keep their order, so the result never
  // depends on the sort.
  m_Regions->Sort(&DetectGrid::RegionCompareYplusX);
  for (int i = 0; i < regions; ++i)
  {
    ConnectedRegion const &r = (*m_Regions)[i];
    kvxMessageMacro(<< "Region: " << i << " : " << r.Label << " " << r.Center[0] << " "
                    << r.Center[1]);
  }

  int start = 0;
  std::vector<int> rowSpots;
  rowSpots.reserve(size_t(m_Numx));
  for (int row = 0; m_Failed == 0 && row < m_Numy; ++row)
  {
    int first = -1;
    int second = -1;
    if (!GetTopTwoSpots(start, incX, first, second))
    {
      break;
    }
    m_Failed = 0;
    ConnectedRegion const &a = (*m_Regions)[first];
    ConnectedRegion const &b = (*m_Regions)[second];
    kvxMessageMacro(<< "Row Start Region: " << a.Label << " " << a.Center[0] << "," << a.Center[1]);
    kvxMessageMacro(<< "          Region: " << b.Label << " " << b.Center[0] << "," << b.Center[1]);
    rowSpots.assign({first, second});
    for (int col = 2; col < m_Numx && m_Failed == 0; ++col)
    {
      int const next =
          FindNextSpot(rowSpots[size_t(col - 1)], rowSpots[size_t(col - 2)], incX, start);
      if (next < 0)
      {
        break;
      }
      Assign(next);
      AdvanceStart(start);
      rowSpots.push_back(next);
      ConnectedRegion const &r = (*m_Regions)[next];
      kvxMessageMacro(<< "          Region: " << r.Label << " " << r.Center[0] << ","
                      << r.Center[1]);
    }
    if (int(rowSpots.size()) == m_Numx)
    {
      CheckRowFlip(row, rowSpots);
    }
  }
  return m_Failed != 0 ? 1 : 0;
}

void DetectGrid::DepictOutput(Data2D<unsigned char, 3> *image)
{
  if (!image || !m_Container || !m_Regions || m_Numx < 1 || m_Numy < 1)
  {
    return;
  }
  int const cells = m_Numx * m_Numy;
  std::vector<int> x(size_t(cells), 0), y(size_t(cells), 0);
  std::vector<char> set(size_t(cells), 0);
  short const *table = m_Container->OutputSpot->GetDataPointer();
  int const n =
      std::min<int>(m_Regions->GetNumElements(), int(m_Container->OutputSpot->GetNumElements()));
  for (int i = 0; i < n; ++i)
  {
    int const cell = table[i];
    if (cell < 0 || cell >= cells)
    {
      continue;
    }
    ConnectedRegion const &r = (*m_Regions)[i];
    x[size_t(cell)] = int(std::floor(r.Center[0] + 0.5f));
    y[size_t(cell)] = int(std::floor(r.Center[1] + 0.5f));
    set[size_t(cell)] = 1;
  }
  unsigned char const colour[3] = {255, 255, 0};
  for (int j = 0; j < m_Numy; ++j)
  {
    for (int i = 0; i < m_Numx; ++i)
    {
      size_t const c = size_t(j * m_Numx + i);
      if (!set[c])
      {
        continue;
      }
      if (i + 1 < m_Numx && set[c + 1])
      {
        image->DrawLine(colour, x[c], y[c], x[c + 1], y[c + 1]);
      }
      if (j + 1 < m_Numy && set[c + size_t(m_Numx)])
      {
        image->DrawLine(colour, x[c], y[c], x[c + size_t(m_Numx)], y[c + size_t(m_Numx)]);
      }
    }
  }
}

void DetectGrid::SortDataAndGetCorners(Vector2 &bottomRight, Vector2 &bottomLeft, Vector2 &topRight,
                                       Vector2 &topLeft)
{
  if (!m_Regions || m_Regions->IsEmpty())
  {
    bottomRight = bottomLeft = topRight = topLeft = Vector2();
    return;
  }
  int const last = m_Regions->GetNumElements() - 1;
  m_Regions->Sort(&DetectGrid::RegionCompareYminusX);
  bottomLeft = CenterOf(last);
  topRight = CenterOf(0);
  m_Regions->Sort(&DetectGrid::RegionCompareYplusX);
  bottomRight = CenterOf(last);
  topLeft = CenterOf(0);
}

void DetectGrid::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "X grid m_Numx: " << m_Numx << "\n";
  os << indent << "Y grid m_Numy: " << m_Numy << "\n";
  os << indent << "m_Container: " << (m_Container ? " Not Null" : " NULL") << "\n";
  os << indent << "m_Regions: " << (m_Regions ? " Not Null" : " NULL") << "\n";
  os << indent << "ProjectionThreshold: " << m_ProjectionThreshold << "\n";
  os << indent << "FailureThreshold: " << m_FailureThreshold << "\n";
  os << indent << "Failed: " << m_Failed << "\n";
}
} // namespace kvx
