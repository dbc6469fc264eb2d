#include "kvxRawImageReader16bit.h"

#include "kvxErrorHelper.h"
#include "kvxImageFileSupport.h"
#include "kvxRawDecoder.h"

namespace kvx
{
RawImageReader16bit *RawImageReader16bit::New()
{
  return new (std::nothrow) RawImageReader16bit;
}

void RawImageReader16bit::SetFileName(char const *name)
{
  m_HasFileName = name != nullptr;
  m_FileName = name ? name : "";
}

int RawImageReader16bit::Update()
{
  if (!m_HasFileName || !imageio::FileExists(m_FileName.c_str()))
  {
    std::string const text = "File Not Found: " + m_FileName;
    kvxErrorMacro(<< text);
    return ErrorHelper::ErrorWithCustomMessage(KVX_FILE_NOT_FOUND, text.c_str());
  }
  // The output is sized only once the decode has succeeded, and the cut
  // goes straight into its block: a failed decode leaves the previous
  // picture, and the picture is never copied twice.
  int const result = raw::DecodeAndHandOver(
      m_FileName.c_str(),
      [this](int width, int height) -> uint16_t * {
        return this->SetOutputImageSize(width, height) ? nullptr : this->m_Output->GetDataPointer();
      },
      imageio::MaximumPicturePixels());
  if (result)
  {
    return result;
  }
  return 0;
}

void RawImageReader16bit::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FileName" << (m_HasFileName ? " Not Null" : " NULL") << "\n";
  if (m_HasFileName)
  {
    os << indent << "FileName" << m_FileName << "\n";
  }
}
} // namespace kvx
