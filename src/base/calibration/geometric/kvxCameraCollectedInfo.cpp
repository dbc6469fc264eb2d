#include "kvxCameraCollectedInfo.h"

#include "kvxImageContainer.h"
#include "kvxMultiplyColorImageByFloatImage.h"
#include "kvxNormalizeImage.h"
#include "kvxSetGet.h"
#include "kvxSmartPointer.h"

#include <new>

namespace kvx
{
namespace
{
// The log keeps the line number by which this message is known.
int const NotUpdatedLine = 60;

template <class T> DataArray<T> *NewArray(int const &n)
{
  DataArray<T> *a = DataArray<T>::New();
  if (!a)
  {
    return nullptr;
  }
  a->SetNumElements(static_cast<unsigned>(n < 0 ? 0 : n));
  if (a->Allocate() != KVX_SUCCESS)
  {
    a->Release();
    return nullptr;
  }
  return a;
}
} // namespace

CameraCollectedInfo::~CameraCollectedInfo()
{
  delete[] m_KnownCentralSpots;
  ReleaseCountedObject(m_CompressedBrightImage);
  ReleaseCountedObject(m_NormalizeImage);
  ReleaseCountedObject(m_ExtendedCentralSpots);
  ReleaseCountedObject(m_GridMeasurements);
  ReleaseCountedObject(m_MeasurementConfidences);
}

void CameraCollectedInfo::SetCompressedBrightImage(RunLengthEncodedImage<unsigned char> *image)
{
  SetCountedObject(m_CompressedBrightImage, image);
}

void CameraCollectedInfo::SetNormalizeImage(Data2D<float, 1> *image)
{
  SetCountedObject(m_NormalizeImage, image);
}

void CameraCollectedInfo::SetExtendedCentralSpots(DataArray<Vector2> *spots)
{
  SetCountedObject(m_ExtendedCentralSpots, spots);
}

void CameraCollectedInfo::SetGridMeasurements(DataArray<Vector2> *points)
{
  SetCountedObject(m_GridMeasurements, points);
}

void CameraCollectedInfo::SetMeasurementConfidences(DataArray<float> *confidences)
{
  SetCountedObject(m_MeasurementConfidences, confidences);
}

bool CameraCollectedInfo::AreKnownCentralSpotsCollected() const
{
  return m_KnownCentralSpots && m_KnownCentralSpots[0] != Vector2();
}

void CameraCollectedInfo::AllocateKnownCentralSpotsIfNecessary(int const &numx, int const &numy)
{
  if (m_KnownCentralSpots || numx <= 0 || numy <= 0)
  {
    return;
  }
  m_KnownCentralSpots = new (std::nothrow) Vector2[static_cast<size_t>(numx) * numy];
  if (!m_KnownCentralSpots)
  {
    kvxErrorMacro(<< "Unable to allocate " << numx << " x " << numy << " central spots");
  }
}

void CameraCollectedInfo::IfNecessaryAllocateExtendedCentralSpots(int const &n)
{
  if (!m_ExtendedCentralSpots)
  {
    m_ExtendedCentralSpots = NewArray<Vector2>(n);
  }
}

void CameraCollectedInfo::IfNecessaryAllocateMeasurementAndConfidences(int const &n)
{
  if (m_GridMeasurements && m_MeasurementConfidences)
  {
    return;
  }
  ReleaseCountedObject(m_GridMeasurements);
  ReleaseCountedObject(m_MeasurementConfidences);
  m_GridMeasurements = NewArray<Vector2>(n);
  m_MeasurementConfidences = NewArray<float>(n);
  if (m_MeasurementConfidences)
  {
    m_MeasurementConfidences->Zero();
  }
}

void CameraCollectedInfo::CleanUpFromCentralExtension()
{
  ReleaseCountedObject(m_ExtendedCentralSpots);
  delete[] m_KnownCentralSpots;
  m_KnownCentralSpots = nullptr;
}

void CameraCollectedInfo::FormNormalizationImage(ImageContainer *picture)
{
  if (!picture || picture->GetImageType() != ImageContainer::TriColor8bit ||
      !picture->GetTriColor8bitImageData() || !m_CompressedBrightImage)
  {
    kvxErrorMacro(<< "A colour picture and the bright image are needed for the normalisation");
    return;
  }
  typedef NormalizeImage<Data2D<unsigned char, 3>, Data2D<float, 1>> Filter;
  SmartPointer<Filter> filter = SmartPointer<Filter>::Take(Filter::New());
  UncompressedImage bright(m_CompressedBrightImage);
  if (!filter || bright.GetError())
  {
    return;
  }
  filter->SetInput(picture->GetTriColor8bitImageData());
  if (filter->SetOutputImageSizeToInputImageSize() != KVX_SUCCESS)
  {
    return;
  }
  filter->SetClearOutput(1);
  filter->SetTargetMode(0);
  // The bright image expanded once serves as the mask and for its box.
  if (filter->UpdateWithMask(*bright.GetImage()) != KVX_SUCCESS)
  {
    return;
  }
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
  if (!bright.GetImage()->GetNonZeroBoundingBox(x0, y0, x1, y1))
  {
    kvxErrorMacro(<< "The bright image has no set pixel to normalise over");
    return;
  }
  Data2D<float, 1> *factors = filter->GetOutput()->Crop(x0, y0, x1, y1);
  if (!factors)
  {
    return;
  }
  m_NormalizeX0 = x0;
  m_NormalizeY0 = y0;
  m_NormalizeX1 = x1;
  m_NormalizeY1 = y1;
  SetNormalizeImage(factors);
  factors->Release();

  kvxErrorAtLineMacro(NotUpdatedLine,
                      << "Did not update BrightAverageIntensity, seems to be OK. Would have been "
                      << filter->GetTarget());
}

void CameraCollectedInfo::InPlaceNormalizeImage(Data2D<unsigned char, 3> *picture) const
{
  if (!picture || !m_NormalizeImage)
  {
    kvxErrorMacro(<< "A picture and the normalisation image are needed to normalise");
    return;
  }
  // The factors are kept for their box only; outside it they are 0.
  MultiplyColorImageByFloatImage(picture, m_NormalizeImage, m_NormalizeX0, m_NormalizeY0);
}

void CameraCollectedInfo::PrintSelf(std::ostream &os, Indent indent) const
{
  PrintObjectField(os, indent, "BrightImage: ", m_CompressedBrightImage);
  PrintObjectField(os, indent, "NormalizeImage: ", m_NormalizeImage);
  PrintObjectField(os, indent, "ExtendedCentralSpots: ", m_ExtendedCentralSpots);
  PrintPointerField(os, indent, "m_KnownCentralSpots: ", m_KnownCentralSpots);
  os << indent << "BrightAverageIntensity" << m_BrightAverageIntensity;
}
} // namespace kvx
