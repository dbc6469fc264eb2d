// Small builders of the fusion tests: projector calibrations with bright
// images per camera, and masks.
//
//   auto p = kvx::fusiontest::Projector({BrightBox(40, 30, 0, 0, 10, 10)});
#ifndef kvxFusionTestSupport_h
#define kvxFusionTestSupport_h

#include "kvxDataArray.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx::fusiontest
{
using Gray = Data2D<unsigned char, 1>;
using Mask = RunLengthEncodedImage<unsigned char>;

inline SmartPointer<Gray> GrayPicture(int w, int h)
{
  auto p = MakeNew<Gray>();
  p->SetWidth(w);
  p->SetHeight(h);
  EXPECT_EQ(p->Allocate(), 0);
  p->Zero();
  return p;
}

// [x0, x1) x [y0, y1) lit in a w x h mask; an empty box gives a dark mask.
inline SmartPointer<Mask> BrightBox(int w, int h, int x0, int y0, int x1, int y1)
{
  auto gray = GrayPicture(w, h);
  for (int y = y0; y < y1; ++y)
  {
    for (int x = x0; x < x1; ++x)
    {
      *gray->GetPixel(x, y) = 1;
    }
  }
  auto mask = MakeNew<Mask>();
  EXPECT_EQ(mask->Compress(*gray), 0);
  return mask;
}

// A calibration with one collected record per camera; a null mask leaves
// that camera without a bright image.
inline SmartPointer<ProjectorCalibrationBase> Projector(std::vector<Mask *> const &perCamera,
                                                        int number = 0)
{
  auto p = MakeNew<ProjectorCalibrationBase>();
  p->SetProjectorNum(number);
  auto info = MakeNew<DataArray<CameraCollectedInfo>>();
  info->SetNumElements(static_cast<unsigned>(perCamera.size()));
  EXPECT_EQ(info->Allocate(), 0);
  for (size_t c = 0; c < perCamera.size(); ++c)
  {
    if (perCamera[c])
    {
      info->GetDataPointer()[c].SetCompressedBrightImage(perCamera[c]);
    }
  }
  p->SetCameraDeterminedInfo(info);
  return p;
}

inline int Lit(Mask const *m)
{
  Gray *g = nullptr;
  UncompressedImage u(m);
  g = u.GetImage();
  int n = 0;
  for (int y = 0; y < g->GetHeight(); ++y)
  {
    for (int x = 0; x < g->GetWidth(); ++x)
    {
      n += *g->GetPixel(x, y) != 0;
    }
  }
  return n;
}
} // namespace kvx::fusiontest

#endif
