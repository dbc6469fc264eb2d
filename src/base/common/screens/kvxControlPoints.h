// kvx::ControlPoints is a numx x numy array of 2-D points in grid order (point
// (i, j) is element j * numx + i): the control points a user places on the
// screen. Unplaced points are (-5, -5). The points are kept between runs in a
// small text file:
//
//   numx numy
//   x y          (numx * numy lines, i fastest)
//
//   auto cp = kvx::MakeNew<kvx::ControlPoints>();
//   cp->SetNumx(2); cp->SetNumy(2); cp->Allocate();
//   cp->SetPoint(1, 0) = kvx::Vector2(10, 0);
//   cp->WriteToFile(name);
#ifndef kvxControlPoints_h
#define kvxControlPoints_h

#include "kvxData2D.h"
#include "kvxObject.h"
#include "kvxVector2.h"

namespace kvx
{
class ControlPoints : public Object
{
  kvxTypeMacro(ControlPoints, Object);
  kvxNewMacro(ControlPoints);
  kvxNoCopyMacro(ControlPoints);

public:
  // Files claiming more points than this are refused before anything is
  // allocated.
  static constexpr int MaxNumPoints = 1 << 20;

  using PointArray = Data2D<Vector2, 1>;
  kvxSetObjectMacro(Points, PointArray);
  kvxGetObjectMacro(Points, PointArray);

  void SetNumx(int const &n);
  void SetNumy(int const &n);
  int GetNumx() const;
  int GetNumy() const;
  // The element count of the point array.
  int GetNumPoints() const;

  // numx * numy points, all undefined; a block held before is freed first.
  void Allocate();

  Vector2 &GetPoint(int const &k) { return this->PointAt(k); }
  Vector2 &SetPoint(int const &k) { return this->PointAt(k); }
  Vector2 &GetPoint(int const &i, int const &j) { return this->PointAt(j * this->GetNumx() + i); }
  Vector2 &SetPoint(int const &i, int const &j) { return this->PointAt(j * this->GetNumx() + i); }
  Vector2 const &GetPoint(int const &k) const;
  Vector2 const &GetPoint(int const &i, int const &j) const
  {
    return this->GetPoint(j * this->GetNumx() + i);
  }

  // Every point becomes (-5, -5).
  void Reset();
  // 1 when there is at least one point and none is undefined.
  int IsInitialized() const;

  // 0, or KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING.
  int WriteToFile(char const *name) const;
  // Reads the file into a new point array: 0; KVX_UNABLE_TO_OPEN_FILE_FOR_READING;
  // KVX_UNABLE_TO_READ_NUM_FROM_FILE for bad counts (custom text) or too few
  // points (those read so far are kept, the rest undefined).
  int ReadFromFile(char const *name);
  // Reads the file only when its numx and numy equal the current ones
  // (KVX_FAILURE otherwise, points unchanged); 0 without reading when there
  // are no points yet.
  int ReadFromFileWithParametersKnown(char const *name);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ControlPoints();
  ~ControlPoints() override;

  // Element k; an index outside the array gives a scratch point (logged), so
  // a bad index never writes outside the block.
  Vector2 &PointAt(int k);

  Data2D<Vector2, 1> *m_Points = nullptr;
  Vector2 m_Scratch;
};
} // namespace kvx

#endif
