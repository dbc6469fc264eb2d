// kvx::RawImageReader is the 8-bit form of kvx::RawImageReader16bit: the same
// decode and cut, each sample reduced to its high byte.
#ifndef kvxRawImageReader_h
#define kvxRawImageReader_h

#include "kvxColorImage.h"
#include "kvxImageSource.h"

#include <string>

namespace kvx
{
class RawImageReader : public ImageSource<ColorImage<unsigned char>>
{
public:
  typedef ImageSource<ColorImage<unsigned char>> Superclass;
  char const *GetClassName() const override { return "RawImageReader"; }
  static RawImageReader *New();

  void SetFileName(char const *name);
  // 0; 3 (no custom text) for a missing file; the decoder's failure.
  int Update();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  RawImageReader() = default;
  ~RawImageReader() override = default;

private:
  bool m_HasFileName = false;
  std::string m_FileName;

  kvxNoCopyMacro(RawImageReader);
};
} // namespace kvx

#endif
