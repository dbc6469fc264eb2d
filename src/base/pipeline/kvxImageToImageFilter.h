// kvx::ImageToImageFilter<TInput,TOutput> is the base of every image filter:
// an image source that also holds a counted input image (an empty one of its
// own until SetInput). Filters expect their output sized to the input:
//
//   filter->SetInput(image);
//   filter->SetOutputImageSizeToInputImageSize();
//   filter->Update();
#ifndef kvxImageToImageFilter_h
#define kvxImageToImageFilter_h

#include "kvxImageSource.h"

namespace kvx
{
template <class TInput, class TOutput> class ImageToImageFilter : public ImageSource<TOutput>
{
public:
  char const *GetClassName() const override { return "ImageToImageFilter"; }
  static ImageToImageFilter *New() { return new (std::nothrow) ImageToImageFilter; }

  void SetInput(TInput *const input) { SetCountedObject(m_Input, input); }
  TInput *GetInput() const { return m_Input; }

  int SetOutputImageSizeToInputImageSize()
  {
    return this->SetOutputImageSize(m_Input->GetWidth(), m_Input->GetHeight());
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<TOutput>::PrintSelf(os, indent);
    os << "Input: " << (m_Input ? " Not Null" : " NULL") << "\n";
    if (m_Input)
    {
      m_Input->PrintSelf(os, indent.GetNextIndent());
    }
  }

protected:
  ImageToImageFilter() : m_Input(TInput::New()) {}
  ~ImageToImageFilter() override { ReleaseCountedObject(m_Input); }

  TInput *m_Input;

  kvxNoCopyMacro(ImageToImageFilter);
};
} // namespace kvx

#endif
