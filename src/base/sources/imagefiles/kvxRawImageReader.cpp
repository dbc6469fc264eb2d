#include "kvxRawImageReader.h"

#include "kvxErrorCode.h"
#include "kvxImageFileSupport.h"
#include "kvxRawDecoder.h"

#include <vector>

namespace kvx
{
RawImageReader *RawImageReader::New()
{
  return new (std::nothrow) RawImageReader;
}

void RawImageReader::SetFileName(char const *name)
{
  m_HasFileName = name != nullptr;
  m_FileName = name ? name : "";
}

int RawImageReader::Update()
{
  if (!m_HasFileName || !imageio::FileExists(m_FileName.c_str()))
  {
    kvxErrorMacro(<< "File Not Found: " << m_FileName);
    return KVX_FILE_NOT_FOUND;
  }
  std::vector<uint16_t> samples;
  int width = 0;
  int height = 0;
  int const result = raw::DecodeAndHandOver(
      m_FileName.c_str(),
      [&](int w, int h) -> uint16_t *
      {
        width = w;
        height = h;
        samples.assign(size_t(w) * size_t(h) * 3, 0);
        return samples.data();
      },
      imageio::MaximumPicturePixels());
  if (result)
  {
    return result;
  }
  ColorImage<unsigned char> *out = this->m_Output;
  if (!out->GetDataPointer() || out->GetWidth() != width || out->GetHeight() != height)
  {
    if (int const allocated = this->SetOutputImageSize(width, height))
    {
      return allocated;
    }
  }
  unsigned char *d = out->GetDataPointer();
  for (size_t i = 0; i < samples.size(); ++i)
  {
    d[i] = (unsigned char)(samples[i] >> 8);
  }
  return 0;
}

void RawImageReader::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FileName" << (m_HasFileName ? " Not Null" : " NULL") << "\n";
  if (m_HasFileName)
  {
    os << indent << "FileName" << m_FileName << "\n";
  }
}
} // namespace kvx
