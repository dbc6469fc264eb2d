// kvx::PointGridSource<TImage> paints points into its output picture: for
// every point whose position rounded to the nearest pixel lies inside the
// picture, that one pixel takes the foreground colour. The picture is not
// cleared, so successive updates (with other points or colours) accumulate;
// the radial and keystone decoupling draws its passes this way.
//
//   auto grid = kvx::MakeNew<kvx::PointGridSource<kvx::ColorImage<unsigned char>>>();
//   grid->SetOutputImageSize(width, height);
//   grid->GetOutput()->Zero();
//   grid->SetPoints(spots);
//   grid->SetForeground(white);
//   grid->Update();
#ifndef kvxPointGridSource_h
#define kvxPointGridSource_h

#include "kvxDataArray.h"
#include "kvxImageSource.h"
#include "kvxImageTraits.h"
#include "kvxVector2.h"

#include <cmath>

namespace kvx
{
template <class TImage> class PointGridSource : public ImageSource<TImage>
{
public:
  using Sample = typename ImageTraits<TImage>::SampleType;
  static constexpr int Components = ImageTraits<TImage>::Components;

  char const *GetClassName() const override { return "PointGridSource"; }
  static PointGridSource *New() { return new (std::nothrow) PointGridSource; }

  void SetPoints(DataArray<Vector2> *const points) { SetCountedObject(m_Points, points); }
  DataArray<Vector2> *GetPoints() const { return m_Points; }
  void SetForeground(Sample const *c)
  {
    for (int i = 0; i < Components; ++i)
    {
      m_Foreground[i] = c[i];
    }
  }
  Sample const *GetForeground() const { return m_Foreground; }
  void SetBackground(Sample const *c)
  {
    for (int i = 0; i < Components; ++i)
    {
      m_Background[i] = c[i];
    }
  }
  Sample const *GetBackground() const { return m_Background; }

  void Update()
  {
    TImage *out = this->m_Output;
    if (!m_Points || !m_Points->GetDataPointer() || !out->GetDataPointer())
    {
      return;
    }
    for (unsigned i = 0; i < m_Points->GetNumElements(); ++i)
    {
      Vector2 const &p = (*m_Points)[i];
      double const x = std::floor(static_cast<double>(p.Getx()) + 0.5);
      double const y = std::floor(static_cast<double>(p.Gety()) + 0.5);
      // Written so that not-a-number positions are outside too.
      if (!(x >= 0.0 && y >= 0.0 && x < out->GetWidth() && y < out->GetHeight()))
      {
        continue;
      }
      Sample *pixel = out->GetPixel(static_cast<int>(x), static_cast<int>(y));
      for (int c = 0; c < Components; ++c)
      {
        pixel[c] = m_Foreground[c];
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<TImage>::PrintSelf(os, indent);
    os << indent << "Foreground: " << +m_Foreground[0] << "\n";
    os << indent << "Background: " << +m_Background[0] << "\n";
  }

protected:
  PointGridSource() = default;
  ~PointGridSource() override { ReleaseCountedObject(m_Points); }

private:
  DataArray<Vector2> *m_Points = nullptr;
  Sample m_Background[Components] = {};
  Sample m_Foreground[Components] = {};

  PointGridSource(PointGridSource const &) = delete;
  void operator=(PointGridSource const &) = delete;
};
} // namespace kvx

#endif
