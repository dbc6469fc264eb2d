#include "kvxMeasureIntensityVariations.h"

#include "kvxBlendTestRig.h"
#include "kvxImageContainer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvx::testing::BlendRig;

class Measure : public kvx::MeasureIntensityVariations
{
public:
  kvxNewMacro(Measure);
  using MeasureIntensityVariations::GetMaxIntensity;
  using MeasureIntensityVariations::LowPassFilterIt;
};

kvx::SmartPointer<Measure> MakeMeasure(BlendRig &rig)
{
  auto m = kvx::MakeNew<Measure>();
  std::vector<kvx::ProjectorCalibrationBase *> all = rig.CalibrationPointers();
  m->SetAllProjectorCalibration(rig.Count, all.data());
  m->ClassInitialize();
  m->SetCameraToScreenWarp(rig.Warp.Get());
  return m;
}

// Green of the picture's pixel (x, y) in 16 bits.
int Green(kvx::ImageContainer *picture, int x, int y)
{
  return picture->GetTriColor16bitImageData()->GetPixel(x, y)[1];
}

kvx::SmartPointer<kvx::TriangleMesh> Points(std::vector<kvx::Vector2> const &uv)
{
  auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(int(uv.size()));
  mesh->SetNumTriangles(0);
  mesh->Allocate();
  for (size_t k = 0; k < uv.size(); ++k)
  {
    mesh->AddPoint(int(k), uv[k].Getx(), uv[k].Gety());
  }
  return mesh;
}
} // namespace

TEST(MeasureIntensityVariations, EvenAndOddProjectorsArePhotographedApart)
{
  BlendRig rig(4);
  auto m = MakeMeasure(rig);
  EXPECT_EQ(m->GetCameraGroup(), rig.Group.Get());
  EXPECT_EQ(m->MeasureIntensities(), 19);
  EXPECT_EQ(rig.Camera->GetDesired16bit(), 1);
  EXPECT_EQ(rig.Display->Monitors.size(), 2u);
  EXPECT_EQ(m->MeasureIntensities(), 19);
  EXPECT_EQ(m->MeasureIntensities(), 0);
  EXPECT_EQ(m->MeasureIntensities(), 1);
  int const y = 40;
  kvx::ImageContainer *even = m->GetPicture(0);
  kvx::ImageContainer *odd = m->GetPicture(1);
  ASSERT_NE(even, odd);
  // x = 50: projector 0 only; 350: projectors 2 and 3; 450: projector 3 only.
  EXPECT_EQ(Green(even, 50, y), 65535);
  EXPECT_EQ(Green(even, 350, y), 65535);
  EXPECT_EQ(Green(even, 450, y), 0);
  EXPECT_EQ(Green(odd, 50, y), 0);
  EXPECT_EQ(Green(odd, 450, y), 65535);
}

TEST(MeasureIntensityVariations, TheCamerasGetTheirAskedDepthBackAfterTheLastCapture)
{
  for (int const asked : {0, 1})
  {
    SCOPED_TRACE(asked);
    BlendRig rig(2);
    rig.Group->SetDesired16bit(asked);
    auto m = MakeMeasure(rig);
    EXPECT_EQ(m->MeasureIntensities(), 19);
    EXPECT_EQ(m->MeasureIntensities(), 19);
    EXPECT_EQ(rig.Camera->GetDesired16bit(), 1) << "both pictures in 16 bits";
    EXPECT_EQ(m->MeasureIntensities(), 0);
    EXPECT_EQ(m->GetPicture(1)->GetImageType(), kvx::ImageContainer::TriColor16bit);
    EXPECT_EQ(rig.Camera->GetDesired16bit(), asked);
    // The next capture, say of a colour sequence, has the depth it asked for.
    ASSERT_EQ(rig.Group->Update(), 0);
    EXPECT_EQ(rig.Camera->GetOutputImageContainer()->GetImageType(),
              asked ? kvx::ImageContainer::TriColor16bit : kvx::ImageContainer::TriColor8bit);
  }
}

TEST(MeasureIntensityVariations, CameraErrorsRepeatTheStep)
{
  BlendRig rig(2);
  auto m = MakeMeasure(rig);
  EXPECT_EQ(m->MeasureIntensities(), 19);
  rig.Camera->FailUpdates = 1;
  EXPECT_EQ(m->MeasureIntensities(), 1);
  EXPECT_EQ(m->GetStep(), 1);
  EXPECT_EQ(m->MeasureIntensities(), 19);
  EXPECT_EQ(m->MeasureIntensities(), 0);
}

TEST(MeasureIntensityVariations, OneProjectorUsesTheFirstPicture)
{
  BlendRig rig(1);
  auto m = MakeMeasure(rig);
  m->SetDesired16bit(0);
  while (m->MeasureIntensities() == 19)
  {
  }
  ASSERT_EQ(m->GetPicture(1)->GetImageType(), kvx::ImageContainer::TriColor8bit);
  kvx::Data2D<unsigned char, 3> const *dark = m->GetPicture(1)->GetTriColor8bitImageData();
  for (size_t i = 0; i < dark->GetNumElements(); ++i)
  {
    ASSERT_EQ(dark->GetDataPointer()[i], 0);
  }
  // Inside the picture, then beyond its right border.
  auto mesh = Points({kvx::Vector2(0.5f, 0.5f), kvx::Vector2(3.0f, 0.5f)});
  auto f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(0, *mesh, rig.Screen));
  ASSERT_EQ(f->GetNumElements(), 2u);
  EXPECT_FLOAT_EQ((*f)[0], 1.0f);
  EXPECT_FLOAT_EQ((*f)[1], 0.0f);
}

TEST(MeasureIntensityVariations, FactorsFollowAKnownFallOff)
{
  BlendRig rig(2);
  // Projector 1 dims linearly to half at its right edge.
  rig.Display->Falloff = [](int p, int x, int)
  { return p == 1 ? 1.0f - 0.5f * float(x) / float(BlendRig::MonitorWidth - 1) : 1.0f; };
  auto m = MakeMeasure(rig);
  while (m->MeasureIntensities() == 19)
  {
  }
  std::vector<kvx::Vector2> uv;
  std::vector<float> expected;
  for (int x = 20; x <= 180; x += 40)
  {
    float const cx = float(BlendRig::CameraX(1, x));
    uv.push_back(kvx::Vector2(
        (cx - rig.Screen.GetMinX()) / (rig.Screen.GetMaxX() - rig.Screen.GetMinX()), 0.5f));
    expected.push_back(1.0f - 0.5f * float(x) / float(BlendRig::MonitorWidth - 1));
  }
  auto mesh = Points(uv);
  auto f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(1, *mesh, rig.Screen));
  for (size_t k = 0; k < expected.size(); ++k)
  {
    EXPECT_NEAR((*f)[k], expected[k], 0.02f) << k;
  }
  // Projector 0 has no fall-off.
  auto g = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(0, *mesh, rig.Screen));
  EXPECT_NEAR((*g)[0], 1.0f, 0.01f);
}

TEST(MeasureIntensityVariations, LowPassAveragesForwardsAndBackwards)
{
  auto picture = kvx::MakeNew<kvx::ImageContainer>();
  picture->Allocate(kvx::ImageContainer::Monochrome8bit, 3, 1);
  unsigned char *p = picture->GetMonochrome8bitImageData()->GetDataPointer();
  p[0] = 0;
  p[1] = 10;
  p[2] = 20;
  // Rows: 5, 15, 15 forwards, then 10, 10, 15; one row is not filtered down.
  Measure::LowPassFilterIt(*picture);
  EXPECT_EQ(p[0], 10);
  EXPECT_EQ(p[1], 10);
  EXPECT_EQ(p[2], 15);

  // Columns of a three-colour 16-bit picture: each sample on its own.
  picture->Allocate(kvx::ImageContainer::TriColor16bit, 1, 3);
  unsigned short *q = picture->GetTriColor16bitImageData()->GetDataPointer();
  unsigned short const column[9] = {0, 1, 100, 10, 1, 100, 20, 2, 100};
  std::copy_n(column, 9, q);
  Measure::LowPassFilterIt(*picture);
  EXPECT_EQ(q[0], 10);
  EXPECT_EQ(q[3], 10);
  EXPECT_EQ(q[6], 15);
  // 1, 1, 2: the tie of 1 and 2 rounds up.
  EXPECT_EQ(q[1], 2);
  EXPECT_EQ(q[4], 2);
  EXPECT_EQ(q[7], 2);
  EXPECT_EQ(q[8], 100);

  kvx::testing::LogCapture log;
  auto other = kvx::MakeNew<kvx::ImageContainer>();
  auto data = kvx::MakeNew<kvx::Data2D<float, 1>>();
  other->SetImageData(data.Get(), 7);
  Measure::LowPassFilterIt(*other);
  auto region = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  auto one = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
  one->SetWidth(1);
  one->SetHeight(1);
  one->Allocate();
  one->Zero();
  region->Compress(*one);
  EXPECT_EQ(Measure::GetMaxIntensity(*other, *region), 0);
  EXPECT_EQ(log.CountContaining("Unknown Image Type"), 2);
}

TEST(MeasureIntensityVariations, ARegionWithoutLightLeavesTheFactorsAtOne)
{
  BlendRig rig(2);
  auto m = MakeMeasure(rig);
  auto mesh = Points({kvx::Vector2(0.5f, 0.5f)});
  // Nothing measured yet.
  auto f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(1, *mesh, rig.Screen));
  EXPECT_FLOAT_EQ((*f)[0], 1.0f);
  rig.Display->Falloff = [](int, int, int) { return 0.0f; };
  while (m->MeasureIntensities() == 19)
  {
  }
  f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(1, *mesh, rig.Screen));
  EXPECT_FLOAT_EQ((*f)[0], 1.0f);
  f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(5, *mesh, rig.Screen));
  EXPECT_FLOAT_EQ((*f)[0], 1.0f);
}

TEST(MeasureIntensityVariations, AWarpThatMapsNothingLeavesTheFactorsAtOne)
{
  // The transform of a curved screen or of two cameras leaves the holder
  // empty; read through it, screen points would be taken for camera pixels.
  BlendRig rig(2);
  rig.Display->Falloff = [](int p, int x, int)
  { return p == 1 ? 1.0f - 0.5f * float(x) / float(BlendRig::MonitorWidth - 1) : 1.0f; };
  auto m = MakeMeasure(rig);
  while (m->MeasureIntensities() == 19)
  {
  }
  m->SetCameraToScreenWarp(kvx::MakeNew<kvx::CameraToScreenWarp>().Get());
  auto mesh = Points({kvx::Vector2(0.9f, 0.5f), kvx::Vector2(-2.0f, -2.0f)});
  auto f = kvx::SmartPointer<kvx::DataArray<float>>::Take(m->FindCorrection(1, *mesh, rig.Screen));
  ASSERT_EQ(f->GetNumElements(), 2u);
  EXPECT_FLOAT_EQ((*f)[0], 1.0f);
  EXPECT_FLOAT_EQ((*f)[1], 1.0f);
}
