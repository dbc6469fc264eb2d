// kvx::FindImagePixels<T> marks the lit pixels of a colour picture: its
// one-byte output holds the fill value wherever any channel is above 0 and
// 0 where the pixel is black. Bright-region pictures read back from disk go
// through it, so any non-black shade counts as bright.
//
//   auto find = kvx::MakeNew<kvx::FindImagePixels<kvx::ColorImage<unsigned char>>>();
//   find->SetInput(picture); find->SetFillValue(200);
//   if (int err = find->Update()) return err;   // 0, 89 or 149
//   use(find->GetOutput());
#ifndef kvxFindImagePixels_h
#define kvxFindImagePixels_h

#include "kvxData2D.h"
#include "kvxImageToImageFilter.h"

namespace kvx
{
template <class T> class FindImagePixels : public ImageToImageFilter<T, Data2D<unsigned char, 1>>
{
public:
  typedef ImageToImageFilter<T, Data2D<unsigned char, 1>> Superclass;
  char const *GetClassName() const override { return "FindImagePixels"; }
  static FindImagePixels *New() { return new (std::nothrow) FindImagePixels; }

  void SetFillValue(unsigned char const &v) { m_FillValue = v; }
  unsigned char GetFillValue() const { return m_FillValue; }

  // The output sized like the input; 0, 89 without memory, 149 for an
  // input without pixels.
  int Update()
  {
    T const *in = this->m_Input;
    if (!in->GetDataPointer())
    {
      kvxErrorMacro(<< "No picture to find the lit pixels of");
      return KVX_INVALID_PARAMETERS;
    }
    if (int const err = this->SetOutputImageSizeToInputImageSize())
    {
      return err;
    }
    Data2D<unsigned char, 1> *out = this->m_Output;
    out->Fill(m_FillValue);
    size_t const n = size_t(in->GetWidth()) * size_t(in->GetHeight());
    auto const *pixel = in->GetDataPointer();
    unsigned char *mark = out->GetDataPointer();
    for (size_t i = 0; i < n; ++i, pixel += 3)
    {
      if (pixel[0] < 1 && pixel[1] < 1 && pixel[2] < 1)
      {
        mark[i] = 0;
      }
    }
    return KVX_SUCCESS;
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Superclass::PrintSelf(os, indent);
    os << indent << "FillValue: " << int(m_FillValue) << "\n";
  }

protected:
  FindImagePixels() = default;
  ~FindImagePixels() override = default;

  unsigned char m_FillValue = 255;

  kvxNoCopyMacro(FindImagePixels);
};
} // namespace kvx

#endif
