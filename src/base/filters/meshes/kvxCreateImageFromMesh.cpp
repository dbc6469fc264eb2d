// The mesh-mask instances the overlap fitting uses.
#include "kvxCreateIntersectionImage.h"
#include "kvxCreateUnionImage.h"
#include "kvxMonochromeImage.h"

namespace kvx
{
template class CreateImageFromMesh<MonochromeImage<unsigned char>>;
template class CreateIntersectionImage<MonochromeImage<unsigned char>>;
template class CreateUnionImage<MonochromeImage<unsigned char>>;
} // namespace kvx
