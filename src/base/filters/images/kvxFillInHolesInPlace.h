// kvx::FillInHolesInPlace<TImage> closes short gaps of a one-channel mask in
// place: every run of zeros between two set pixels of a row, and then of a
// column, that is at most MaxImperfectionSize long takes the value of the set
// pixel that ends it. Runs before the first and after the last set pixel stay.
//
//   f->SetImage(mask); f->SetMaxImperfectionSize(2); f->Update();
#ifndef kvxFillInHolesInPlace_h
#define kvxFillInHolesInPlace_h

#include "kvxObject.h"

#include <cstdint>
#include <new>
#include <vector>

namespace kvx
{
template <class TImage> class FillInHolesInPlace : public Object
{
public:
  char const *GetClassName() const override { return "FillInHolesInPlace"; }
  static FillInHolesInPlace *New() { return new (std::nothrow) FillInHolesInPlace; }

  void SetImage(TImage *image) { SetCountedObject(m_Image, image); }
  TImage *GetImage() const { return m_Image; }
  void SetMaxImperfectionSize(int n) { m_MaxImperfectionSize = n; }
  int GetMaxImperfectionSize() const { return m_MaxImperfectionSize; }

  void Update()
  {
    if (!m_Image || m_MaxImperfectionSize <= 0 || !m_Image->GetDataPointer())
    {
      return;
    }
    int const width = m_Image->GetWidth();
    int const height = m_Image->GetHeight();
    auto *pixels = m_Image->GetDataPointer();
    int const longest = m_MaxImperfectionSize;
    for (int y = 0; y < height; ++y)
    {
      auto *row = pixels + int64_t(y) * width;
      int lastSet = -1;
      for (int x = 0; x < width; ++x)
      {
        if (row[x] == 0)
        {
          continue;
        }
        int const gap = x - lastSet - 1;
        if (lastSet >= 0 && gap > 0 && gap <= longest)
        {
          for (int k = lastSet + 1; k < x; ++k)
          {
            row[k] = row[x];
          }
        }
        lastSet = x;
      }
    }
    // Columns, walked row by row so that the image is read in memory order.
    std::vector<int> lastSet(size_t(width > 0 ? width : 0), -1);
    for (int y = 0; y < height; ++y)
    {
      auto *row = pixels + int64_t(y) * width;
      for (int x = 0; x < width; ++x)
      {
        if (row[x] == 0)
        {
          continue;
        }
        int const gap = y - lastSet[x] - 1;
        if (lastSet[x] >= 0 && gap > 0 && gap <= longest)
        {
          for (int k = lastSet[x] + 1; k < y; ++k)
          {
            pixels[int64_t(k) * width + x] = row[x];
          }
        }
        lastSet[x] = y;
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Object::PrintSelf(os, indent);
    os << indent << "Max Imperfection Size: " << m_MaxImperfectionSize << "\n";
  }

protected:
  FillInHolesInPlace() = default;
  ~FillInHolesInPlace() override { ReleaseCountedObject(m_Image); }

private:
  TImage *m_Image = nullptr;
  int m_MaxImperfectionSize = -1;

  kvxNoCopyMacro(FillInHolesInPlace);
};
} // namespace kvx

#endif
