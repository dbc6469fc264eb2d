// kvx::GridOfLinesSource<T> draws a grid of lines into its output at the
// output's current size: vertical and horizontal lines LineSpacing apart
// and LineThickness wide, inside [MinX, MaxX) x [MinY, MaxY), on a
// Background. The test display's default warped picture is one.
//
//   auto g = kvx::MakeNew<kvx::GridOfLinesSource<kvx::Data2D<unsigned char,3>>>();
//   g->SetOutputImageSize(w, h); g->SetLineSpacing(20); g->Update();
#ifndef kvxGridOfLinesSource_h
#define kvxGridOfLinesSource_h

#include "kvxImageSource.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
template <class T> class GridOfLinesSource : public ImageSource<T>
{
public:
  char const *GetClassName() const override { return "GridOfLinesSource"; }
  static GridOfLinesSource *New() { return new (std::nothrow) GridOfLinesSource; }

  void SetMinX(int const &v) { m_MinX = v; }
  void SetMinY(int const &v) { m_MinY = v; }
  void SetMaxX(int const &v) { m_MaxX = v; }
  void SetMaxY(int const &v) { m_MaxY = v; }
  void SetLineThickness(int const &v) { m_LineThickness = v; }
  void SetLineSpacing(int const &v) { m_LineSpacing = v; }
  void SetForeground(unsigned char const *c) { std::copy(c, c + 3, m_Foreground); }
  void SetBackground(unsigned char const *c) { std::copy(c, c + 3, m_Background); }

  void Update()
  {
    T *out = this->m_Output;
    int const w = std::max(out->GetWidth(), 0);
    int const h = std::max(out->GetHeight(), 0);
    unsigned char *p = out->GetDataPointer();
    if (!p || uint64_t(w) * uint64_t(h) * 3 > out->GetNumElements())
    {
      return;
    }
    for (int64_t i = 0; i < int64_t(w) * h; ++i)
    {
      std::copy(m_Background, m_Background + 3, p + 3 * i);
    }
    m_MinX = std::max(m_MinX, 0);
    m_MinY = std::max(m_MinY, 0);
    m_MaxX = std::min(m_MaxX, w);
    m_MaxY = std::min(m_MaxY, h);
    if (m_MinX >= m_MaxX || m_MinY >= m_MaxY)
    {
      return;
    }
    // A spacing below 1 would never leave the first line.
    int const spacing = std::max(m_LineSpacing, 1);
    auto set = [&](int x, int y)
    { std::copy(m_Foreground, m_Foreground + 3, p + 3 * (int64_t(y) * w + x)); };
    for (int x0 = m_MinX; x0 < m_MaxX; x0 += spacing)
    {
      for (int x = x0; x < std::min(x0 + m_LineThickness, m_MaxX); ++x)
      {
        for (int y = m_MinY; y < m_MaxY; ++y)
        {
          set(x, y);
        }
      }
    }
    for (int y0 = m_MinY; y0 < m_MaxY; y0 += spacing)
    {
      for (int y = y0; y < std::min(y0 + m_LineThickness, m_MaxY); ++y)
      {
        for (int x = m_MinX; x < m_MaxX; ++x)
        {
          set(x, y);
        }
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<T>::PrintSelf(os, indent);
    os << indent << "Foreground: " << int(m_Foreground[0]) << " " << int(m_Foreground[1]) << " "
       << int(m_Foreground[2]) << "\n";
    os << indent << "Background: " << int(m_Background[0]) << " " << int(m_Background[1]) << " "
       << int(m_Background[2]) << "\n";
    os << indent << " MinX:         " << m_MinX << "\n";
    os << indent << " MinY:         " << m_MinY << "\n";
    os << indent << " MaxX:         " << m_MaxX << "\n";
    os << indent << " MaxY:         " << m_MaxY << "\n";
    os << indent << " LineThickness: " << m_LineThickness << "\n";
    os << indent << " LineSpacing:  " << m_LineSpacing << "\n";
  }

protected:
  GridOfLinesSource() = default;
  ~GridOfLinesSource() override = default;

private:
  int m_MinX = 0;
  int m_MinY = 0;
  int m_MaxX = 10000;
  int m_MaxY = 10000;
  int m_LineThickness = 1;
  int m_LineSpacing = 3;
  unsigned char m_Background[3] = {0, 0, 0};
  unsigned char m_Foreground[3] = {0, 0, 0};
};
} // namespace kvx

#endif
