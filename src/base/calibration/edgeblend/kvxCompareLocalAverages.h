// kvx::CompareLocalAverages<T> compares two three-channel pictures of one
// size in a square window: the difference of their mean samples (first
// minus second). The window is clipped to the picture and, when set, to a
// rectangle; a mask leaves out pixels from the sums but not from the count,
// which is always the whole clipped window's.
//
//   auto c = kvx::MakeNew<kvx::CompareLocalAverages<Picture>>();
//   c->SetOutput(target); c->SetInput(current);
//   c->SetWindowSize(25); c->SetMask(fill);
//   c->SetPosition(x, y); c->Update(); float d = c->GetDifference();
#ifndef kvxCompareLocalAverages_h
#define kvxCompareLocalAverages_h

#include "kvxErrorCode.h"
#include "kvxImageToImageFilter.h"
#include "kvxImageTraits.h"
#include "kvxMonochromeImage.h"
#include "kvxRectangle.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <limits>

namespace kvx
{
template <class T> class CompareLocalAverages : public ImageToImageFilter<T, T>
{
public:
  typedef ImageToImageFilter<T, T> Superclass;
  static constexpr int Channels = ImageTraits<T>::Components;

  char const *GetClassName() const override { return "CompareLocalAverages"; }
  static CompareLocalAverages *New() { return new (std::nothrow) CompareLocalAverages; }

  // The first picture (counted), in the output slot.
  void SetOutput(T *picture)
  {
    if (picture)
    {
      SetCountedObject(this->m_Output, picture);
    }
  }
  void SetWindowSize(int const &n) { m_WindowSize = n; }
  int GetWindowSize() const { return m_WindowSize; }
  void SetPosition(int const &x, int const &y)
  {
    m_X = x;
    m_Y = y;
  }
  void SetRectangle(Rectangle const &r) { m_Rectangle = r; }
  Rectangle const &GetRectangle() const { return m_Rectangle; }
  void SetMask(MonochromeImage<unsigned char> *mask) { SetCountedObject(m_Mask, mask); }
  MonochromeImage<unsigned char> *GetMask() const { return m_Mask; }
  float GetDifference() const { return m_Difference; }

  // 0; 149 when the two pictures differ in size.
  int Update()
  {
    T const *a = this->m_Output;
    T const *b = this->m_Input;
    int const W = a->GetWidth();
    int const H = a->GetHeight();
    if (b->GetWidth() != W || b->GetHeight() != H)
    {
      kvxErrorMacro(<< "Pictures of " << W << " x " << H << " and " << b->GetWidth() << " x "
                    << b->GetHeight() << " cannot be compared");
      return KVX_INVALID_PARAMETERS;
    }
    int const half = (m_WindowSize - 1) / 2;
    int x0 = std::max(0, m_X - half);
    int x1 = std::min(m_X + half, W - 1);
    int y0 = std::max(0, m_Y - half);
    int y1 = std::min(m_Y + half, H - 1);
    if (m_Rectangle.IsInitialized())
    {
      x0 = std::max(x0, int(m_Rectangle.GetMinX()));
      x1 = std::min(x1, int(m_Rectangle.GetMaxX()));
      y0 = std::max(y0, int(m_Rectangle.GetMinY()));
      y1 = std::min(y1, int(m_Rectangle.GetMaxY()));
    }
    double sumA = 0.0;
    double sumB = 0.0;
    double count = 0.0;
    auto const *pa = a->GetDataPointer();
    auto const *pb = b->GetDataPointer();
    Data2D<unsigned char, 1> const *mask = m_Mask;
    bool const masked = mask && mask->GetDataPointer();
    for (int y = y0; y <= y1 && x0 <= x1 && pa && pb; ++y)
    {
      for (int x = x0; x <= x1; ++x)
      {
        if (masked && (x >= mask->GetWidth() || y >= mask->GetHeight() || !*mask->GetPixel(x, y)))
        {
          continue;
        }
        size_t const i = (size_t(y) * W + x) * Channels;
        for (int c = 0; c < Channels; ++c)
        {
          sumA += double(pa[i + c]);
          sumB += double(pb[i + c]);
        }
      }
      count += double(Channels) * double(x1 - x0 + 1);
    }
    if (count >= 1.0)
    {
      sumA /= count;
      sumB /= count;
    }
    m_Difference = float(sumA - sumB);
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "WindowSize: " << m_WindowSize << "\n";
    os << indent << "Position: " << m_X << " " << m_Y << "\n";
    os << indent << "Difference: " << m_Difference << "\n";
  }

protected:
  CompareLocalAverages() = default;
  ~CompareLocalAverages() override { ReleaseCountedObject(m_Mask); }

  Rectangle m_Rectangle;
  float m_Difference = std::numeric_limits<float>::max();
  int m_WindowSize = -1;
  int m_X = -1;
  int m_Y = -1;
  MonochromeImage<unsigned char> *m_Mask = nullptr;

  kvxNoCopyMacro(CompareLocalAverages);
};
} // namespace kvx

#endif
