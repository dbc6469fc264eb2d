// The instances of the image-source and filter templates that the analysis
// library itself compiles.
#include "kvxDilateImage.h"
#include "kvxFillInHolesInPlace.h"
#include "kvxHistogram.h"
#include "kvxImageConnectivity.h"
#include "kvxSobelImage.h"

namespace kvx
{
template class ImageSource<Data2D<unsigned char, 1>>;
template class ImageSource<MonochromeImage<unsigned short>>;
template class ImageSource<ColorImage<unsigned char>>;
template class ImageSource<Data2D<unsigned char, 3>>;
template class ImageSource<MonochromeImage<unsigned char>>;

template class ImageToImageFilter<Data2D<unsigned char, 3>, Data2D<unsigned char, 1>>;
template class ImageToImageFilter<Data2D<unsigned char, 3>, MonochromeImage<unsigned short>>;
template class ImageToImageFilter<Data2D<unsigned char, 3>, Data2D<unsigned char, 3>>;
template class ImageToImageFilter<Data2D<unsigned char, 1>, Data2D<unsigned char, 1>>;
template class ImageToImageFilter<Data2D<unsigned char, 1>, MonochromeImage<unsigned short>>;
template class ImageToImageFilter<MonochromeImage<unsigned short>, Data2D<unsigned char, 1>>;

template class ImageConnectivity<Data2D<unsigned char, 1>, PixelCompare<unsigned char, 1>>;
template class ImageConnectivity<Data2D<unsigned char, 1>, NoBoundariesComparison>;
template class ImageConnectivity<Data2D<unsigned char, 3>, PixelCompare<unsigned char, 3>>;
template class DilateImage<Data2D<unsigned char, 1>, Data2D<unsigned char, 1>>;
template class DilateImage<MonochromeImage<unsigned short>, Data2D<unsigned char, 1>>;
template class SobelImage<Data2D<unsigned char, 3>, Data2D<unsigned char, 1>>;
template class FillInHolesInPlace<Data2D<unsigned char, 1>>;
} // namespace kvx
