// Small helpers of the image tests: pictures from value lists and their bytes.
#ifndef kvxImageTestSupport_h
#define kvxImageTestSupport_h

#include "kvxData2D.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace kvx
{
namespace testing
{
template <class TImage>
SmartPointer<TImage> MakePicture(int w, int h, std::vector<double> const &values = {})
{
  auto image = MakeNew<TImage>();
  image->SetWidth(w);
  image->SetHeight(h);
  EXPECT_EQ(image->Allocate(), 0);
  image->Zero();
  using T = std::remove_reference_t<decltype(*image->GetDataPointer())>;
  for (size_t i = 0; i < values.size() && i < image->GetNumElements(); ++i)
  {
    image->GetDataPointer()[i] = T(values[i]);
  }
  return image;
}

template <class TImage> std::vector<int> SamplesOf(TImage const *image)
{
  return std::vector<int>(image->GetDataPointer(),
                          image->GetDataPointer() + image->GetNumElements());
}

inline std::string DataFile(char const *name)
{
  return std::string(KVX_TEST_DATA_DIR) + "/" + name;
}
} // namespace testing
} // namespace kvx

#endif
