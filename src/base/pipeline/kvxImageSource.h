// kvx::ImageSource<TOutput> is the base of every image producer: it owns an
// output image that is never null (empty until sized). A producer is set up,
// run with its own Update() and read with GetOutput(); nothing runs
// implicitly.
//
//   reader->SetFileName("a.png"); reader->Update(); image = reader->GetOutput();
#ifndef kvxImageSource_h
#define kvxImageSource_h

#include "kvxErrorCode.h"
#include "kvxObject.h"
#include "kvxSetGet.h"

#include <new>

namespace kvx
{
template <class TOutput> class ImageSource : public Object
{
public:
  char const *GetClassName() const override { return "ImageSource"; }
  static ImageSource *New() { return new (std::nothrow) ImageSource; }

  // Borrowed: a user who keeps it beyond the source's life registers it.
  TOutput *GetOutput() const { return m_Output; }

  // Sets the output's size and gives it a fresh pixel block; 0 or 89 (the
  // output then has no pixels).
  int SetOutputImageSize(int const &width, int const &height)
  {
    m_Output->Deallocate();
    m_Output->SetWidth(width);
    m_Output->SetHeight(height);
    return m_Output->Allocate();
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    Object::PrintSelf(os, indent);
    PrintObjectField(os, indent, "Output", m_Output);
  }

protected:
  ImageSource() : m_Output(TOutput::New()) {}
  ~ImageSource() override { ReleaseCountedObject(m_Output); }

  TOutput *m_Output;

  kvxNoCopyMacro(ImageSource);
};
} // namespace kvx

#endif
