// kvx::ReadRunLengthEncodedImage reads a bright-region picture back from an
// image file: every pixel that is not black becomes the fill value, black
// stays 0, and the result is run-length encoded.
//
//   auto reader = kvx::MakeNew<kvx::ReadRunLengthEncodedImage>();
//   reader->SetFileName(name); reader->SetFillValue(200);
//   if (int err = reader->Update()) return err;   // the image reader's code
//   info.SetCompressedBrightImage(reader->GetOutput());
#ifndef kvxReadRunLengthEncodedImage_h
#define kvxReadRunLengthEncodedImage_h

#include "kvxImageSource.h"
#include "kvxRunLengthEncodedImage.h"

#include <string>

namespace kvx
{
class ReadRunLengthEncodedImage : public ImageSource<RunLengthEncodedImage<unsigned char>>
{
public:
  typedef ImageSource<RunLengthEncodedImage<unsigned char>> Superclass;
  char const *GetClassName() const override { return "ReadRunLengthEncodedImage"; }
  static ReadRunLengthEncodedImage *New() { return new (std::nothrow) ReadRunLengthEncodedImage; }

  void SetFileName(std::string const &name) { m_FileName = name; }
  std::string const &GetFileName() const { return m_FileName; }
  void SetFillValue(unsigned char const &v) { m_FillValue = v; }
  unsigned char GetFillValue() const { return m_FillValue; }

  // 0, or the image reader's or the marking's code (the output keeps what
  // it held).
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ReadRunLengthEncodedImage() = default;
  ~ReadRunLengthEncodedImage() override = default;

  std::string m_FileName;
  unsigned char m_FillValue = 255;

  kvxNoCopyMacro(ReadRunLengthEncodedImage);
};
} // namespace kvx

#endif
