// The modelled-scene solver: validation, the cameras-only result, the state
// file, and a synthetic concave-cylinder scene solved back to its poses.
#include "kvxModeledSceneSolver.h"
#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxSyntheticCylinderScene.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
using kvx::testing::SyntheticCylinderScene;

// The angle of the rotation between two pin-holes.
double RotationError(kvx::PinHoleProjection const &a, kvx::PinHoleProjection const &b)
{
  kvx::Matrix3x3 const *ra = a.GetRotationMatrix();
  kvx::Matrix3x3 const *rb = b.GetRotationMatrix();
  double trace = 0;
  for (int i = 0; i < 3; ++i)
  {
    for (int k = 0; k < 3; ++k)
    {
      trace += ra->GetElement(i, k) * rb->GetElement(i, k);
    }
  }
  return std::acos(std::clamp((trace - 1.0) / 2.0, -1.0, 1.0));
}

double EyeDistance(kvx::PinHoleProjection const &a, kvx::PinHoleProjection const &b)
{
  kvx::Vector3 const d = a.GetPinHole() - b.GetPinHole();
  return std::sqrt(d.Getx() * d.Getx() + d.Gety() * d.Gety() + d.Getz() * d.Getz());
}

struct Fixture
{
  explicit Fixture(double noise = 0.0, int gridx = 6, int gridy = 4)
      : truth(noise, gridx, gridy), scene(truth.MakeStartScene())
  {
    Use(kvx::MakeNew<kvx::ModeledSceneSolver>());
  }
  void Use(kvx::SmartPointer<kvx::ModeledSceneSolver> s)
  {
    solver = s;
    solver->ClassInitialize();
    solver->SetReadStateFromDisk(0);
    solver->SetScreenRegion(truth.m_Region);
    solver->SetModeledScene(scene);
  }
  void Feed(bool grids = true, bool seen = true, bool points = true)
  {
    for (int p = 0; p < SyntheticCylinderScene::NumProjectors; ++p)
    {
      if (grids)
      {
        solver->SetProjectorPoints(p, truth.m_Grids[p]);
      }
      if (seen)
      {
        solver->SetCorrespondences(p, 0, truth.m_Seen[p]);
      }
    }
    if (points)
    {
      solver->Set3DCorrespondences(0, truth.m_Points, truth.m_Pixels);
    }
  }
  kvx::testing::ScopedTempDirectory temp;
  kvx::testing::LogCapture log;
  SyntheticCylinderScene truth;
  kvx::SmartPointer<kvx::ModeledCylinderScene1> scene;
  kvx::SmartPointer<kvx::ModeledSceneSolver> solver;
};

void ExpectSolvedBack(Fixture const &f, double radians, double distance, double focal)
{
  kvx::ModeledScene const &truth = *f.truth.m_Truth;
  kvx::ModeledScene const &solved = *f.scene;
  double const r = 6.0;
  for (int p = 0; p < SyntheticCylinderScene::NumProjectors; ++p)
  {
    kvx::PinHoleProjection const &a = *truth.m_Projectors[p]->m_Projection;
    kvx::PinHoleProjection const &b = *solved.m_Projectors[p]->m_Projection;
    EXPECT_LT(RotationError(a, b), radians) << "projector " << p;
    EXPECT_LT(EyeDistance(a, b), distance * r) << "projector " << p;
    EXPECT_NEAR(b.GetFocalLengthInPixels() / a.GetFocalLengthInPixels(), 1.0, focal)
        << "projector " << p;
  }
  kvx::PinHoleProjection const &a = *truth.m_Cameras[0]->m_Projection;
  kvx::PinHoleProjection const &b = *solved.m_Cameras[0]->m_Projection;
  EXPECT_LT(RotationError(a, b), radians);
  EXPECT_LT(EyeDistance(a, b), distance * r);
  EXPECT_NEAR(b.GetFocalLengthInPixels() / a.GetFocalLengthInPixels(), 1.0, focal);
}
} // namespace

namespace
{
struct Probe : kvx::ModeledSceneSolver
{
  kvxNewMacro(Probe);
  using kvx::ModeledSceneSolver::CheckForValidParameters;
};
} // namespace

TEST(ModeledSceneSolver, InvalidSettingsStillPoseTheCameras)
{
  struct Case
  {
    char const *text;
    bool grids, seen;
  } const cases[] = {
      {"No Projector points set for locating screen. Change fill region is not functional for "
       "the screen type you tried.",
       false, true},
      {"No Camera has correspondences with projector 0", true, false},
  };
  for (Case const &c : cases)
  {
    Fixture f;
    auto probe = kvx::MakeNew<Probe>();
    f.Use(kvx::SmartPointer<kvx::ModeledSceneSolver>(probe.Get()));
    f.Feed(c.grids, c.seen, true);
    int const code = probe->CheckForValidParameters();
    EXPECT_EQ(code, 149 | 0x8000);
    EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), c.text);
    EXPECT_EQ(f.solver->Update(), 0) << c.text;
    // The camera was fitted to its 3-D points; the projectors are untouched.
    EXPECT_LT(RotationError(*f.truth.m_Camera->m_Projection, *f.scene->m_Cameras[0]->m_Projection),
              1e-3);
    EXPECT_EQ(f.scene->m_Projectors[0]->m_Projection->GetRotationMatrix(), nullptr);
  }
}

TEST(ModeledSceneSolver, ValidationTextsInOrder)
{
  // The check alone, through a scene without cameras or projectors and then
  // with centres unset.
  Fixture f;
  auto probeSolver = kvx::MakeNew<Probe>();
  Probe *probe = probeSolver.Get();
  f.Use(kvx::SmartPointer<kvx::ModeledSceneSolver>(probe));
  f.Feed();
  EXPECT_EQ(probe->CheckForValidParameters(), 0);
  f.scene->m_Cameras[0]->m_Projection->SetCenterX(0);
  int code = probe->CheckForValidParameters();
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(code), 149);
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(code));
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), "Camera Center Not Set");
  f.scene->m_Cameras[0]->m_Projection->SetCenterX(799.5);
  f.scene->m_Projectors[2]->m_Projection->SetCenterY(-1);
  code = probe->CheckForValidParameters();
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(code), "Projector Center Not Set");

  auto empty = kvx::MakeNew<Probe>();
  Probe *emptyProbe = empty.Get();
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(emptyProbe->CheckForValidParameters()),
               "No Cameras set for locating screen");
  auto onlyCamera = kvx::MakeNew<kvx::ModeledCylinderScene1>();
  onlyCamera->m_Cameras.Push(kvx::ModeledOpticalObject::New());
  empty->SetModeledScene(onlyCamera);
  EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(emptyProbe->CheckForValidParameters()),
               "No Projectors set for locating screen");
}

TEST(ModeledSceneSolver, ZeroIterationsPosesOnlyTheCameras)
{
  Fixture f;
  f.Feed();
  f.solver->SetMaxIterations(0);
  EXPECT_EQ(f.solver->Update(), 0);
  EXPECT_LT(RotationError(*f.truth.m_Camera->m_Projection, *f.scene->m_Cameras[0]->m_Projection),
            1e-3);
  EXPECT_EQ(f.scene->m_Projectors[1]->m_Projection->GetRotationMatrix(), nullptr);
}

TEST(ModeledSceneSolver, NoPointSeenIsRefused)
{
  Fixture f;
  f.Feed();
  for (int p = 0; p < SyntheticCylinderScene::NumProjectors; ++p)
  {
    auto unseen = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
    unseen->SetNumElements(f.truth.m_Seen[p]->GetNumElements());
    ASSERT_EQ(unseen->Allocate(), 0);
    f.solver->SetCorrespondences(p, 0, unseen);
  }
  EXPECT_EQ(f.solver->Update(), 149);
}

TEST(ModeledSceneSolver, SolvesASyntheticConcaveCylinder)
{
  Fixture f;
  ASSERT_EQ(f.truth.m_NumSeen, 72);
  f.Feed();
  f.solver->SetMaxIterations(40);
  ASSERT_EQ(f.solver->Update(), 0);
  ExpectSolvedBack(f, 1e-3, 1e-3, 1e-3);
  EXPECT_TRUE(f.log.Contains("Message:.\\kvxModeledSceneSolver, 182: Points Seen: "));
  EXPECT_TRUE(f.log.Contains("Message:.\\kvxModeledSceneSolver, 206: 3d camera points: 8"));
}

TEST(ModeledSceneSolver, SolvesANoisyConcaveCylinder)
{
  // A denser grid: with the projectors' narrow view, depth and focal length
  // trade off against each other under noise.
  Fixture f(0.2, 12, 6);
  f.Feed();
  f.solver->SetMaxIterations(40);
  ASSERT_EQ(f.solver->Update(), 0);
  ExpectSolvedBack(f, 1e-2, 1e-2, 1e-2);
}

namespace
{
// An installation of the test's own, whose information directory holds the
// optional state file.
struct StateFile
{
  StateFile() : binary(kvx::DirectoryInitializer::GetBinaryDirectoryName())
  {
    std::filesystem::create_directories(install.File("bin"));
    kvx::ClassInitializer::InitializeFromDirectory(install.File("bin/").c_str());
    std::filesystem::create_directories(kvx::DirectoryInitializer::GetInformationDirectoryName());
    file = std::string(kvx::DirectoryInitializer::GetInformationDirectoryName()) +
           "ModeledSceneSolver";
  }
  ~StateFile() { kvx::ClassInitializer::InitializeFromDirectory(binary.c_str()); }
  void Write(std::vector<double> const &values) const
  {
    std::ofstream out(file);
    out << values.size() << "\n";
    out.precision(17);
    for (double v : values)
    {
      out << v << " ";
    }
  }
  std::string const binary;
  kvx::testing::ScratchDir install;
  std::string file;
};
} // namespace

TEST(ModeledSceneSolver, AStateFileOfTheWrongCountIsIgnored)
{
  StateFile state;
  state.Write({1, 2, 3, 4, 5});
  Fixture f;
  f.Feed();
  f.solver->SetReadStateFromDisk(1);
  f.solver->SetMaxIterations(40);
  ASSERT_EQ(f.solver->Update(), 0);
  ExpectSolvedBack(f, 1e-3, 1e-3, 1e-3);
  EXPECT_TRUE(f.log.Contains("A 7 and 9 is here."));
}

TEST(ModeledSceneSolver, AFittingStateFileIsTheStart)
{
  std::vector<double> solved;
  {
    Fixture f;
    f.Feed();
    f.solver->SetMaxIterations(40);
    ASSERT_EQ(f.solver->Update(), 0);
    double p[7];
    bool euler = false;
    f.scene->m_Cameras[0]->m_Projection->GetParameters(p, euler);
    solved.assign(p, p + 7);
    for (int i = 0; i < SyntheticCylinderScene::NumProjectors; ++i)
    {
      kvx::PinHoleProjection const *projector = f.scene->m_Projectors[i]->m_Projection;
      projector->GetParameters(p, euler);
      solved.insert(solved.end(), p, p + 7);
      solved.push_back(projector->GetCenterX());
      solved.push_back(projector->GetCenterY());
    }
  }
  StateFile state;
  state.Write(solved);
  Fixture f;
  f.Feed();
  f.solver->SetReadStateFromDisk(1);
  f.solver->SetMaxIterations(3);
  ASSERT_EQ(f.solver->Update(), 0);
  // Neither the camera fit nor the projector start ran.
  EXPECT_FALSE(f.log.Contains("A 7 and 9 is here."));
  EXPECT_FALSE(f.log.Contains("Not using scaled focal length"));
  ExpectSolvedBack(f, 1e-3, 1e-3, 1e-3);
}

TEST(ModeledSceneSolver, PicturesOnlyWhenAskedFor)
{
  kvx::testing::ScopedSettings settings("ModeledSceneVisualizeEveryGradient = 1\n"
                                        "ModeledSceneMaxIterations = 2\n");
  Fixture f;
  f.solver->ClassInitialize();
  f.solver->SetReadStateFromDisk(0);
  f.Feed();
  int const before = kvx::ModeledSceneSolver::GetPictureCounter();
  ASSERT_EQ(f.solver->Update(), 0);
  int const after = kvx::ModeledSceneSolver::GetPictureCounter();
  ASSERT_GT(after, before);
  std::string const temp = kvx::DirectoryInitializer::GetTempDirectoryName();
  char name[64];
  std::snprintf(name, sizeof(name), "cam_img00_iter%d.tif", before);
  EXPECT_TRUE(std::ifstream(temp + name).good()) << temp + name;
  // The cylinder correction shows its result once more.
  f.solver->FixCylinder();
  EXPECT_EQ(kvx::ModeledSceneSolver::GetPictureCounter(), after + 1);
  // Without iterations there is nothing to show.
  f.solver->SetMaxIterations(0);
  f.solver->FixCylinder();
  EXPECT_EQ(kvx::ModeledSceneSolver::GetPictureCounter(), after + 1);
  EXPECT_TRUE(f.log.Contains("ERROR:.\\kvxModeledSceneSolver, 668: Visualize might not work when "
                             "MaxIterations is zero. Check for uninitialized projectors and also "
                             "check 3D points"));
}

TEST(ModeledSceneSolver, CamerasWithoutProjectorsArePosed)
{
  kvx::testing::ScopedTempDirectory temp;
  SyntheticCylinderScene truth;
  auto scene = kvx::MakeNew<kvx::ModeledCylinderScene1>();
  kvx::ModeledOpticalObject *camera = kvx::ModeledOpticalObject::New();
  camera->m_Width = SyntheticCylinderScene::CameraWidth;
  camera->m_Height = SyntheticCylinderScene::CameraHeight;
  camera->m_Projection->SetCameraCenterFromCameraSize(camera->m_Width, camera->m_Height);
  camera->m_Projection->SetFocalLengthInPixels(SyntheticCylinderScene::CameraFocal);
  scene->m_Cameras.Push(camera);
  auto solver = kvx::MakeNew<kvx::ModeledSceneSolver>();
  solver->SetScreenRegion(truth.m_Region);
  solver->SetModeledScene(scene);
  solver->Set3DCorrespondences(0, truth.m_Points, truth.m_Pixels);
  EXPECT_EQ(solver->Update(), 0);
  EXPECT_LT(RotationError(*truth.m_Camera->m_Projection, *camera->m_Projection), 1e-3);
  EXPECT_LT(EyeDistance(*truth.m_Camera->m_Projection, *camera->m_Projection), 6e-3);
}
