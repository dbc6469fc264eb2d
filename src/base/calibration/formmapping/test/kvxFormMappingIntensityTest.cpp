// The form mapping with measured intensity variations: the edge blend of two
// projectors side by side, one of which dims towards its left edge, is
// formed once without and once with the pictures the measurement took.
#include "kvxFormMapping.h"

#include "kvxBlendTestRig.h"
#include "kvxCreateWarpingRepresentation.h"
#include "kvxMeasureIntensityVariations.h"
#include "kvxScreenRegion.h"
#include "kvxScreenToTextureSpace.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxTriangleMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kvx
{
namespace
{
using testing::BlendRig;

// Keeps what the form mapping loads.
class KeepingWriter : public CreateWarpingRepresentation
{
public:
  static KeepingWriter *New() { return new KeepingWriter; }
  int Update() override { return 0; }
};

// Projector 1's brightness at its pixel column x: half at its left edge,
// full from its middle on.
float Dimming(int x)
{
  return x >= BlendRig::MonitorWidth / 2 ? 1.0f : 0.5f + float(x) / float(BlendRig::MonitorWidth);
}

struct Alphas
{
  std::vector<float> Of[2];
  std::vector<Vector2> Points;
};

// Forms the mapping of the rig's two projectors over a flat screen that
// spans the lit camera pixels, with `measured` as its intensity variations
// (none when null).
Alphas Form(BlendRig &rig, MeasureIntensityVariations *measured)
{
  auto region = MakeNew<ScreenRegion>();
  region->SetScreenType(ScreenRegion::Flat);
  region->SetScreenSpaceRec(rig.Screen);
  // The whole screen, as the settings' default selects: the blend is formed.
  region->SetRegionSelection(0);
  auto sampling = SmartPointer<ScreenToTextureSpace>::Take(ScreenToTextureSpace::New());
  sampling->SetNumxMeshPoint(41);
  sampling->SetNumyMeshPoint(5);
  auto writer = SmartPointer<KeepingWriter>::Take(KeepingWriter::New());
  auto mapping = MakeNew<FormMapping>();
  mapping->SetScreenToTextureSpace(sampling);
  std::vector<ProjectorCalibrationBase *> all = rig.CalibrationPointers();
  mapping->SetAllProjectorCalibration(rig.Count, all.data());
  mapping->SetRepresentationCreator(writer);
  mapping->SetScreenRegion(region);
  mapping->ClassInitialize();
  mapping->SetSpatialIntensityVariations(measured);
  Alphas out;
  EXPECT_EQ(mapping->Update(), 0);
  TriangleMesh const *mesh = writer->GetTextureMapTriMesh();
  if (!mesh)
  {
    ADD_FAILURE() << "no texture mesh";
    return out;
  }
  for (int k = 0; k < mesh->GetNumPoints(); ++k)
  {
    out.Points.push_back(rig.ScreenPoint(mesh->GetPoint(k)));
  }
  for (int p = 0; p < 2; ++p)
  {
    DataArray<float> const *alphas = writer->GetTriangleMeshAlphas(p);
    if (!alphas)
    {
      ADD_FAILURE() << "no alphas of projector " << p;
      return out;
    }
    out.Of[p].assign(alphas->GetDataPointer(), alphas->GetDataPointer() + mesh->GetNumPoints());
  }
  return out;
}
} // namespace

TEST(FormMapping, MeasuredIntensityVariationsLiftTheDimProjectorsBlend)
{
  // A gamma of 1: an alpha is the projector's share of the light.
  testing::ScopedSettings settings("Gamma = 1\n");
  BlendRig rig(2);
  for (int m = 0; m < 2; ++m)
  {
    rig.Calibrations[size_t(m)]->SetInputSpaceRange(
        Rectangle(float(m * BlendRig::MonitorWidth), 0, float((m + 1) * BlendRig::MonitorWidth - 1),
                  float(BlendRig::MonitorHeight - 1)));
  }
  rig.Display->Falloff = [](int p, int x, int) { return p == 1 ? Dimming(x) : 1.0f; };
  auto measured = MakeNew<MeasureIntensityVariations>();
  std::vector<ProjectorCalibrationBase *> all = rig.CalibrationPointers();
  measured->SetAllProjectorCalibration(rig.Count, all.data());
  measured->ClassInitialize();
  measured->SetCameraToScreenWarp(rig.Warp.Get());
  int steps = 0;
  int code = 19;
  while (code == 19 && steps++ < 10)
  {
    code = measured->MeasureIntensities();
  }
  ASSERT_EQ(code, 0);

  Alphas const plain = Form(rig, nullptr);
  Alphas const corrected = Form(rig, measured.Get());
  ASSERT_EQ(plain.Points.size(), corrected.Points.size());
  ASSERT_FALSE(plain.Points.empty());
  int blended = 0;
  for (size_t k = 0; k < plain.Points.size(); ++k)
  {
    SCOPED_TRACE(k);
    float const x = plain.Points[k].Getx();
    // Projector 0 is evenly bright: its blend stays as it was.
    EXPECT_NEAR(corrected.Of[0][k], plain.Of[0][k], 0.02f);
    float const b = plain.Of[1][k];
    if (b <= 0.0f || b >= 1.0f)
    {
      // Where projector 1 lights alone or not at all, nothing is divided.
      EXPECT_FLOAT_EQ(corrected.Of[1][k], b);
      continue;
    }
    // In the overlap projector 1's share is divided by its measured
    // brightness there, up to full.
    ++blended;
    float const dim = Dimming(int(x + 0.5f) - BlendRig::CameraX(1, 0));
    EXPECT_NEAR(corrected.Of[1][k], std::min(1.0f, b / dim), 0.03f) << "x " << x;
    if (dim < 0.9f)
    {
      EXPECT_GT(corrected.Of[1][k], 1.1f * b) << "x " << x;
    }
  }
  // The overlap is half of a monitor: many blended vertices.
  EXPECT_GT(blended, 10);
}
} // namespace kvx
