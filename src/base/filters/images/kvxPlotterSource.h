// kvx::PlotterSource<TImage> draws a scatter plot of points into a picture
// of SizeX x SizeY pixels over the value ranges [XMin, XMax] x [YMin, YMax]:
// a frame inside margins of a tenth of each side, optional zero lines, and
// one pixel per point inside the ranges (y grows upwards).
//
//   auto plot = kvx::MakeNew<kvx::PlotterSource<kvx::ColorImage<unsigned char>>>();
//   plot->SetSize(400, 300);                 // also sizes the output
//   plot->SetRanges(0, 500, -2, 2);
//   plot->SetPoints(curve);
//   plot->Update();
#ifndef kvxPlotterSource_h
#define kvxPlotterSource_h

#include "kvxDataArray.h"
#include "kvxImageSource.h"
#include "kvxImageTraits.h"
#include "kvxVector2.h"

namespace kvx
{
template <class TImage> class PlotterSource : public ImageSource<TImage>
{
public:
  using Sample = typename ImageTraits<TImage>::SampleType;
  static constexpr int Components = ImageTraits<TImage>::Components;

  char const *GetClassName() const override { return "PlotterSource"; }
  static PlotterSource *New() { return new (std::nothrow) PlotterSource; }

  void SetPoints(DataArray<Vector2> *const points) { SetCountedObject(m_Points, points); }
  DataArray<Vector2> *GetPoints() const { return m_Points; }
  // Sets the margins (a tenth of each side) and sizes the output; 0 or 89.
  int SetSize(int const &x, int const &y)
  {
    m_SizeX = x;
    m_SizeY = y;
    m_MarginX = x / 10;
    m_MarginY = y / 10;
    return this->SetOutputImageSize(x, y);
  }
  int GetSizeX() const { return m_SizeX; }
  int GetSizeY() const { return m_SizeY; }
  void SetRanges(double const &xMin, double const &xMax, double const &yMin, double const &yMax)
  {
    m_XMin = xMin;
    m_XMax = xMax;
    m_YMin = yMin;
    m_YMax = yMax;
  }
  void SetBackground(Sample const *c) { Copy(c, m_Background); }
  void SetForeground(Sample const *c) { Copy(c, m_Foreground); }
  void SetFrameColor(Sample const *c) { Copy(c, m_Frame); }
  void SetZeroLineColor(Sample const *c) { Copy(c, m_ZeroLine); }
  void SetDrawZeroLines(bool const &b) { m_DrawZeroLines = b; }
  bool GetDrawZeroLines() const { return m_DrawZeroLines; }

  // Frame, zero lines, then the points; nothing before SetSize or with an
  // empty range.
  void Update()
  {
    TImage *out = this->m_Output;
    if (!out->GetDataPointer() || m_SizeX <= 0 || m_SizeY <= 0 || !(m_XMax > m_XMin) ||
        !(m_YMax > m_YMin))
    {
      return;
    }
    for (int y = 0; y < m_SizeY; ++y)
    {
      for (int x = 0; x < m_SizeX; ++x)
      {
        Copy(m_Background, out->GetPixel(x, y));
      }
    }
    int const x0 = m_MarginX;
    int const y0 = m_MarginY;
    int const x1 = m_SizeX - m_MarginX;
    int const y1 = m_SizeY - m_MarginY;
    out->DrawRectangle(m_Frame, x0, y0, x1, y1);
    if (m_DrawZeroLines)
    {
      if (m_XMin <= 0.0 && 0.0 <= m_XMax)
      {
        int const c = this->Column(0.0);
        out->DrawLine(m_ZeroLine, c, y0, c, y1);
      }
      if (m_YMin <= 0.0 && 0.0 <= m_YMax)
      {
        int const r = this->Row(0.0);
        out->DrawLine(m_ZeroLine, x0, r, x1, r);
      }
    }
    if (!m_Points || !m_Points->GetDataPointer())
    {
      return;
    }
    for (unsigned i = 0; i < m_Points->GetNumElements(); ++i)
    {
      double const x = (*m_Points)[i].Getx();
      double const y = (*m_Points)[i].Gety();
      if (x < m_XMin || x > m_XMax || y < m_YMin || y > m_YMax)
      {
        continue;
      }
      int c = this->Column(x);
      int r = this->Row(y);
      out->ClampIndices(c, r);
      Copy(m_Foreground, out->GetPixel(c, r));
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<TImage>::PrintSelf(os, indent);
    os << indent << "Foreground: " << +m_Foreground[0] << "\n";
    os << indent << "Background: " << +m_Background[0] << "\n";
    os << indent << "SizeX: " << m_SizeX << "\n";
    os << indent << "SizeY: " << m_SizeY << "\n";
  }

protected:
  PlotterSource() = default;
  ~PlotterSource() override { ReleaseCountedObject(m_Points); }

private:
  static void Copy(Sample const *from, Sample *to)
  {
    for (int i = 0; i < Components; ++i)
    {
      to[i] = from[i];
    }
  }
  int Column(double x) const
  {
    return m_MarginX +
           static_cast<int>((m_SizeX - 2 * m_MarginX) / (m_XMax - m_XMin) * (x - m_XMin));
  }
  int Row(double y) const
  {
    return m_SizeY - m_MarginY -
           static_cast<int>((m_SizeY - 2 * m_MarginY) / (m_YMax - m_YMin) * (y - m_YMin));
  }

  DataArray<Vector2> *m_Points = nullptr;
  int m_SizeX = -1;
  int m_SizeY = -1;
  int m_MarginX = 0;
  int m_MarginY = 0;
  double m_XMin = 0.0;
  double m_XMax = 1.0;
  double m_YMin = 0.0;
  double m_YMax = 1.0;
  Sample m_Background[Components] = {};
  Sample m_Foreground[Components] = {};
  Sample m_Frame[Components] = {};
  Sample m_ZeroLine[Components] = {};
  bool m_DrawZeroLines = true;

  PlotterSource(PlotterSource const &) = delete;
  void operator=(PlotterSource const &) = delete;
};
} // namespace kvx

#endif
