#include "kvxReadRunLengthEncodedImage.h"

#include "kvxColorImage.h"
#include "kvxFindImagePixels.h"
#include "kvxSmartPointer.h"
#include "kvxWindowsReadImageFile.h"

namespace kvx
{
int ReadRunLengthEncodedImage::Update()
{
  auto reader = MakeNew<WindowsReadImageFile>();
  if (!reader)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  reader->SetFileName(m_FileName);
  if (int const err = reader->Update())
  {
    return err;
  }
  auto find = MakeNew<FindImagePixels<ColorImage<unsigned char>>>();
  if (!find)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  find->SetInput(reader->GetOutput());
  find->SetFillValue(m_FillValue);
  if (int const err = find->Update())
  {
    return err;
  }
  return m_Output->Compress(*find->GetOutput(), 1000);
}

void ReadRunLengthEncodedImage::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "FileName: " << m_FileName << "\n";
  os << indent << "FillValue: " << int(m_FillValue) << "\n";
}
} // namespace kvx
