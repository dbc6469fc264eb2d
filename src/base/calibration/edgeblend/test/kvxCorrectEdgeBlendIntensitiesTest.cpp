#include "kvxCorrectEdgeBlendIntensities.h"

#include "kvxBlendTestRig.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageContainer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using kvx::testing::BlendRig;

// Opens the protected steps to the tests.
class Corrector : public kvx::CorrectEdgeBlendIntensities
{
public:
  kvxNewMacro(Corrector);
  using CorrectEdgeBlendIntensities::m_CameraImages;
  using CorrectEdgeBlendIntensities::m_NumberOfPasses;
  using CorrectEdgeBlendIntensities::m_SharedVertices;
  using CorrectEdgeBlendIntensities::NextAlphaExponent;
  using CorrectEdgeBlendIntensities::SmoothAlphas;
  using CorrectEdgeBlendIntensities::UpdateAlphas;
};

kvx::SmartPointer<Corrector> MakeCorrector(BlendRig &rig, kvx::CreateWarpingRepresentation *writer)
{
  auto c = kvx::MakeNew<Corrector>();
  std::vector<kvx::ProjectorCalibrationBase *> calibrations = rig.CalibrationPointers();
  c->SetAllProjectorCalibration(rig.Count, calibrations.data());
  c->ClassInitialize();
  c->SetDisplay(rig.Display.Get());
  c->SetCameraGroup(rig.Group.Get());
  c->SetRepresentationCreator(writer);
  c->SetScreenSpaceRec(rig.Screen);
  c->SetCameraToScreenWarp(rig.Warp.Get());
  return c;
}

// The mean distance of the camera's overlap from full white, in 16 bits,
// with the writer's current alphas on the display.
double OverlapError(BlendRig &rig, kvx::CreateWarpingRepresentation *writer)
{
  writer->Update();
  rig.Display->LoadTexture("");
  rig.Camera->SetDesired16bit(1);
  rig.Camera->Level = 0;
  rig.Camera->Update();
  kvx::Data2D<unsigned short, 3> const *p =
      rig.Camera->GetOutputImageContainer()->GetTriColor16bitImageData();
  double sum = 0.0;
  int n = 0;
  // Away from the overlap's ends, where the comparison window reaches out.
  for (int y = 25; y < 55; ++y)
  {
    for (int x = BlendRig::CameraX(1, 15); x <= BlendRig::CameraX(0, BlendRig::MonitorWidth - 16);
         ++x)
    {
      sum += std::fabs(65535.0 - double(p->GetPixel(x, y)[1]));
      ++n;
    }
  }
  return sum / n;
}

std::vector<float> Alphas(kvx::CreateWarpingRepresentation *writer, int p)
{
  kvx::DataArray<float> const *a = writer->GetTriangleMeshAlphas(p);
  return std::vector<float>(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements());
}
} // namespace

TEST(CorrectEdgeBlendIntensities, OptionsAreReadWithinTheirRanges)
{
  struct Case
  {
    std::string lines;
    float exponent, minimum, noise;
  };
  for (Case const &c :
       {Case{"", 1.05f, 1.05f, 0.01f},
        Case{"AlphaExponent = 1.0\nAlphaNoiseThreshold = 0.1\n", 1.05f, 1.05f, 0.05f},
        Case{"AlphaExponent = 1.2\n", 1.2f, 1.2f, 0.01f},
        Case{"AlphaExponent = 1.2\nMinAlphaExponent = 1.1\n", 1.2f, 1.2f, 0.01f},
        Case{"MinAlphaExponent = 2\nAlphaNoiseThreshold = -1\n", 1.05f, 1.5f, 0.0f}})
  {
    kvx::testing::ScopedSettings settings(c.lines);
    auto corrector = kvx::MakeNew<kvx::CorrectEdgeBlendIntensities>();
    corrector->ClassInitialize();
    EXPECT_FLOAT_EQ(corrector->GetAlphaExponent(), c.exponent) << c.lines;
    EXPECT_FLOAT_EQ(corrector->GetMinAlphaExponent(), c.minimum) << c.lines;
    EXPECT_FLOAT_EQ(corrector->GetAlphaNoiseThreshold(), c.noise) << c.lines;
    EXPECT_EQ(corrector->GetUse16bitCamera(), 1);
    EXPECT_EQ(corrector->GetSmoothAlphas(), 1);
  }
}

TEST(CorrectEdgeBlendIntensities, ExponentScheduleFlipsAndHalvesTheDistanceFromOne)
{
  float const first = Corrector::NextAlphaExponent(1.05f);
  EXPECT_FLOAT_EQ(first, -1.025f);
  EXPECT_FLOAT_EQ(Corrector::NextAlphaExponent(first), 1.0125f);
}

TEST(CorrectEdgeBlendIntensities, OneProjectorHasNothingToCorrect)
{
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(1);
  auto writer = rig.MakeWriter([](int, float) { return 1.0f; });
  auto c = MakeCorrector(rig, writer.Get());
  EXPECT_EQ(c->CorrectIntensities(), 0);
  EXPECT_EQ(rig.Display->Clears, 0);
  auto unset = kvx::MakeNew<kvx::CorrectEdgeBlendIntensities>();
  EXPECT_EQ(unset->CorrectIntensities(), 149);
}

TEST(CorrectEdgeBlendIntensities, ASecondCorrectorClearsTheSharedWriter)
{
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(2);
  auto writer = rig.MakeWriter([](int, float) { return 1.0f; });
  auto first = MakeCorrector(rig, writer.Get());
  EXPECT_EQ(kvx::CorrectEdgeBlendIntensities::GetRepresentationCreator(), writer.Get());
  EXPECT_NE(kvx::CorrectEdgeBlendIntensities::GetTriangleMesh(), nullptr);
  auto second = kvx::MakeNew<kvx::CorrectEdgeBlendIntensities>();
  EXPECT_EQ(kvx::CorrectEdgeBlendIntensities::GetRepresentationCreator(), nullptr);
  EXPECT_EQ(kvx::CorrectEdgeBlendIntensities::GetTriangleMesh(), nullptr);
}

TEST(CorrectEdgeBlendIntensities, WithoutGainSearchTheFirstStepShowsNothing)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("DoCameraGainCalibration = 0\n");
  BlendRig rig(3);
  auto writer = rig.MakeWriter([&](int p, float x) { return rig.IdealAlpha(p, x); });
  auto c = MakeCorrector(rig, writer.Get());
  EXPECT_EQ(c->CorrectIntensities(), 19);
  EXPECT_EQ(rig.Display->Pushes, 0);
  EXPECT_EQ(rig.Display->Clears, 0);
  EXPECT_EQ(c->CorrectIntensities(), 19);
  EXPECT_EQ(rig.Camera->Updates, 0);
  ASSERT_EQ(rig.Display->Monitors.size(), 2u);
  EXPECT_EQ(rig.Display->Monitors.count(0), 1u);
  EXPECT_EQ(rig.Display->Monitors.count(2), 1u);
  EXPECT_EQ(c->CorrectIntensities(), 19);
  EXPECT_EQ(rig.Camera->Updates, 1);
  ASSERT_EQ(rig.Display->Monitors.size(), 1u);
  EXPECT_EQ(rig.Display->Monitors.count(1), 1u);
}

TEST(CorrectEdgeBlendIntensities, AWarpThatMapsNothingStopsTheCorrection)
{
  // What the transform of a curved screen or of two cameras leaves: a holder
  // without a warp, which would hand back every screen point unchanged.
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(2);
  auto writer = rig.MakeWriter([&](int p, float x) { return rig.IdealAlpha(p, x); });
  std::vector<float> const before = Alphas(writer.Get(), 1);
  auto c = MakeCorrector(rig, writer.Get());
  c->SetCameraToScreenWarp(kvx::MakeNew<kvx::CameraToScreenWarp>().Get());
  for (int k = 0; k < 3; ++k)
  {
    int const code = c->CorrectIntensities();
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 149);
    EXPECT_NE(std::string(kvx::ErrorHelper::GetErrorMessage(code)).find("camera-to-screen warp"),
              std::string::npos);
  }
  EXPECT_EQ(c->GetStep(), 0);
  EXPECT_EQ(rig.Display->Pushes, 0);
  EXPECT_EQ(Alphas(writer.Get(), 1), before);
}

TEST(CorrectEdgeBlendIntensities, WithGainSearchAllProjectorsAreShownFirst)
{
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(2);
  auto writer = rig.MakeWriter([&](int p, float x) { return rig.IdealAlpha(p, x); });
  auto c = MakeCorrector(rig, writer.Get());
  EXPECT_EQ(c->CorrectIntensities(), 19);
  EXPECT_EQ(rig.Display->Monitors.size(), 2u);
  EXPECT_EQ(rig.Camera->GetDesired16bit(), 1);
  EXPECT_EQ(c->CorrectIntensities(), 19);
  EXPECT_GT(rig.Camera->Updates, 0);
  EXPECT_EQ(rig.Display->Monitors.size(), 1u);
  EXPECT_EQ(c->GetStep(), 2);
}

TEST(CorrectEdgeBlendIntensities, ADarkOverlapIsBrightenedTowardsTheTarget)
{
  kvx::testing::ScopedTempDirectory temp;
  // Without the final smoothing, which refits every shared alpha.
  kvx::testing::ScopedSettings settings("SmoothAlphas = 0\n");
  BlendRig rig(2);
  // The single-projector parts are dimmed: they must never be compared.
  auto dark = [&](int p, float x)
  {
    float const ideal = rig.IdealAlpha(p, x);
    return ideal >= 1.0f ? 0.5f : ideal * ideal;
  };
  auto writer = rig.MakeWriter(dark);
  std::vector<float> const before0 = Alphas(writer.Get(), 0);
  std::vector<float> const before1 = Alphas(writer.Get(), 1);
  double const startError = OverlapError(rig, writer.Get());
  size_t const textures = rig.Display->Textures.size();
  auto c = MakeCorrector(rig, writer.Get());
  std::vector<int> results;
  int result = 19;
  for (int calls = 0; calls < 150 && result == 19; ++calls)
  {
    result = c->CorrectIntensities();
    results.push_back(result);
  }
  ASSERT_EQ(result, 0);
  ASSERT_GT(results.size(), 5u);
  EXPECT_EQ(int(results.size()), 4 + c->GetNumberOfPasses() + 1);
  EXPECT_GT(c->GetNumberOfPasses(), 0);
  ASSERT_EQ(rig.Display->Textures.size(), textures + size_t(1 + c->GetNumberOfPasses()));
  EXPECT_EQ(rig.Display->Textures[textures],
            std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) +
                "TestImages/White.jpg");
  double const endError = OverlapError(rig, writer.Get());
  EXPECT_LT(endError, 0.5 * startError) << startError << " -> " << endError;
  std::vector<float> const after0 = Alphas(writer.Get(), 0);
  std::vector<float> const after1 = Alphas(writer.Get(), 1);
  int raised = 0;
  kvx::TriangleMesh const *T = writer->GetTextureMapTriMesh();
  // Points two mesh columns away from the overlap have one projector only.
  float const lonely0 = float(BlendRig::CameraX(1, 0)) - 15.0f;
  float const lonely1 = float(BlendRig::CameraX(0, BlendRig::MonitorWidth - 1)) + 15.0f;
  for (size_t v = 0; v < before0.size(); ++v)
  {
    float const x = rig.ScreenPoint(T->GetPoint(int(v))).Getx();
    for (auto [b, a] : {std::pair{before0[v], after0[v]}, std::pair{before1[v], after1[v]}})
    {
      if (b <= 0.001f || b >= 0.999f || x < lonely0 || x > lonely1)
      {
        EXPECT_EQ(a, b) << v;
      }
      raised += a > b + 0.01f;
    }
  }
  EXPECT_GT(raised, 10);
  // Later calls change nothing.
  EXPECT_EQ(c->CorrectIntensities(), 0);
  EXPECT_EQ(Alphas(writer.Get(), 0), after0);
}

TEST(CorrectEdgeBlendIntensities, TheHundredthChangingPassGivesUp)
{
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::ScopedSettings settings("DoCameraGainCalibration = 0\nUse16bitCamera = 0\n");
  BlendRig rig(2);
  auto writer = rig.MakeWriter([&](int p, float x) { return 0.3f * rig.IdealAlpha(p, x); });
  auto c = MakeCorrector(rig, writer.Get());
  for (int k = 0; k < 4; ++k)
  {
    ASSERT_EQ(c->CorrectIntensities(), 19);
  }
  c->m_NumberOfPasses = 99;
  size_t const shown = rig.Display->Textures.size();
  EXPECT_EQ(c->CorrectIntensities(), 53);
  EXPECT_EQ(rig.Display->Textures.size(), shown + 1);
}

namespace
{
// Two projectors sharing 500 one-point triangles: three points inside a
// 300 x 300 picture, the rest outside it, so that 1000 alphas are
// candidates and at most 6 can be compared... with alphas of projector 1 at
// 0 only projector 0's three alphas move.
struct HoldoutCase
{
  kvx::SmartPointer<kvx::CreateTestDisplayWarping> Writer;
  kvx::SmartPointer<Corrector> C;
  std::vector<kvx::SmartPointer<kvx::ProjectorCalibrationBase>> Calibrations;
  kvx::SmartPointer<kvx::CameraToScreenWarp> Warp = kvx::MakeNew<kvx::CameraToScreenWarp>();

  explicit HoldoutCase(float lift)
  {
    int const P = 500;
    auto mesh = kvx::MakeNew<kvx::TriangleMesh>();
    mesh->SetNumPoints(P);
    mesh->SetNumTriangles(P);
    mesh->Allocate();
    for (int v = 0; v < P; ++v)
    {
      float const u = v < 3 ? 0.05f + 0.1f * float(v) : 0.9f;
      mesh->AddPoint(v, u, u);
      mesh->AddTriangle(v, v, v, v);
    }
    Writer = kvx::MakeNew<kvx::CreateTestDisplayWarping>();
    Writer->SetNumInputTriangleMesh(2);
    Writer->Allocate();
    Writer->SetTextureMapTriMesh(mesh.Get());
    for (int p = 0; p < 2; ++p)
    {
      auto alphas = kvx::MakeNew<kvx::DataArray<float>>();
      alphas->SetNumElements(P);
      alphas->Allocate();
      alphas->Fill(p == 0 ? 0.5f : 0.0f);
      auto negator = kvx::MakeNew<kvx::DataArray<unsigned char>>();
      negator->SetNumElements(P);
      negator->Allocate();
      negator->Zero();
      Writer->SetTriangleMeshAlphas(p, alphas.Get());
      Writer->SetTriangleNegator(p, negator.Get());
      auto calibration = kvx::MakeNew<kvx::ProjectorCalibrationBase>();
      auto whole = kvx::MakeNew<kvx::Data2D<unsigned char, 1>>();
      whole->SetWidth(300);
      whole->SetHeight(300);
      whole->Allocate();
      whole->Zero();
      auto bright = kvx::MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
      bright->Compress(*whole);
      auto info = kvx::MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
      info->SetNumElements(1);
      info->Allocate();
      (*info)[0].SetCompressedBrightImage(bright.Get());
      calibration->SetCameraDeterminedInfo(info.Get());
      Calibrations.push_back(calibration);
    }
    C = kvx::MakeNew<Corrector>();
    kvx::ProjectorCalibrationBase *all[2] = {Calibrations[0].Get(), Calibrations[1].Get()};
    C->SetAllProjectorCalibration(2, all);
    C->ClassInitialize();
    C->SetRepresentationCreator(Writer.Get());
    C->SetScreenSpaceRec(kvx::Rectangle(0.0f, 0.0f, 1000.0f, 1000.0f));
    C->SetCameraToScreenWarp(Warp.Get());
    // Target and current agree but for a square of 25 about each of the
    // three points, where the target is `lift` noise levels brighter.
    for (int k = 0; k < 2; ++k)
    {
      C->m_CameraImages[k] = kvx::ImageContainer::New();
      C->m_CameraImages[k]->Allocate(kvx::ImageContainer::TriColor16bit, 300, 300);
      auto *p = C->m_CameraImages[k]->GetTriColor16bitImageData();
      std::fill_n(p->GetDataPointer(), 300 * 300 * 3, (unsigned short)20000);
    }
    auto *target = C->m_CameraImages[0]->GetTriColor16bitImageData();
    unsigned short const up = (unsigned short)(20000 + lift * 655.35f);
    unsigned short const colour[3] = {up, up, up};
    for (int v = 0; v < 3; ++v)
    {
      int const c = 50 + 100 * v;
      target->FillRectangle(colour, c - 12, c - 12, c + 13, c + 13);
    }
  }
};
} // namespace

TEST(CorrectEdgeBlendIntensities, AFewHoldoutsUnderTwiceTheNoiseEndTheCorrection)
{
  kvx::testing::ScopedTempDirectory temp;
  struct Case
  {
    float lift;
    int result;
  };
  for (Case const &c : {Case{1.5f, 0}, Case{2.5f, 19}})
  {
    HoldoutCase h(c.lift);
    EXPECT_EQ(h.C->UpdateAlphas(), c.result) << c.lift;
    std::vector<float> const a = Alphas(h.Writer.Get(), 0);
    for (int v = 0; v < 3; ++v)
    {
      EXPECT_GT(a[size_t(v)], 0.5f) << c.lift;
    }
    EXPECT_EQ(a[10], 0.5f);
    EXPECT_EQ(Alphas(h.Writer.Get(), 1)[0], 0.0f);
    EXPECT_EQ(h.C->GetNumberOfPasses(), c.result == 19 ? 1 : 0);
    EXPECT_FLOAT_EQ(h.C->GetAlphaExponent(), c.result == 19 ? 1.05f : -1.025f);
    int listed = 0;
    for (unsigned k = 0; k < 500 && (*h.C->GetSharedVertices(0))[k] >= 0; ++k)
    {
      ++listed;
    }
    EXPECT_EQ(listed, 500);
  }
}

TEST(CorrectEdgeBlendIntensities, SmoothingFitsEachPairAndSkipsAnEmptyOne)
{
  kvx::testing::ScopedTempDirectory temp;
  BlendRig rig(3);
  auto writer = rig.MakeWriter([](int, float) { return 0.5f; }, 5, 2);
  auto c = MakeCorrector(rig, writer.Get());
  kvx::TriangleMesh const *T = writer->GetTextureMapTriMesh();
  // Five shared points of pair 0; pair 1 shares none.
  for (int g = 0; g < 2; ++g)
  {
    auto list = kvx::DataArray<int>::New();
    list->SetNumElements(10);
    list->Allocate();
    list->Fill(-1);
    for (int k = 0; k < 5 && g == 0; ++k)
    {
      (*list)[unsigned(k)] = k;
    }
    c->m_SharedVertices.push_back(list);
  }
  std::vector<float> expected0;
  for (int v = 0; v < 10; ++v)
  {
    (*writer->GetTriangleMeshAlphas(0))[unsigned(v)] = 0.2f + 0.3f * T->GetPoint(v).Getx();
    (*writer->GetTriangleMeshAlphas(1))[unsigned(v)] = v == 2 ? 1.7f : 0.4f;
    (*writer->GetTriangleMeshAlphas(2))[unsigned(v)] = 5.0f;
    expected0.push_back((*writer->GetTriangleMeshAlphas(0))[unsigned(v)]);
  }
  EXPECT_EQ(c->SmoothAlphas(), 0);
  std::vector<float> const a0 = Alphas(writer.Get(), 0);
  std::vector<float> const a1 = Alphas(writer.Get(), 1);
  for (int v = 0; v < 5; ++v)
  {
    // Fewer points than coefficients: the surface meets them.
    EXPECT_NEAR(a0[size_t(v)], expected0[size_t(v)], 1e-5) << v;
    EXPECT_GE(a1[size_t(v)], 0.0f);
    EXPECT_LE(a1[size_t(v)], 1.0f);
  }
  EXPECT_FLOAT_EQ(a1[2], 1.0f);
  EXPECT_FLOAT_EQ(a1[7], 0.4f);
  EXPECT_EQ(Alphas(writer.Get(), 2), std::vector<float>(10, 5.0f));
}
