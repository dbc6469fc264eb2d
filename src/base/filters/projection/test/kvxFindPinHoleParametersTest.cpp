// The pin-hole fit on points made by a known camera: the setup types, their
// configuration errors, the rotation forms of the result and the agreement
// pictures.
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxFindPinHoleParametersFromCorrespondences.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;
using kvx::Vector3;
using Fit = kvx::FindPinHoleParametersFromCorrespondences;

int const Invalid = kvx::KVX_INVALID_PARAMETERS | kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;

// The true camera: quaternion vector part, translation, focal length; centre
// of a 640 x 480 picture.
struct Truth
{
  double p[7] = {0.05, -0.08, 0.03, 0.2, -0.1, 6.0, 800.0};
  SmartPointer<kvx::PinHoleProjection> camera = MakeNew<kvx::PinHoleProjection>();
  Truth()
  {
    camera->SetParameters(p, false);
    camera->SetCameraCenterFromCameraSize(640, 480);
  }
  Vector2 Pixel(Vector3 const &x) const
  {
    double u = 0.0, v = 0.0;
    camera->GetPixel(x, u, v);
    return Vector2(static_cast<float>(u), static_cast<float>(v));
  }
};

struct Points
{
  SmartPointer<kvx::DataArray<Vector3>> world = MakeNew<kvx::DataArray<Vector3>>();
  SmartPointer<kvx::DataArray<Vector2>> camera = MakeNew<kvx::DataArray<Vector2>>();
  Points(Truth const &truth, std::vector<Vector3> const &x)
  {
    world->SetNumElements(static_cast<unsigned>(x.size()));
    world->Allocate();
    camera->SetNumElements(static_cast<unsigned>(x.size()));
    camera->Allocate();
    for (size_t i = 0; i < x.size(); ++i)
    {
      (*world)[i] = x[i];
      (*camera)[i] = truth.Pixel(x[i]);
    }
  }
};

// Two rows of k control points on the plane z = 0 (row by row).
std::vector<Vector3> TwoRows(int k, double width, double height)
{
  std::vector<Vector3> x;
  for (int r = 0; r < 2; ++r)
  {
    for (int i = 0; i < k; ++i)
    {
      x.emplace_back(width * (static_cast<double>(i) / (k - 1) - 0.5), height * (r - 0.5), 0.0);
    }
  }
  return x;
}

// Twelve points in general position in front of the camera.
std::vector<Vector3> General()
{
  std::vector<Vector3> x;
  for (int i = 0; i < 12; ++i)
  {
    double const a = (i % 3) - 1.0;
    double const b = ((i / 3) % 2) - 0.5;
    double const c = (i / 6) - 0.5;
    x.emplace_back(1.5 * a + 0.1 * c, 1.2 * b, 1.8 * c + 0.2 * a);
  }
  return x;
}

SmartPointer<Fit> MakeFit(Points const &points, int setup, double focal)
{
  auto fit = MakeNew<Fit>();
  auto camera = MakeNew<kvx::PinHoleProjection>();
  camera->SetCameraCenterFromCameraSize(640, 480);
  camera->SetFocalLengthInPixels(focal);
  fit->SetPinHoleProjection(camera);
  fit->SetWorldPoints(points.world);
  fit->SetCameraPoints(points.camera);
  fit->SetSetupType(static_cast<Fit::SetupType>(setup));
  return fit;
}

void ExpectCamera(double const *found, double const *truth, double tolerance)
{
  for (int k = 0; k < 3; ++k)
  {
    EXPECT_NEAR(found[k], truth[k], tolerance) << k;
  }
  for (int k = 3; k < 6; ++k)
  {
    EXPECT_NEAR(found[k], truth[k], tolerance * 10.0) << k;
  }
  EXPECT_NEAR(found[6], truth[6], tolerance * 800.0);
}

struct SetupCase
{
  int setup;
  char const *name;
  std::vector<Vector3> (*points)();
  double focal; // the starting camera's
};

class PinHoleSetups : public ::testing::TestWithParam<SetupCase>
{
};

TEST_P(PinHoleSetups, RecoverTheCamera)
{
  SetupCase const tc = GetParam();
  Truth truth;
  Points points(truth, tc.points());
  auto fit = MakeFit(points, tc.setup, tc.focal);
  fit->SetPinHoleIdentifierForDebugging(3);
  ASSERT_EQ(fit->Update(), 0) << tc.name;
  double found[9];
  fit->GetOutputParameters(found, 7);
  ExpectCamera(found, truth.p, 1e-4);
  // The camera itself holds the result.
  double held[7];
  bool euler = true;
  fit->GetPinHoleProjection()->GetParameters(held, euler);
  EXPECT_FALSE(euler);
  EXPECT_EQ(held[5], found[5]);
}

INSTANTIATE_TEST_SUITE_P(
    Types, PinHoleSetups,
    ::testing::Values(
        SetupCase{1, "FourPointsInAPlane", [] { return TwoRows(2, 2.0, 1.5); }, 780.0},
        SetupCase{2, "TwoRowsOfPoints", [] { return TwoRows(5, 3.0, 2.0); }, 810.0},
        SetupCase{5, "TwoRowsOfPointsUnchecked", [] { return TwoRows(4, 3.0, 2.0); }, -1.0},
        SetupCase{4, "GeneralPoints", General, 700.0}),
    [](::testing::TestParamInfo<SetupCase> const &info) { return std::string(info.param.name); });

TEST(FindPinHoleParametersFromCorrespondences, TiltedPlaneInWorldCoordinates)
{
  // The two rows lie on a plane that is neither z = 0 nor facing the
  // camera: the fit turns it onto z = 0 and carries the pose back.
  Truth truth;
  std::vector<Vector3> x;
  for (Vector3 const &p : TwoRows(4, 3.0, 2.0))
  {
    x.emplace_back(p.Getx() + 0.5, p.Gety() * std::cos(0.4) + 0.3, p.Gety() * std::sin(0.4) - 0.2);
  }
  Points points(truth, x);
  auto fit = MakeFit(points, Fit::TwoRowsOfPoints, 800.0);
  ASSERT_EQ(fit->Update(), 0);
  double found[7];
  fit->GetOutputParameters(found, 7);
  ExpectCamera(found, truth.p, 1e-4);
}

TEST(FindPinHoleParametersFromCorrespondences, ConfigurationErrors)
{
  Truth truth;
  struct Case
  {
    char const *text;
    int setup;
    std::vector<Vector3> points;
    std::vector<int> unseen; // camera points set to (-5, -5)
  };
  std::vector<Vector3> lifted = TwoRows(2, 2.0, 1.5);
  // Squared distance 0.0016 from the plane of the other three.
  lifted[3] = lifted[3] + Vector3(0.0, 0.0, 0.04);
  std::vector<Vector3> five = TwoRows(3, 2.0, 1.5);
  five.pop_back();
  Case const cases[] = {
      {"Expected points in a plane", 1, lifted, {}},
      {"Expected 4 Correspondences", 1, TwoRows(3, 2.0, 1.5), {}},
      {"Expected even number of correspondences -- 2 rows worth of them", 2, five, {}},
      {"Not enough correspondences. Need at least 4", 2, TwoRows(3, 2.0, 1.5), {0, 1, 2}},
      {"Each camera must see the entirety of two column of control points. Please move the "
       "cameras or add more control points to make that happen.",
       5,
       TwoRows(6, 3.0, 2.0),
       {0, 1, 3, 4, 5, 6, 7, 9, 10, 11}},
      {"Unknown Correspondence Configuration", 4, General(), {0, 1, 2, 3, 4, 5, 6}},
      {"Unknown Correspondence Configuration", 0, five, {}},
  };
  for (Case const &tc : cases)
  {
    Points points(truth, tc.points);
    for (int i : tc.unseen)
    {
      (*points.camera)[static_cast<size_t>(i)] = Vector2();
    }
    auto fit = MakeFit(points, tc.setup, 800.0);
    kvx::testing::LogCapture log;
    EXPECT_EQ(fit->Update(), Invalid) << tc.text;
    EXPECT_TRUE(log.Contains(tc.text)) << tc.text << "\n" << log.Text();
    if (tc.setup == 1 && tc.points.size() == 4)
    {
      EXPECT_TRUE(log.Contains(
          "Message:.\\kvxFindPinHoleParametersFromCorrespondences, 352: offending point num 3"))
          << log.Text();
    }
  }
}

TEST(FindPinHoleParametersFromCorrespondences, OutputInEulerAnglesOrQuaternion)
{
  Truth truth;
  Points points(truth, General());
  auto fit = MakeFit(points, Fit::GeneralPoints, 800.0);
  fit->SetDescriptionType(kvx::FindRotationDescription::EulerAngles);
  ASSERT_EQ(fit->Update(), 0);
  double found[7];
  fit->GetOutputParameters(found, 7);
  // The Euler angles describe the true rotation.
  auto r = MakeNew<kvx::Matrix3x3>();
  r->FillRotationFromEuler(found);
  kvx::Matrix3x3 const *m = truth.camera->GetRotationMatrix();
  for (int i = 0; i < 3; ++i)
  {
    for (int j = 0; j < 3; ++j)
    {
      EXPECT_NEAR(r->GetElement(i, j), m->GetElement(i, j), 1e-5);
    }
  }
  EXPECT_NEAR(found[5], truth.p[5], 1e-3);
  bool euler = false;
  double held[7];
  fit->GetPinHoleProjection()->GetParameters(held, euler);
  EXPECT_TRUE(euler);
}

TEST(FindPinHoleParametersFromCorrespondences, CentreMayChange)
{
  Truth truth;
  truth.camera->SetCenterX(330.0);
  truth.camera->SetCenterY(230.0);
  Points points(truth, General());
  auto fit = MakeFit(points, Fit::GeneralPoints, 800.0);
  fit->SetAllowCenterToChange(true);
  ASSERT_EQ(fit->Update(), 0);
  double found[9];
  kvx::testing::LogCapture log;
  found[7] = found[8] = -1.0;
  fit->GetOutputParameters(found, 7);
  EXPECT_TRUE(log.Contains(
      "ERROR:.\\kvxFindPinHoleParametersFromCorrespondences, 146: Need more space for parameters"));
  EXPECT_EQ(found[7], -1.0);
  fit->GetOutputParameters(found, 9);
  EXPECT_NEAR(found[7], 330.0, 0.1);
  EXPECT_NEAR(found[8], 230.0, 0.1);
  EXPECT_NEAR(fit->GetCenterX(), 330.0, 0.1);
}

TEST(FindPinHoleParametersFromCorrespondences, WritesItsAgreementPictures)
{
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  std::string const pass0 = temp + "CorrespondencesAgreement17-12-pass0.tif";
  std::string const pass1 = temp + "CorrespondencesAgreement17-12-pass1.tif";
  // The general heuristic's own picture, numbered by a counter of the
  // process: "param-agreement<world points>-<n>.tif".
  auto paramAgreement = [&](bool remove)
  {
    int n = 0;
    for (auto const &entry : std::filesystem::directory_iterator(temp))
    {
      if (entry.path().filename().string().rfind("param-agreement12-", 0) == 0)
      {
        ++n;
        if (remove)
        {
          std::filesystem::remove(entry.path());
        }
      }
    }
    return n;
  };
  std::filesystem::remove(pass0);
  std::filesystem::remove(pass1);
  paramAgreement(true);
  Truth truth;
  Points points(truth, General());
  // A world point without its pair is drawn too.
  (*points.world)[11] = Vector3();
  auto fit = MakeFit(points, Fit::GeneralPoints, 800.0);
  fit->SetPinHoleIdentifierForDebugging(17);
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_TRUE(std::filesystem::exists(pass0));
  EXPECT_TRUE(std::filesystem::exists(pass1));
  EXPECT_EQ(paramAgreement(false), 1);

  // Without refinement only the final pass-0 picture.
  std::filesystem::remove(pass0);
  std::filesystem::remove(pass1);
  fit->SetDoIterativeRefinement(false);
  ASSERT_EQ(fit->Update(), 0);
  EXPECT_TRUE(std::filesystem::exists(pass0));
  EXPECT_FALSE(std::filesystem::exists(pass1));
}

TEST(FindPinHoleParametersFromCorrespondences, DrawPointMarksAPlusSign)
{
  auto image = MakeNew<kvx::Data2D<unsigned char, 3>>();
  image->SetWidth(20);
  image->SetHeight(10);
  image->Allocate();
  image->Zero();
  unsigned char const colour[3] = {1, 2, 3};
  Fit::DrawPoint(image, Vector2(5.4f, 4.6f), colour);
  EXPECT_EQ(image->GetPixel(5, 5)[2], 3);
  EXPECT_EQ(image->GetPixel(2, 5)[0], 1);
  EXPECT_EQ(image->GetPixel(8, 5)[0], 1);
  EXPECT_EQ(image->GetPixel(5, 2)[1], 2);
  EXPECT_EQ(image->GetPixel(6, 6)[0], 0);
  // Outside the picture (also at the far edge): nothing.
  image->Zero();
  Fit::DrawPoint(image, Vector2(-0.6f, 3.0f), colour);
  Fit::DrawPoint(image, Vector2(19.6f, 3.0f), colour);
  Fit::DrawPoint(image, Vector2(NAN, 3.0f), colour);
  for (int y = 0; y < 10; ++y)
  {
    for (int x = 0; x < 20; ++x)
    {
      EXPECT_EQ(image->GetPixel(x, y)[0], 0);
    }
  }
}
} // namespace
