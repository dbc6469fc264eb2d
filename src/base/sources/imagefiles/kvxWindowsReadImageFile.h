// kvx::WindowsReadImageFile reads an image file (JPEG, BMP, PNG, TIFF, found
// by content) into an 8-bit colour image: three bytes a pixel in blue, green,
// red order, the picture's top row first. For Canon pictures it also gives
// the focal length in pixels from their EXIF data (-1 otherwise). A reused
// reader resizes its output to each picture.
//
//   reader->SetFileName(name);
//   if (int err = reader->Update()) return err;
//   use(reader->GetOutput(), reader->GetFocalLengthInPixels());
#ifndef kvxWindowsReadImageFile_h
#define kvxWindowsReadImageFile_h

#include "kvxColorImage.h"
#include "kvxImageSource.h"

#include <string>

namespace kvx
{
class WindowsReadImageFile : public ImageSource<ColorImage<unsigned char>>
{
public:
  typedef ImageSource<ColorImage<unsigned char>> Superclass;
  char const *GetClassName() const override { return "WindowsReadImageFile"; }
  static WindowsReadImageFile *New();

  void SetFileName(char const *name) { m_FileName = name ? name : ""; }
  void SetFileName(std::string const &name) { m_FileName = name; }
  std::string const &GetFileName() const { return m_FileName; }

  // 1 (the default) reads with the EXIF-aware reader; any other value with
  // the still-frame reader, which reports a failed decode as KVX_FAILURE and
  // leaves the focal length alone.
  static void SetUseGDIReader(int const &use);
  static int GetUseGDIReader();
  // Kept for the callers that start the imaging library before use; the
  // codecs here need no start-up.
  static void StartGDIPlus();

  // 0, 3 (missing file), 113 (undecodable), 89, or 1 (still-frame reader).
  int Update();
  float GetFocalLengthInPixels() const { return m_FocalLengthInPixels; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  WindowsReadImageFile() = default;
  ~WindowsReadImageFile() override = default;

  int GDIImageReader(char const *fileName);
  int StillFrameReader(char const *fileName);

private:
  float m_FocalLengthInPixels = -1.0f;
  std::string m_FileName;

  kvxNoCopyMacro(WindowsReadImageFile);
};
} // namespace kvx

#endif
