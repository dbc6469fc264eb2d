#include "kvxImageContainer.h"

namespace kvx
{
namespace
{
template <class TImage> TImage *NewImage(int width, int height)
{
  TImage *image = TImage::New();
  if (image)
  {
    image->SetWidth(width);
    image->SetHeight(height);
    image->Allocate();
  }
  return image;
}

// Element and tuple counts of a held picture of any of the four types;
// false for any other object.
template <class TImage> bool CountsAs(Object const *o, uint64_t &elements, uint64_t &tuples)
{
  TImage const *image = dynamic_cast<TImage const *>(o);
  if (!image)
  {
    return false;
  }
  elements = image->GetNumElements();
  tuples = static_cast<uint64_t>(image->GetNumTuple() < 0 ? 0 : image->GetNumTuple());
  return true;
}

bool Counts(Object const *o, uint64_t &elements, uint64_t &tuples)
{
  return CountsAs<Data2D<unsigned char, 1>>(o, elements, tuples) ||
         CountsAs<Data2D<unsigned short, 1>>(o, elements, tuples) ||
         CountsAs<Data2D<unsigned char, 3>>(o, elements, tuples) ||
         CountsAs<Data2D<unsigned short, 3>>(o, elements, tuples);
}
} // namespace

ImageContainer::~ImageContainer()
{
  ReleaseCountedObject(m_ImageData);
}

void ImageContainer::SetImageData(Data2D<unsigned char, 1> *image)
{
  SetImageData(image, Monochrome8bit);
}

void ImageContainer::SetImageData(Data2D<unsigned short, 1> *image)
{
  SetImageData(image, Monochrome16bit);
}

void ImageContainer::SetImageData(Data2D<unsigned char, 3> *image)
{
  SetImageData(image, TriColor8bit);
}

void ImageContainer::SetImageData(Data2D<unsigned short, 3> *image)
{
  SetImageData(image, TriColor16bit);
}

void ImageContainer::SetImageData(Object *image, int const &type)
{
  m_ImageType = type;
  SetCountedObject(m_ImageData, image);
}

Data2D<unsigned char, 1> *ImageContainer::GetMonochrome8bitImageData() const
{
  return static_cast<Data2D<unsigned char, 1> *>(m_ImageData);
}

Data2D<unsigned short, 1> *ImageContainer::GetMonochrome16bitImageData() const
{
  return static_cast<Data2D<unsigned short, 1> *>(m_ImageData);
}

Data2D<unsigned char, 3> *ImageContainer::GetTriColor8bitImageData() const
{
  return static_cast<Data2D<unsigned char, 3> *>(m_ImageData);
}

Data2D<unsigned short, 3> *ImageContainer::GetTriColor16bitImageData() const
{
  return static_cast<Data2D<unsigned short, 3> *>(m_ImageData);
}

void ImageContainer::Allocate(int const &type, int const &width, int const &height)
{
  Object *image = nullptr;
  switch (type)
  {
  case Monochrome8bit:
    image = NewImage<Data2D<unsigned char, 1>>(width, height);
    break;
  case Monochrome16bit:
    image = NewImage<Data2D<unsigned short, 1>>(width, height);
    break;
  case TriColor8bit:
    image = NewImage<Data2D<unsigned char, 3>>(width, height);
    break;
  case TriColor16bit:
    image = NewImage<Data2D<unsigned short, 3>>(width, height);
    break;
  default:
    m_ImageType = type;
    return;
  }
  SetImageData(image, type);
  if (image)
  {
    // The container now holds its own reference.
    image->UnRegister();
  }
}

int ImageContainer::CheckImageTypeAndImageAgree() const
{
  if (!m_ImageData)
  {
    return 1;
  }
  int channels = 0;
  switch (m_ImageType)
  {
  case Monochrome8bit:
  case Monochrome16bit:
    channels = 1;
    break;
  case TriColor8bit:
  case TriColor16bit:
    channels = 3;
    break;
  default:
    kvxErrorMacro(<< "Unknown ImageType");
    return 0;
  }
  uint64_t elements = 0;
  uint64_t tuples = 0;
  if (!Counts(m_ImageData, elements, tuples))
  {
    return 0;
  }
  return elements == channels * tuples ? 1 : 0;
}

void ImageContainer::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  PrintObjectField(os, indent, "ImageData:", m_ImageData);
  os << indent << "ImageType: " << m_ImageType << "\n";
}
} // namespace kvx
