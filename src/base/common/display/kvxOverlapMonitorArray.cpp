#include "kvxOverlapMonitorArray.h"

#include "kvxClassInitializer.h"

namespace kvx
{
OverlapMonitorArray::OverlapMonitorArray()
{
  this->ReadColumnMajorOrder();
}

void OverlapMonitorArray::ReadColumnMajorOrder()
{
  ClassInitializer::Get("UseColumnMajorOrder", m_ColumnMajor, 0, 0, 1);
}

int OverlapMonitorArray::GetTotalInputPixelsNumx(int const &w) const
{
  return m_NumMonitorPerRow * w - (m_NumMonitorPerRow - 1) * m_DisplaySignalXOverlap;
}

int OverlapMonitorArray::GetTotalInputPixelsNumy(int const &h) const
{
  return m_NumMonitorPerColumn * h - (m_NumMonitorPerColumn - 1) * m_DisplaySignalYOverlap;
}

int OverlapMonitorArray::GetStartingInputPixelX(int const &c, int const &w) const
{
  return c * (w - m_DisplaySignalXOverlap);
}

int OverlapMonitorArray::GetStartingInputPixelY(int const &r, int const &h) const
{
  return r * (h - m_DisplaySignalYOverlap);
}

int OverlapMonitorArray::GetMonitorColumnPosition(int const &i) const
{
  int const divisor = m_ColumnMajor ? m_NumMonitorPerColumn : m_NumMonitorPerRow;
  if (divisor < 1)
  {
    kvxErrorMacro(<< "Monitor array has " << divisor << " monitors per "
                  << (m_ColumnMajor ? "column" : "row"));
    return -1;
  }
  return m_ColumnMajor ? i / divisor : i % divisor;
}

int OverlapMonitorArray::GetMonitorRowPosition(int const &i) const
{
  int const divisor = m_ColumnMajor ? m_NumMonitorPerColumn : m_NumMonitorPerRow;
  if (divisor < 1)
  {
    kvxErrorMacro(<< "Monitor array has " << divisor << " monitors per "
                  << (m_ColumnMajor ? "column" : "row"));
    return -1;
  }
  return m_ColumnMajor ? i % divisor : i / divisor;
}

void OverlapMonitorArray::Copy(OverlapMonitorArray const &other)
{
  m_NumMonitorPerRow = other.m_NumMonitorPerRow;
  m_NumMonitorPerColumn = other.m_NumMonitorPerColumn;
  m_DisplaySignalXOverlap = other.m_DisplaySignalXOverlap;
  m_DisplaySignalYOverlap = other.m_DisplaySignalYOverlap;
}

void OverlapMonitorArray::Reset()
{
  m_NumMonitorPerRow = -1;
  m_NumMonitorPerColumn = -1;
  m_DisplaySignalXOverlap = 0;
  m_DisplaySignalYOverlap = 0;
  this->ReadColumnMajorOrder();
}

void OverlapMonitorArray::PrintSelf(std::ostream &os, Indent indent) const
{
  this->Superclass::PrintSelf(os, indent);
  os << indent << "Projector Array ::(Numx,Numy) (" << m_NumMonitorPerRow << ","
     << m_NumMonitorPerColumn << ")\n";
  os << indent << "Projector Array Signal Overlap::(Numx,Numy) (" << m_DisplaySignalXOverlap << ","
     << m_DisplaySignalYOverlap << ")\n";
}
} // namespace kvx
