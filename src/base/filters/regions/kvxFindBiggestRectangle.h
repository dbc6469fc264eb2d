// kvx::FindBiggestRectangle finds, inside a one-channel mask, the widest
// axis-aligned rectangle of a given width-to-height ratio that lies on set
// pixels, centred vertically among the rows where it fits and horizontally
// within the room it has there. Each row of the mask stands for its longest
// run of set pixels only.
//
//   f->SetInput(mask); f->SetRatio(16.0f / 9.0f); f->Update();
//   // columns Getx0() .. Getx1() - 1, rows Gety0() .. Gety1() - 1
#ifndef kvxFindBiggestRectangle_h
#define kvxFindBiggestRectangle_h

#include "kvxData2D.h"
#include "kvxObject.h"

#include <vector>

namespace kvx
{
class FindBiggestRectangle : public Object
{
public:
  kvxTypeMacro(FindBiggestRectangle, Object);
  kvxNewMacro(FindBiggestRectangle);

  void SetInput(Data2D<unsigned char, 1> *const mask) { SetCountedObject(m_Input, mask); }
  Data2D<unsigned char, 1> *GetInput() const { return m_Input; }
  void SetRatio(float const &r) { m_Ratio = r; }
  float GetRatio() const { return m_Ratio; }
  void Setx0(int const &v) { m_x0 = v; }
  int Getx0() const { return m_x0; }
  void Sety0(int const &v) { m_y0 = v; }
  int Gety0() const { return m_y0; }
  void Setx1(int const &v) { m_x1 = v; }
  int Getx1() const { return m_x1; }
  void Sety1(int const &v) { m_y1 = v; }
  int Gety1() const { return m_y1; }

  // The rectangle into x0, y0, x1, y1 (x1, y1 one past the last column and
  // row). A ratio that is not positive, a missing input or a mask without set
  // pixels gives the empty rectangle 0, 0, 0, 0 (with a warning line).
  void Update();

  // The longest run of non-zero values of one row (the first of equally long
  // runs; start and length 0 without one); `row` is left just past the row.
  static void FindBiggestWidth(unsigned char const *&row, int const &width, int &start,
                               int &length);
  static void FindBiggestWidth(unsigned short const *&row, int const &width, int &start,
                               int &length);
  // Clears the flags of rows max(first - height + 1, 0) to last.
  static void BlockOutRows(char *flags, int const &height, int const &first, int const &last);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  FindBiggestRectangle() = default;
  ~FindBiggestRectangle() override;

  // The row table: start and length of every row's longest run.
  void GetWidths(int *lengths, int *starts);
  // One flag per row: whether a rectangle of the height may start there (no
  // row of the rectangle is narrower than the width). Owned by this object.
  char const *FindPossibleFirstRow(int const &height, int const *lengths, int const &width);
  // Whether a rectangle of the size fits with its top at `row`; when it does
  // the result is set to it, centred in the room the rows leave.
  int CheckPossibleStartRow(int const &row, int const &width, int const &height, int const *lengths,
                            int const *starts);
  // Whether some start row takes a rectangle of the width (the first one
  // found sets the result).
  int CanFindRec(int const &width, int const *lengths, int const *starts);
  // Places the rectangle of the width at the middle one of all start rows
  // that take it.
  void FindCenteredRec(int const &width, int const *lengths, int const *starts);

private:
  // The height of a rectangle of the width: floor(width / Ratio + 0.5),
  // limited to one row more than the mask has (no rectangle fits then).
  int HeightFor(int const &width) const;
  // For every start row r, the room left by rows r .. r + height - 1: the
  // largest run start and the smallest run end, by sliding-window extremes
  // (linear in the mask height whatever the rectangle's height).
  void FindRoom(int const &height, int const *lengths, int const *starts);

  int m_x0 = -1;
  int m_y0 = -1;
  int m_x1 = -1;
  int m_y1 = -1;
  float m_Ratio = -1.0f;
  Data2D<unsigned char, 1> *m_Input = nullptr;

  // Work space of one Update, reused between probes.
  std::vector<char> m_Flags;
  std::vector<int> m_Blocked;
  std::vector<int> m_Left;
  std::vector<int> m_Right;
  std::vector<int> m_Window;
  int m_RoomHeight = -1;

  kvxNoCopyMacro(FindBiggestRectangle);
};
} // namespace kvx

#endif
