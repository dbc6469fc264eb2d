// kvx::GridOfRectangles<T> draws the spot pattern a projector shows: a grid
// of filled rectangles (Foreground) on a Background, in an output whose size
// the user sets (the projector's monitor). Numx and Numy are the spots whose
// whole rectangle fits; the drawn columns and rows can be limited to a block
// and thinned by steps; the last drawn spot can be left out so that the
// orientation of a partial pattern can be told.
//
//   auto *g = kvx::GridOfRectangles<kvx::Data2D<unsigned char,3>>::New();
//   g->GetOutput()->SetWidth(w); g->GetOutput()->SetHeight(h);
//   g->SetRectangleSizeX(10); ...; g->SetForeground(white); g->Update();
#ifndef kvxGridOfRectangles_h
#define kvxGridOfRectangles_h

#include "kvxImageSource.h"
#include "kvxRectilinearGrid.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace kvx
{
template <class T> class GridOfRectangles : public ImageSource<T>
{
public:
  char const *GetClassName() const override { return "GridOfRectangles"; }
  static GridOfRectangles *New() { return new (std::nothrow) GridOfRectangles; }

  void SetRectangleSizeX(int const &v) { m_RectangleSizeX = v; }
  void SetRectangleSizeY(int const &v) { m_RectangleSizeY = v; }
  int GetRectangleSizeX() const { return m_RectangleSizeX; }
  int GetRectangleSizeY() const { return m_RectangleSizeY; }
  void SetOffsetSizeX(int const &v) { m_OffsetSizeX = v; }
  void SetOffsetSizeY(int const &v) { m_OffsetSizeY = v; }
  int GetOffsetSizeX() const { return m_OffsetSizeX; }
  int GetOffsetSizeY() const { return m_OffsetSizeY; }
  void SetSpaceX(int const &v) { m_SpaceX = v; }
  void SetSpaceY(int const &v) { m_SpaceY = v; }
  int GetSpaceX() const { return m_SpaceX; }
  int GetSpaceY() const { return m_SpaceY; }
  int GetNumx() const { return m_Numx; }
  int GetNumy() const { return m_Numy; }
  void SetMinXRec(int const &v) { m_MinXRec = v; }
  void SetMaxXRec(int const &v) { m_MaxXRec = v; }
  void SetMinYRec(int const &v) { m_MinYRec = v; }
  void SetMaxYRec(int const &v) { m_MaxYRec = v; }
  void SetStepX(int const &v) { m_StepX = v; }
  void SetStepY(int const &v) { m_StepY = v; }
  int GetStepX() const { return m_StepX; }
  int GetStepY() const { return m_StepY; }
  void SetDrawLastRectangle(bool const &v) { m_DrawLastRectangle = v; }
  void SetForeground(unsigned char const *c) { std::copy(c, c + 3, m_Foreground); }
  void SetBackground(unsigned char const *c) { std::copy(c, c + 3, m_Background); }

  // The spots whose whole rectangle fits in the output, along x and y. A
  // spacing below 1 fits none (it would place every spot at one spot).
  void ComputeNumxNumy()
  {
    m_Numx = Fit(this->m_Output->GetWidth(), m_OffsetSizeX, m_SpaceX, m_RectangleSizeX);
    m_Numy = Fit(this->m_Output->GetHeight(), m_OffsetSizeY, m_SpaceY, m_RectangleSizeY);
  }

  // The spot centres, row by row: the projector's input-space grid.
  void FillInputSpaceGrid(RectilinearGrid *grid) const
  {
    grid->SetOffsetx(float(m_RectangleSizeX - 1) * 0.5f + float(m_OffsetSizeX));
    grid->SetOffsety(float(m_RectangleSizeY - 1) * 0.5f + float(m_OffsetSizeY));
    grid->SetSpacex(float(m_SpaceX));
    grid->SetSpacey(float(m_SpaceY));
    grid->SetNumx(m_Numx);
    grid->SetNumy(m_Numy);
  }

  // 0, or 89 when the pixels cannot be allocated.
  int Update()
  {
    T *out = this->m_Output;
    if (!out->GetDataPointer())
    {
      if (int const err = out->Allocate())
      {
        return err;
      }
    }
    ComputeNumxNumy();
    int const w = std::max(out->GetWidth(), 0);
    int const h = std::max(out->GetHeight(), 0);
    unsigned char *p = out->GetDataPointer();
    if (!p || uint64_t(w) * uint64_t(h) * 3 > out->GetNumElements())
    {
      return 0;
    }
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
    {
      std::copy(m_Background, m_Background + 3, p + 3 * i);
    }
    int const stepX = std::max(m_StepX, 1);
    int const stepY = std::max(m_StepY, 1);
    int const endX = std::min(m_Numx, m_MaxXRec);
    int const endY = std::min(m_Numy, m_MaxYRec);
    int lastX = -1;
    int lastY = -1;
    for (int c = m_MinXRec; c < endX; c += stepX)
    {
      lastX = c;
    }
    for (int r = m_MinYRec; r < endY; r += stepY)
    {
      lastY = r;
    }
    for (int r = m_MinYRec; r < endY; r += stepY)
    {
      for (int c = m_MinXRec; c < endX; c += stepX)
      {
        bool const skip = !m_DrawLastRectangle && r == lastY && c == lastX;
        unsigned char const *colour = skip ? m_Background : m_Foreground;
        int64_t const x0 = int64_t(m_OffsetSizeX) + int64_t(c) * m_SpaceX;
        int64_t const y0 = int64_t(m_OffsetSizeY) + int64_t(r) * m_SpaceY;
        for (int64_t y = std::max<int64_t>(y0, 0); y < std::min<int64_t>(y0 + m_RectangleSizeY, h);
             ++y)
        {
          for (int64_t x = std::max<int64_t>(x0, 0);
               x < std::min<int64_t>(x0 + m_RectangleSizeX, w); ++x)
          {
            std::copy(colour, colour + 3, p + 3 * (y * w + x));
          }
        }
      }
    }
    return 0;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<T>::PrintSelf(os, indent);
    os << indent << "Foreground: " << int(m_Foreground[0]) << "\n";
    os << indent << "Background: " << int(m_Background[0]) << "\n";
    os << indent << "RectangleSizeX: " << m_RectangleSizeX << "\n";
    os << indent << "RectangleSizeY: " << m_RectangleSizeY << "\n";
    os << indent << "OffsetSizeX: " << m_OffsetSizeX << "\n";
    os << indent << "OfssetSizeY: " << m_OffsetSizeY << "\n";
    os << indent << "SpaceX: " << m_SpaceX << "\n";
    os << indent << "SpaceY: " << m_SpaceY << "\n";
    os << indent << "StepX: " << m_StepX << "\n";
    os << indent << "StepY: " << m_StepY << "\n";
    os << indent << "MinXRec: " << m_MinXRec << "\n";
    os << indent << "MinYRec: " << m_MinYRec << "\n";
    os << indent << "MaxXRec: " << m_MaxXRec << "\n";
    os << indent << "MaxYRec: " << m_MaxYRec << "\n";
  }

protected:
  GridOfRectangles() = default;
  ~GridOfRectangles() override = default;

private:
  static int Fit(int size, int offset, int space, int rect)
  {
    if (space < 1)
    {
      return 0;
    }
    int n = (size - offset) / space;
    if (int64_t(size) - int64_t(space) * n - offset < rect)
    {
      --n;
    }
    return std::max(n + 1, 0);
  }

  int m_RectangleSizeX = 10;
  int m_RectangleSizeY = 10;
  int m_OffsetSizeX = 10;
  int m_OffsetSizeY = 10;
  int m_SpaceX = 10;
  int m_SpaceY = 10;
  int m_Numx = -1;
  int m_Numy = -1;
  int m_MinXRec = 0;
  int m_MaxXRec = INT_MAX;
  int m_MinYRec = 0;
  int m_MaxYRec = INT_MAX;
  int m_StepX = 1;
  int m_StepY = 1;
  bool m_DrawLastRectangle = true;
  unsigned char m_Background[3] = {0, 0, 0};
  unsigned char m_Foreground[3] = {0, 0, 0};
};
} // namespace kvx

#endif
