// kvx::ConstantSource<T> is an image source of one colour: the output, sized
// by SetOutputImageSize, is filled with the three foreground bytes. The
// solid colours a projector shows come from it.
//
//   auto src = kvx::MakeNew<kvx::ConstantSource<kvx::Data2D<unsigned char,3>>>();
//   unsigned char white[3] = {255, 255, 255};
//   src->SetForeground(white); src->SetOutputImageSize(w, h); src->Update();
#ifndef kvxConstantSource_h
#define kvxConstantSource_h

#include "kvxData2D.h"
#include "kvxImageSource.h"

#include <cstdint>

namespace kvx
{
template <class T> class ConstantSource : public ImageSource<T>
{
public:
  char const *GetClassName() const override { return "ConstantSource"; }
  static ConstantSource *New() { return new (std::nothrow) ConstantSource; }

  void SetForeground(unsigned char const *rgb)
  {
    m_Foreground[0] = rgb[0];
    m_Foreground[1] = rgb[1];
    m_Foreground[2] = rgb[2];
  }
  void SetForeground(unsigned char r, unsigned char g, unsigned char b)
  {
    unsigned char const rgb[3] = {r, g, b};
    SetForeground(rgb);
  }
  unsigned char const *GetForeground() const { return m_Foreground; }

  // 0, or 89 when the output's pixels cannot be allocated.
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
    uint64_t const n = uint64_t(out->GetWidth() > 0 ? out->GetWidth() : 0) *
                       uint64_t(out->GetHeight() > 0 ? out->GetHeight() : 0);
    unsigned char *p = out->GetDataPointer();
    if (!p || n * 3 > out->GetNumElements())
    {
      return 0;
    }
    for (uint64_t i = 0; i < n; ++i, p += 3)
    {
      p[0] = m_Foreground[0];
      p[1] = m_Foreground[1];
      p[2] = m_Foreground[2];
    }
    return 0;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<T>::PrintSelf(os, indent);
    os << indent << "Foreground: " << int(m_Foreground[0]) << " " << int(m_Foreground[1]) << " "
       << int(m_Foreground[2]) << "\n";
  }

protected:
  ConstantSource() = default;
  ~ConstantSource() override = default;

private:
  unsigned char m_Foreground[3] = {0, 0, 0};
};
} // namespace kvx

#endif
