// The body of the picture fuzz targets (BMP, PNG, JPEG, TIFF): the input is
// written as a picture file and read by both reading paths of
// kvx::WindowsReadImageFile, the second time into the reader the first one
// sized. The pixel limit is lowered so that a picture a small file may
// legitimately hold stays within the fuzzer's memory.
#ifndef kvxFuzzPictureReader_h
#define kvxFuzzPictureReader_h

#include "kvxFuzzSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWindowsReadImageFile.h"

#include <memory>

namespace kvx
{
namespace fuzz
{
inline void LowerThePixelLimit()
{
  static std::unique_ptr<testing::ScopedSettings> settings =
      std::make_unique<testing::ScopedSettings>("MaximumPicturePixels = 16000000\n");
}

inline void ReadPicture(std::uint8_t const *data, std::size_t size, char const *name)
{
  LowerThePixelLimit();
  std::string const file = WriteInput(data, size, name);
  auto reader = MakeNew<WindowsReadImageFile>();
  reader->SetFileName(file);
  WindowsReadImageFile::SetUseGDIReader(1);
  reader->Update();
  reader->GetFocalLengthInPixels();
  WindowsReadImageFile::SetUseGDIReader(0);
  reader->Update();
  WindowsReadImageFile::SetUseGDIReader(1);
}
} // namespace fuzz
} // namespace kvx

#endif
