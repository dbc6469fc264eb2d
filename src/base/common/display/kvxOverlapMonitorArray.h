// kvx::OverlapMonitorArray describes a regular array of monitors whose input
// signals overlap: so many monitors per row and per column, sharing so many
// pixels with each neighbour. Older displays still use it (its use is
// reported as one to be phased out). Monitors are numbered row by row, or
// column by column when the setting "UseColumnMajorOrder" is 1.
#ifndef kvxOverlapMonitorArray_h
#define kvxOverlapMonitorArray_h

#include "kvxObject.h"

namespace kvx
{
class OverlapMonitorArray : public Object
{
  kvxTypeMacro(OverlapMonitorArray, Object);
  kvxNewMacro(OverlapMonitorArray);
  kvxNoCopyMacro(OverlapMonitorArray);

public:
  int GetNumMonitorPerRow() const { return m_NumMonitorPerRow; }
  void SetNumMonitorPerRow(int const &n) { m_NumMonitorPerRow = n; }
  int GetNumMonitorPerColumn() const { return m_NumMonitorPerColumn; }
  void SetNumMonitorPerColumn(int const &n) { m_NumMonitorPerColumn = n; }
  int GetDisplaySignalXOverlap() const { return m_DisplaySignalXOverlap; }
  void SetDisplaySignalXOverlap(int const &n) { m_DisplaySignalXOverlap = n; }
  int GetDisplaySignalYOverlap() const { return m_DisplaySignalYOverlap; }
  void SetDisplaySignalYOverlap(int const &n) { m_DisplaySignalYOverlap = n; }

  // The input width of a row of monitors of width w, overlaps counted once.
  int GetTotalInputPixelsNumx(int const &w) const;
  int GetTotalInputPixelsNumy(int const &h) const;
  // The first input pixel of column c (row r) for monitors of width w (h).
  int GetStartingInputPixelX(int const &c, int const &w) const;
  int GetStartingInputPixelY(int const &r, int const &h) const;
  // The column and row of monitor i; -1 (logged) while the count it divides
  // by is unset.
  int GetMonitorColumnPosition(int const &i) const;
  int GetMonitorRowPosition(int const &i) const;

  // The four numbers, not the column-major flag.
  void Copy(OverlapMonitorArray const &other);
  // Back to -1, -1, 0, 0; the flag is read again.
  void Reset();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  OverlapMonitorArray();
  ~OverlapMonitorArray() override = default;

  void ReadColumnMajorOrder();

  int m_NumMonitorPerRow = -1;
  int m_NumMonitorPerColumn = -1;
  int m_DisplaySignalXOverlap = 0;
  int m_DisplaySignalYOverlap = 0;
  int m_ColumnMajor = 0;
};
} // namespace kvx

#endif
