#include "kvxWindowsReadImageFile.h"

#include "kvxErrorHelper.h"
#include "kvxFocalLengthInPixels.h"
#include "kvxImageCodecs.h"
#include "kvxImageFileSupport.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace kvx
{
namespace
{
std::atomic<int> g_UseGDIReader{1};
std::atomic<bool> g_Started{false};

int FileNotFound(std::string const &name)
{
  std::string const text = "File Not Found: " + name;
  kvxErrorMacro(<< text);
  return ErrorHelper::ErrorWithCustomMessage(KVX_FILE_NOT_FOUND, text.c_str());
}
} // namespace

WindowsReadImageFile *WindowsReadImageFile::New()
{
  return new (std::nothrow) WindowsReadImageFile;
}

void WindowsReadImageFile::SetUseGDIReader(int const &use)
{
  g_UseGDIReader = use;
}

int WindowsReadImageFile::GetUseGDIReader()
{
  return g_UseGDIReader;
}

void WindowsReadImageFile::StartGDIPlus()
{
  g_Started = true;
}

int WindowsReadImageFile::Update()
{
  if (!imageio::FileExists(m_FileName.c_str()))
  {
    return FileNotFound(m_FileName);
  }
  if (g_UseGDIReader == 1)
  {
    return GDIImageReader(m_FileName.c_str());
  }
  return StillFrameReader(m_FileName.c_str());
}

namespace
{
// Sizes the output to each picture: a reused reader never writes a larger
// picture into a smaller buffer.
codecs::PixelAllocator OutputAllocator(ImageSource<ColorImage<unsigned char>> *source,
                                       int &allocationError)
{
  return [source, &allocationError](int width, int height) -> unsigned char *
  {
    ColorImage<unsigned char> *out = source->GetOutput();
    if (!out->GetDataPointer() || out->GetWidth() != width || out->GetHeight() != height)
    {
      allocationError = source->SetOutputImageSize(width, height);
      if (allocationError)
      {
        return nullptr;
      }
    }
    return out->GetDataPointer();
  };
}
} // namespace

namespace
{
int Undecodable(char const *fileName, std::string const &why)
{
  std::string const text = std::string("Could not decode image file: ") + fileName;
  kvxErrorMacro(<< text << " (" << why << ")");
  return ErrorHelper::ErrorWithCustomMessage(KVX_FAILED_TO_READ_IMAGE, text.c_str());
}
} // namespace

int WindowsReadImageFile::GDIImageReader(char const *fileName)
{
  m_FocalLengthInPixels = -1.0f;
  StartGDIPlus();
  int allocationError = 0;
  codecs::CameraInfo camera;
  std::string why;
  codecs::DecodeResult const result =
      codecs::Decode(fileName, OutputAllocator(this, allocationError), &camera, why,
                     imageio::MaximumPicturePixels());
  if (result == codecs::DecodeResult::AllocationFailed)
  {
    return allocationError ? allocationError : KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (result != codecs::DecodeResult::Ok)
  {
    return Undecodable(fileName, why);
  }
  if (camera.HasMake && camera.Make.find("Canon") != std::string::npos && camera.HasFocalLength)
  {
    std::wstring const model(camera.Model.begin(), camera.Model.end());
    m_FocalLengthInPixels = FocalLengthInPixels(model.c_str(), camera.FocalLength);
    kvxMessageMacro(<< "FocalLengthInPixels " << m_FocalLengthInPixels);
  }
  return 0;
}

int WindowsReadImageFile::StillFrameReader(char const *fileName)
{
  std::printf("Grabbing bitmaps from %s.\r\n", fileName);
  std::fflush(stdout);
  int allocationError = 0;
  std::string why;
  codecs::DecodeResult const result =
      codecs::Decode(fileName, OutputAllocator(this, allocationError), nullptr, why,
                     imageio::MaximumPicturePixels());
  if (result == codecs::DecodeResult::AllocationFailed && allocationError)
  {
    return allocationError;
  }
  if (result == codecs::DecodeResult::TooLarge)
  {
    return Undecodable(fileName, why);
  }
  if (result != codecs::DecodeResult::Ok)
  {
    kvxErrorMacro(<< "No frame from " << fileName << " (" << why << ")");
    return KVX_FAILURE;
  }
  return 0;
}

void WindowsReadImageFile::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FileName" << m_FileName << "\n";
}
} // namespace kvx
