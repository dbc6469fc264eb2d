// kvx::RawImageReader16bit turns a camera raw picture (Canon "cr2") into a
// 16-bit colour image: three samples a pixel in blue, green, red order, cut
// and centred to the picture size the camera records in its maker notes.
//
//   reader->SetFileName(name);
//   if (int err = reader->Update()) return err;   // 0, 3, 113, 89 or 1
//   container->SetImageData(reader->GetOutput());
#ifndef kvxRawImageReader16bit_h
#define kvxRawImageReader16bit_h

#include "kvxColorImage.h"
#include "kvxImageSource.h"

#include <string>

namespace kvx
{
class RawImageReader16bit : public ImageSource<ColorImage<unsigned short>>
{
public:
  typedef ImageSource<ColorImage<unsigned short>> Superclass;
  char const *GetClassName() const override { return "RawImageReader16bit"; }
  static RawImageReader16bit *New();

  // The name is copied.
  void SetFileName(char const *name);
  // 0; 3 with "File Not Found: <name>" (output unchanged); the decoder's
  // failure as 113, 89 or 1 (output unchanged).
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RawImageReader16bit() = default;
  ~RawImageReader16bit() override = default;

private:
  bool m_HasFileName = false;
  std::string m_FileName;

  kvxNoCopyMacro(RawImageReader16bit);
};
} // namespace kvx

#endif
