#include "kvxFindBiggestRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvx
{
namespace
{
template <class T> void LongestRun(T const *&row, int const &width, int &start, int &length)
{
  start = 0;
  length = 0;
  int runStart = -1;
  for (int x = 0; x < width; ++x)
  {
    if (row[x] != 0)
    {
      if (runStart < 0)
      {
        runStart = x;
      }
      // Strictly longer replaces: the first of equally long runs stays.
      if (x + 1 - runStart > length)
      {
        start = runStart;
        length = x + 1 - runStart;
      }
    }
    else
    {
      runStart = -1;
    }
  }
  row += width;
}
} // namespace

FindBiggestRectangle::~FindBiggestRectangle()
{
  ReleaseCountedObject(m_Input);
}

void FindBiggestRectangle::FindBiggestWidth(unsigned char const *&row, int const &width, int &start,
                                            int &length)
{
  LongestRun(row, width, start, length);
}

void FindBiggestRectangle::FindBiggestWidth(unsigned short const *&row, int const &width,
                                            int &start, int &length)
{
  LongestRun(row, width, start, length);
}

void FindBiggestRectangle::BlockOutRows(char *flags, int const &height, int const &first,
                                        int const &last)
{
  for (int r = std::max(first - height + 1, 0); r <= last; ++r)
  {
    flags[r] = 0;
  }
}

void FindBiggestRectangle::GetWidths(int *lengths, int *starts)
{
  unsigned char const *row = m_Input->GetDataPointer();
  int const width = m_Input->GetWidth();
  for (int y = 0; y < m_Input->GetHeight(); ++y)
  {
    FindBiggestWidth(row, width, starts[y], lengths[y]);
  }
}

char const *FindBiggestRectangle::FindPossibleFirstRow(int const &height, int const *lengths,
                                                       int const &width)
{
  int const rows = m_Input->GetHeight();
  // One flag past the last row: an empty rectangle (height 0) may also
  // start below the mask's last row.
  m_Flags.assign(size_t(rows) + 1, 1);
  // Each block of too-narrow rows clears the start rows whose rectangle
  // would cover one of them (the rows BlockOutRows clears), added up as a
  // difference table so that tall rectangles cost no more than short ones.
  m_Blocked.assign(size_t(rows) + 1, 0);
  for (int y = 0; y < rows;)
  {
    if (lengths[y] >= width)
    {
      ++y;
      continue;
    }
    int const first = y;
    while (y < rows && lengths[y] < width)
    {
      ++y;
    }
    int const last = y - 1;
    int const from = std::max(first - height + 1, 0);
    if (from <= last)
    {
      ++m_Blocked[size_t(from)];
      --m_Blocked[size_t(last) + 1];
    }
  }
  int depth = 0;
  for (int y = 0; y < rows; ++y)
  {
    depth += m_Blocked[size_t(y)];
    if (depth > 0)
    {
      m_Flags[size_t(y)] = 0;
    }
  }
  return m_Flags.data();
}

void FindBiggestRectangle::FindRoom(int const &height, int const *lengths, int const *starts)
{
  int const rows = m_Input->GetHeight();
  int const maskWidth = m_Input->GetWidth();
  int const count = rows - height + 1;
  m_RoomHeight = height;
  m_Left.assign(size_t(std::max(count, 0)), 0);
  m_Right.assign(size_t(std::max(count, 0)), maskWidth);
  if (count <= 0 || height <= 0)
  {
    return;
  }
  // Monotone queues of row indices: the front is the window's largest start
  // (left) or smallest end (right).
  m_Window.assign(size_t(2) * size_t(rows), 0);
  int *maxQ = m_Window.data();
  int *minQ = m_Window.data() + rows;
  int maxHead = 0, maxTail = 0, minHead = 0, minTail = 0;
  for (int y = 0; y < rows; ++y)
  {
    while (maxTail > maxHead && starts[maxQ[maxTail - 1]] <= starts[y])
    {
      --maxTail;
    }
    maxQ[maxTail++] = y;
    int const end = starts[y] + lengths[y];
    while (minTail > minHead && starts[minQ[minTail - 1]] + lengths[minQ[minTail - 1]] >= end)
    {
      --minTail;
    }
    minQ[minTail++] = y;
    int const r = y - height + 1;
    if (r < 0)
    {
      continue;
    }
    while (maxQ[maxHead] < r)
    {
      ++maxHead;
    }
    while (minQ[minHead] < r)
    {
      ++minHead;
    }
    m_Left[size_t(r)] = std::max(0, starts[maxQ[maxHead]]);
    m_Right[size_t(r)] = std::min(maskWidth, starts[minQ[minHead]] + lengths[minQ[minHead]]);
  }
}

int FindBiggestRectangle::CheckPossibleStartRow(int const &row, int const &width, int const &height,
                                                int const *lengths, int const *starts)
{
  if (m_RoomHeight != height)
  {
    FindRoom(height, lengths, starts);
  }
  if (row < 0 || size_t(row) >= m_Left.size())
  {
    return 0;
  }
  int const left = m_Left[size_t(row)];
  int const right = m_Right[size_t(row)];
  if (right - left < width)
  {
    return 0;
  }
  m_y0 = row;
  m_y1 = row + height;
  m_x0 = left + (right - left - width) / 2;
  m_x1 = m_x0 + width;
  return 1;
}

int FindBiggestRectangle::HeightFor(int const &width) const
{
  float const h = std::floor(float(width) / m_Ratio + 0.5f);
  int const rows = m_Input->GetHeight();
  return h > float(rows) ? rows + 1 : int(h);
}

int FindBiggestRectangle::CanFindRec(int const &width, int const *lengths, int const *starts)
{
  int const height = HeightFor(width);
  int const rows = m_Input->GetHeight();
  if (height > rows)
  {
    return 0;
  }
  char const *flags = FindPossibleFirstRow(height, lengths, width);
  for (int r = 0; r <= rows - height; ++r)
  {
    if (flags[r] && CheckPossibleStartRow(r, width, height, lengths, starts))
    {
      return 1;
    }
  }
  return 0;
}

void FindBiggestRectangle::FindCenteredRec(int const &width, int const *lengths, int const *starts)
{
  int const height = HeightFor(width);
  int const rows = m_Input->GetHeight();
  std::vector<int> fits;
  if (height <= rows)
  {
    char const *flags = FindPossibleFirstRow(height, lengths, width);
    for (int r = 0; r <= rows - height; ++r)
    {
      if (flags[r] && CheckPossibleStartRow(r, width, height, lengths, starts))
      {
        fits.push_back(r);
      }
    }
  }
  if (fits.empty())
  {
    m_x0 = m_y0 = m_x1 = m_y1 = 0;
    return;
  }
  CheckPossibleStartRow(fits[fits.size() / 2], width, height, lengths, starts);
}

void FindBiggestRectangle::Update()
{
  m_RoomHeight = -1;
  bool const hasMask =
      m_Input && m_Input->GetDataPointer() && m_Input->GetWidth() > 0 && m_Input->GetHeight() > 0 &&
      uint64_t(m_Input->GetWidth()) * uint64_t(m_Input->GetHeight()) <= m_Input->GetNumElements();
  // The height is width / Ratio: a ratio that is not positive has no
  // rectangle, and neither has a mask without pixels.
  if (!hasMask || !(m_Ratio > 0.0f))
  {
    kvxWarningMacro(<< "No rectangle of ratio " << m_Ratio << " in "
                    << (hasMask ? "the mask" : "a missing mask"));
    m_x0 = m_y0 = m_x1 = m_y1 = 0;
    return;
  }
  int const rows = m_Input->GetHeight();
  std::vector<int> lengths(size_t(rows), 0);
  std::vector<int> starts(size_t(rows), 0);
  GetWidths(lengths.data(), starts.data());
  int const maxW = *std::max_element(lengths.begin(), lengths.end());
  if (maxW == 0)
  {
    kvxWarningMacro(<< "No rectangle in a mask without set pixels");
    m_x0 = m_y0 = m_x1 = m_y1 = 0;
    return;
  }
  int lo = 0;
  int hi = maxW;
  int w = int(maxW * 0.7);
  while (hi != lo)
  {
    if (CanFindRec(w, lengths.data(), starts.data()))
    {
      lo = w;
    }
    else if (w == hi)
    {
      hi = hi - 1;
    }
    else
    {
      hi = w;
    }
    w = (lo + hi + 1) / 2;
  }
  FindCenteredRec(lo, lengths.data(), starts.data());
}

void FindBiggestRectangle::PrintSelf(std::ostream &os, Indent indent) const
{
  Object::PrintSelf(os, indent);
  os << indent << "x0    :" << m_x0 << "\n";
  os << indent << "y0    :" << m_y0 << "\n";
  os << indent << "x1    :" << m_x1 << "\n";
  os << indent << "y1    :" << m_y1 << "\n";
  os << indent << "Ratio :" << m_Ratio << "\n";
  PrintObjectField(os, indent, "Input :", m_Input);
}
} // namespace kvx
