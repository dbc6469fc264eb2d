#include "kvxCreateRawData.h"

#include "kvxDirectoryInitializer.h"
#include "kvxIOBase.h"
#include "kvxImageTestSupport.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using kvx::CreateRawData;
using kvx::ProjectorCalibrationData;

namespace
{
kvx::SmartPointer<ProjectorCalibrationData> SmallCalibration()
{
  auto mesh = kvx::MakeNew<kvx::RectilinearConnectivityTriangleMesh>();
  mesh->SetNumx(2);
  mesh->SetNumy(2);
  mesh->SetNumPoints(4);
  mesh->SetNumTriangles(2);
  EXPECT_EQ(mesh->Allocate(), 0);
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 2; ++i)
    {
      mesh->AddPoint(j * 2 + i, 100.0f * i, 50.0f * j);
    }
  }
  mesh->FillInTriangles();
  auto points = kvx::MakeNew<kvx::DataArray<kvx::Vector2>>();
  points->SetNumElements(4);
  EXPECT_EQ(points->Allocate(), 0);
  for (int i = 0; i < 4; ++i)
  {
    (*points)[i] = kvx::Vector2(10.0f + i, 20.0f + 2 * i);
  }
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  data->SetDisplayOrientation(0);
  data->SetProjectorNum(1);
  data->SetInputSpaceRange(kvx::Rectangle(0, 0, 100, 50));
  data->SetInputSpaceMesh(mesh.Get());
  data->SetCorrespondenceState(ProjectorCalibrationData::Raw);
  data->AllocateCameraSpaceCorrespondences(1);
  data->SetCameraSpaceCorrespondences(0, points.Get());
  return data;
}

TEST(CreateRawData, FileNamesCarryTheKindOfTheStateAndTheNumber)
{
  kvx::testing::ScratchInstallation install;
  std::string const dir = kvx::DirectoryInitializer::GetCalibrationDirectoryName();
  struct
  {
    int n;
    int state;
    char const *tail;
  } const cases[] = {{2, 4, "WarpingDataKeystoneCorrectionRAW2"},
                     {0, 0, "WarpingDataRAW0"},
                     {1, 1, "WarpingDataRAW1"},
                     {3, 2, "WarpingDataCameraIdealizedRAW3"},
                     {12, 5, "WarpingDataCylindricalCorrectionRAW12"}};
  for (auto const &c : cases)
  {
    char name[CreateRawData::NameSize];
    CreateRawData::GetFileName(
        c.n, static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(c.state), name);
    EXPECT_EQ(std::string(name), dir + c.tail);
  }
}

TEST(CreateRawData, WrittenFileReadsBackAndMissingFileGivesTheOpenError)
{
  kvx::testing::ScratchInstallation install;
  kvx::testing::LogCapture log;
  auto writer = kvx::MakeNew<CreateRawData>();
  EXPECT_EQ(writer->GetCameraRec().GetMinX(), -43.0f);
  writer->SetNumInputTriangleMesh(1);
  writer->Allocate();
  auto data = SmallCalibration();
  writer->SetProjectorCalibrationData(0, data.Get());
  ASSERT_EQ(writer->Update(), 0);

  char name[CreateRawData::NameSize];
  CreateRawData::GetFileName(0, ProjectorCalibrationData::Raw, name);
  std::string const text = kvx::testing::ReadFile(name);
  EXPECT_EQ(text.substr(0, text.find('\n')), "-43 -43 -43 -43");

  CreateRawData::Write(name, kvx::Rectangle(1, 2, 630, 470), *data);
  kvx::Rectangle rec;
  auto back = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(CreateRawData::Read(name, rec, *back), 0);
  EXPECT_EQ(rec.GetMaxX(), 630.0f);
  EXPECT_EQ(rec.GetMinY(), 2.0f);
  ASSERT_NE(back->GetCameraSpaceCorrespondences(0), nullptr);
  EXPECT_EQ((*back->GetCameraSpaceCorrespondences(0))[3], kvx::Vector2(13.0f, 26.0f));

  std::string const missing = std::string(name) + "x";
  std::ifstream *probe = nullptr;
  int const openError = kvx::IOBase::OpenFileForReading(probe, missing);
  EXPECT_EQ(CreateRawData::Read(missing.c_str(), rec, *back), openError);
  EXPECT_NE(openError, 0);

  // A damaged block gives the calibration reader's code.
  kvx::testing::WriteFile(name, "1 2 3 4\nnot a calibration\n");
  auto damaged = kvx::MakeNew<ProjectorCalibrationData>();
  std::istringstream in("not a calibration\n");
  int const blockError = damaged->Read(&in);
  EXPECT_NE(blockError, 0);
  EXPECT_EQ(CreateRawData::Read(name, rec, *back), blockError);
}

TEST(CreateRawData, UpdateNamesEachFileByProjectorAndState)
{
  kvx::testing::ScratchInstallation install;
  auto writer = kvx::MakeNew<CreateRawData>();
  writer->SetNumInputTriangleMesh(3);
  writer->Allocate();
  auto keystone = SmallCalibration();
  keystone->SetCorrespondenceState(
      static_cast<ProjectorCalibrationData::CameraCorrespondencesState>(4));
  writer->SetProjectorCalibrationData(0, SmallCalibration().Get());
  writer->SetProjectorCalibrationData(2, keystone.Get());
  writer->SetCameraRec(kvx::Rectangle(5, 6, 7, 8));
  ASSERT_EQ(writer->Update(), 0);
  std::string const dir = kvx::DirectoryInitializer::GetCalibrationDirectoryName();
  std::string const text = kvx::testing::ReadFile(dir + "WarpingDataKeystoneCorrectionRAW2");
  EXPECT_EQ(text.substr(0, text.find('\n')), "5 6 7 8");
  EXPECT_NE(kvx::testing::ReadFile(dir + "WarpingDataRAW0"), "");
  // Projector 1 has no data and gets no file.
  EXPECT_EQ(kvx::testing::ReadFile(dir + "WarpingDataRAW1"), "");
}

TEST(CreateWarpingRepresentation, SettersCountTheirObjectsAndResetKeepsTheGraph)
{
  auto writer = kvx::MakeNew<CreateRawData>();
  writer->SetNumInputTriangleMesh(2);
  writer->Allocate();
  auto data = SmallCalibration();
  writer->SetProjectorCalibrationData(1, data.Get());
  EXPECT_EQ(data->GetReferenceCount(), 2);
  EXPECT_EQ(writer->GetProjectorCalibrationData(0), nullptr);
  writer->SetDisplaySignalResolutionAndOverlap(1920, 1080, 64, 32);
  int w = 0, h = 0, ox = 0, oy = 0;
  writer->GetDisplaySignalResolutionAndOverlap(w, h, ox, oy);
  EXPECT_EQ((std::vector<int>{w, h, ox, oy}), (std::vector<int>{1920, 1080, 64, 32}));
  writer->Allocate();
  EXPECT_EQ(data->GetReferenceCount(), 1);
  writer->SetProjectorCalibrationData(0, data.Get());
  writer->ResetInputs();
  EXPECT_EQ(data->GetReferenceCount(), 1);
  EXPECT_EQ(writer->GetNumInputTriangleMesh(), 2);
}
} // namespace
