#include "kvxGeometryCalibrationManager.h"

#include "kvxCamera.h"
#include "kvxCameraCollectedInfo.h"
#include "kvxCameraGroup.h"
#include "kvxDataArrayOfObjects.h"
#include "kvxDirectoryInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxImageWriter.h"
#include "kvxMemoryDisplay.h"
#include "kvxOutputNumbers.h"
#include "kvxProjectorCalibrationBase.h"
#include "kvxProjectorCalibrationMultiColor.h"
#include "kvxReadRunLengthEncodedImage.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxRectilinearGrid.h"
#include "kvxRunLengthEncodedImage.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using kvx::GeometryCalibrationManager;
using kvx::MakeNew;
using kvx::ProjectorCalibrationBase;
using kvx::SmartPointer;
using kvx::Vector2;
namespace fs = std::filesystem;

namespace
{
class StillCamera : public kvx::Camera
{
public:
  kvxTypeMacro(StillCamera, kvx::Camera);
  kvxNewMacro(StillCamera);
  int IncreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int DecreaseGain() override { return kvx::KVX_NOT_IMPLEMENTED; }
  int GetISOSpeed() override { return 100; }
  int SetISOSpeed(int) override { return 0; }
  int IncreaseISOSpeed() override { return 0; }
  int DecreaseISOSpeed() override { return 0; }
  void SetDesiredCameraName(char const *const) override {}
  std::wstring GetActualCameraName() override { return L"Still"; }
  int GetColorOrder() override { return 2; }
  int Update() override { return 0; }

protected:
  StillCamera() = default;
};

// The protected file members, opened for tests.
class Manager : public GeometryCalibrationManager
{
public:
  kvxNewMacro(Manager);
  using GeometryCalibrationManager::GetBrightFileName;
  using GeometryCalibrationManager::ReadCameraUseArray;
  using GeometryCalibrationManager::WriteCameraUseArray;
};

SmartPointer<kvx::CameraGroup> Cameras(int n)
{
  auto group = MakeNew<kvx::CameraGroup>();
  auto list = MakeNew<kvx::DataArrayOfObjects<kvx::Camera>>();
  list->SetNumElements(unsigned(n));
  list->Allocate();
  for (int i = 0; i < n; ++i)
  {
    list->SetElement(unsigned(i), MakeNew<StillCamera>().Get());
  }
  group->SetCameras(list.Get());
  return group;
}

// A code without the custom-text flag.
int Plain(int code)
{
  return code & ~kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;
}

std::string Calibration(std::string const &name)
{
  return std::string(kvx::DirectoryInitializer::GetCalibrationDirectoryName()) + name;
}

SmartPointer<kvx::RunLengthEncodedImage<unsigned char>> Box(int x0, int x1)
{
  auto gray = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 1>>(20, 10);
  unsigned char const lit = 255;
  gray->FillRectangle(&lit, x0, 2, x1, 8);
  auto mask = MakeNew<kvx::RunLengthEncodedImage<unsigned char>>();
  EXPECT_EQ(mask->Compress(*gray), 0);
  return mask;
}

// A measured 3 x 2 grid of projector `number`; camera c saw it when seen[c]
// (spots shifted by `shift`, one of them not found), with a bright box when
// `bright` is set.
void Measured(ProjectorCalibrationBase *p, int number, std::vector<bool> const &seen, float shift,
              bool bright)
{
  auto grid = MakeNew<kvx::RectilinearGrid>();
  grid->SetOffsetx(10.5f + number);
  grid->SetOffsety(20.25f);
  grid->SetSpacex(100.0f);
  grid->SetSpacey(80.0f);
  grid->SetNumx(3);
  grid->SetNumy(2);
  p->SetProjectorInputSpaceGrid(grid.Get());
  auto mesh = SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  ASSERT_EQ(mesh->CreateTriangleMesh(grid.Get()), 0);
  p->SetInputSpaceMesh(mesh.Get());
  p->SetInputSpaceRange(kvx::Rectangle(-0.5f, -0.5f, 319.5f, 239.5f));
  p->SetCorrespondenceState(kvx::ProjectorCalibrationData::CameraCorrected);
  p->AllocateCameraSpaceCorrespondences(int(seen.size()));
  auto info = MakeNew<kvx::DataArray<kvx::CameraCollectedInfo>>();
  info->SetNumElements(unsigned(seen.size()));
  ASSERT_EQ(info->Allocate(), 0);
  for (size_t c = 0; c < seen.size(); ++c)
  {
    if (!seen[c])
    {
      continue;
    }
    auto points = MakeNew<kvx::DataArray<Vector2>>();
    points->SetNumElements(6);
    ASSERT_EQ(points->Allocate(), 0);
    auto spots = MakeNew<kvx::DataArray<Vector2>>();
    spots->SetNumElements(6);
    ASSERT_EQ(spots->Allocate(), 0);
    for (int k = 0; k < 6; ++k)
    {
      (*points)[k] = Vector2(shift + 12.125f * k, 3.5f * k + float(c));
      (*spots)[k] = Vector2(shift + 12.0f * k + 0.333f, 3.75f * k);
    }
    (*spots)[4] = Vector2(-5, -5);
    p->SetCameraSpaceCorrespondences(int(c), points.Get());
    (*info)[c].SetGridMeasurements(spots.Get());
    if (bright)
    {
      (*info)[c].SetCompressedBrightImage(Box(2 + int(c), 12).Get());
    }
  }
  p->SetCameraDeterminedInfo(info.Get());
}

struct Rig
{
  SmartPointer<kvx::testing::MemoryDisplay> Display = MakeNew<kvx::testing::MemoryDisplay>();
  SmartPointer<kvx::CameraGroup> Group;
  SmartPointer<Manager> Calibrations = MakeNew<Manager>();

  Rig(int displays, int cameras, bool perColour) : Group(Cameras(cameras))
  {
    Display->InitializeForAddingMonitors(displays);
    int across = 0, down = 0;
    for (int d = 0; d < displays; ++d)
    {
      Display->AddClusterMonitor(320 * d, 0, 320 * (d + 1), 240, across, down);
    }
    Calibrations->SetPerColorGeometry(perColour ? 1 : 0);
    Calibrations->SetNumDisplay(displays);
    Calibrations->Initialize(perColour ? kvx::KVX_PROJECTOR_CALIBRATION_MULTI_COLOR
                                       : kvx::KVX_PROJECTOR_CALIBRATION_BASE,
                             Group.Get(), Display.Get());
  }
};

std::string Text(ProjectorCalibrationBase const *p)
{
  std::ostringstream os;
  EXPECT_EQ(p->Write(&os), 0);
  return os.str();
}

void ExpectSameMeasurements(ProjectorCalibrationBase const *a, ProjectorCalibrationBase const *b)
{
  kvx::RectilinearGrid const *ga = a->GetProjectorInputSpaceGrid();
  kvx::RectilinearGrid const *gb = b->GetProjectorInputSpaceGrid();
  ASSERT_NE(gb, nullptr);
  EXPECT_EQ(ga->GetOffsetx(), gb->GetOffsetx());
  EXPECT_EQ(ga->GetOffsety(), gb->GetOffsety());
  EXPECT_EQ(ga->GetSpacex(), gb->GetSpacex());
  EXPECT_EQ(ga->GetNumx(), gb->GetNumx());
  EXPECT_EQ(ga->GetNumy(), gb->GetNumy());
  unsigned const n = a->GetCameraDeterminedInfo()->GetNumElements();
  ASSERT_EQ(b->GetCameraDeterminedInfo()->GetNumElements(), n);
  for (unsigned c = 0; c < n; ++c)
  {
    auto const *pa = (*a->GetCameraDeterminedInfo())[c].GetGridMeasurements();
    auto const *pb = (*b->GetCameraDeterminedInfo())[c].GetGridMeasurements();
    ASSERT_EQ(pa == nullptr, pb == nullptr) << c;
    for (unsigned k = 0; pa && k < pa->GetNumElements(); ++k)
    {
      EXPECT_FLOAT_EQ((*pa)[k].Getx(), (*pb)[k].Getx());
      EXPECT_FLOAT_EQ((*pa)[k].Gety(), (*pb)[k].Gety());
    }
  }
}

int LitPixels(kvx::RunLengthEncodedImage<unsigned char> const *mask)
{
  auto out = MakeNew<kvx::Data2D<unsigned char, 1>>();
  mask->Uncompress(*out);
  int n = 0;
  for (unsigned i = 0; i < out->GetNumElements(); ++i)
  {
    n += out->GetDataPointer()[i] != 0;
  }
  return n;
}

struct Folders
{
  kvx::testing::ScratchInstallation Install;
  Folders()
  {
    fs::create_directories(kvx::DirectoryInitializer::GetCalibrationDirectoryName());
    fs::create_directories(kvx::DirectoryInitializer::GetConfigDirectoryName());
  }
};
} // namespace

TEST(GeometryCalibrationManagerIO, BrightPictureNamesLeaveCameraZeroWithoutSuffix)
{
  Folders folders;
  char name[GeometryCalibrationManager::BrightFileNameSize];
  Manager::GetBrightFileName(3, name, 0);
  EXPECT_EQ(std::string(name), Calibration("Bright3.tif"));
  Manager::GetBrightFileName(3, name, 2);
  EXPECT_EQ(std::string(name), Calibration("Bright3-2.tif"));
}

TEST(GeometryCalibrationManagerIO, PlainCalibrationsComeBackAndRewriteTheSameBytes)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(2, 2, false);
  // Camera 1 did not see display 1.
  Measured(saved.Calibrations->GetGeometryCalibration(0), 0, {true, true}, 0.0f, true);
  Measured(saved.Calibrations->GetGeometryCalibration(1), 1, {true, false}, 40.0f, true);
  ASSERT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), 0) << log.Text();
  for (char const *file : {"WarpingDataCameraIdealizedRAW0", "WarpingDataCameraIdealizedRAW1",
                           "Bright0.tif", "Bright0-1.tif", "Bright1.tif"})
  {
    EXPECT_TRUE(fs::exists(Calibration(file))) << file;
  }
  EXPECT_FALSE(fs::exists(Calibration("Bright1-1.tif")));
  EXPECT_FALSE(fs::exists(Calibration("WarpingDataCameraIdealizedRAW2")));
  std::string const file1 = kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW1"));
  EXPECT_EQ(file1.find("Unmodified measured correspondences : 6\n6\n"),
            file1.rfind("Unmodified measured correspondences"));
  EXPECT_NE(file1.find("InputSpaceGrid\n11.5 20.25 100 80 3 2\n\n"), std::string::npos);
  EXPECT_NE(file1.find("\n-5 -5\n"), std::string::npos);

  Rig read(2, 2, false);
  EXPECT_EQ(read.Calibrations->CanProjectorCalibrationBeRead(read.Group.Get()), 0);
  ASSERT_EQ(GeometryCalibrationManager::ReadProjectorCalibrationFromDisk(read.Calibrations.Get()),
            0)
      << log.Text();
  for (int d = 0; d < 2; ++d)
  {
    ProjectorCalibrationBase const *a = saved.Calibrations->GetGeometryCalibration(d);
    ProjectorCalibrationBase const *b = read.Calibrations->GetGeometryCalibration(d);
    EXPECT_EQ(Text(a), Text(b)) << d;
    ExpectSameMeasurements(a, b);
  }
  ProjectorCalibrationBase const *second = read.Calibrations->GetGeometryCalibration(1);
  ASSERT_NE(second->GetBrightImage(0), nullptr);
  EXPECT_EQ(LitPixels(second->GetBrightImage(0)), 10 * 6);
  EXPECT_EQ(second->GetBrightImage(1), nullptr);
  EXPECT_EQ(LitPixels(read.Calibrations->GetGeometryCalibration(0)->GetBrightImage(1)), 9 * 6);

  std::string const file0 = kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW0"));
  ASSERT_EQ(read.Calibrations->WriteProjectorCalibrationToDisk(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW0")), file0);
  EXPECT_EQ(kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW1")), file1);
}

TEST(GeometryCalibrationManagerIO, PerColourGeometryWritesAFilePerChannel)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(2, 2, true);
  for (int d = 0; d < 2; ++d)
  {
    for (int c = 0; c < 3; ++c)
    {
      Measured(saved.Calibrations->GetGeometryCalibration(d, c), d, {true, d == 0}, 7.0f * c,
               false);
    }
    auto *multi = dynamic_cast<kvx::ProjectorCalibrationMultiColor *>(
        saved.Calibrations->GetGeometryCalibration(d));
    ASSERT_NE(multi, nullptr);
    multi->SetBrightImageToKeep(Box(1, 11 + d).Get());
  }
  ASSERT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), 0) << log.Text();
  for (int n = 0; n < 6; ++n)
  {
    EXPECT_TRUE(fs::exists(Calibration("WarpingDataCameraIdealizedRAW" + std::to_string(n)))) << n;
  }
  EXPECT_FALSE(fs::exists(Calibration("WarpingDataCameraIdealizedRAW6")));
  // Display 1, channel 2 is file 5.
  std::string const five = kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW5"));
  EXPECT_NE(five.find("\n14 0\n"), std::string::npos);

  Rig read(2, 2, true);
  ASSERT_EQ(read.Calibrations->ReadProjectorCalibrationFromDisk(), 0) << log.Text();
  for (int d = 0; d < 2; ++d)
  {
    for (int c = 0; c < 3; ++c)
    {
      ProjectorCalibrationBase const *a = saved.Calibrations->GetGeometryCalibration(d, c);
      ProjectorCalibrationBase const *b = read.Calibrations->GetGeometryCalibration(d, c);
      EXPECT_EQ(Text(a), Text(b)) << d << " " << c;
      ExpectSameMeasurements(a, b);
    }
    auto *multi = dynamic_cast<kvx::ProjectorCalibrationMultiColor *>(
        read.Calibrations->GetGeometryCalibration(d));
    ASSERT_NE(multi->GetBrightImageToKeep(), nullptr);
    EXPECT_EQ(LitPixels(multi->GetBrightImageToKeep()), (10 + d) * 6);
    EXPECT_NE(multi->GetCameraDeterminedInfo(), nullptr);
  }
}

TEST(GeometryCalibrationManagerIO, ReadingNeedsEveryCalibrationFileAndABrightPicturePerDisplay)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(2, 2, false);
  Measured(saved.Calibrations->GetGeometryCalibration(0), 0, {true, true}, 0.0f, true);
  Measured(saved.Calibrations->GetGeometryCalibration(1), 1, {true, true}, 40.0f, true);
  ASSERT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), 0);
  EXPECT_EQ(saved.Calibrations->CanProjectorCalibrationBeRead(saved.Group.Get()), 0);
  EXPECT_EQ(saved.Calibrations->CanProjectorCalibrationBeRead(nullptr), 1);
  // One bright picture of a display is enough to try.
  fs::remove(Calibration("Bright1.tif"));
  EXPECT_EQ(saved.Calibrations->CanProjectorCalibrationBeRead(saved.Group.Get()), 0);
  // ... but the read needs every camera's that saw it.
  Rig read(2, 2, false);
  EXPECT_NE(read.Calibrations->ReadProjectorCalibrationFromDisk(), 0);
  EXPECT_TRUE(log.Contains("Unable to read the bright picture"));
  EXPECT_EQ(Text(read.Calibrations->GetGeometryCalibration(0)),
            Text(saved.Calibrations->GetGeometryCalibration(0)));
  fs::remove(Calibration("Bright1-1.tif"));
  EXPECT_EQ(saved.Calibrations->CanProjectorCalibrationBeRead(saved.Group.Get()), 1);
  fs::remove(Calibration("WarpingDataCameraIdealizedRAW0"));
  EXPECT_EQ(Plain(read.Calibrations->ReadProjectorCalibrationFromDisk()),
            kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING);
  EXPECT_EQ(GeometryCalibrationManager::ReadProjectorCalibrationFromDisk(nullptr),
            kvx::KVX_INVALID_PARAMETERS);
}

TEST(GeometryCalibrationManagerIO, UnwritableBrightPictureGivesTheWritersCode)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(1, 2, false);
  Measured(saved.Calibrations->GetGeometryCalibration(0), 0, {true, true}, 0.0f, true);
  // A folder where the picture should go.
  fs::create_directories(Calibration("Bright0-1.tif"));
  int const expected =
      kvx::ImageWriter::Write(Calibration("Bright0-1.tif").c_str(), Box(0, 4).Get());
  ASSERT_NE(expected, 0);
  EXPECT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), expected);
  EXPECT_TRUE(log.Contains("Unable to write the bright picture"));
}

TEST(GeometryCalibrationManagerIO, AFailedCalibrationWriteKeepsTheOldFile)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(1, 1, false);
  Measured(saved.Calibrations->GetGeometryCalibration(0), 0, {true}, 0.0f, true);
  ASSERT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), 0);
  std::string const before = kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW0"));
  // Without a mesh the block cannot be written.
  saved.Calibrations->GetGeometryCalibration(0)->SetInputSpaceMesh(nullptr);
  EXPECT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW0")), before);
}

TEST(GeometryCalibrationManagerIO, MalformedMeasurementsAreRefused)
{
  Folders folders;
  kvx::testing::LogCapture log;
  Rig saved(1, 1, false);
  Measured(saved.Calibrations->GetGeometryCalibration(0), 0, {true}, 0.0f, true);
  ASSERT_EQ(saved.Calibrations->WriteProjectorCalibrationToDisk(), 0);
  std::string const good = kvx::testing::ReadFile(Calibration("WarpingDataCameraIdealizedRAW0"));
  struct Case
  {
    char const *From, *To;
    int Code;
  } const cases[] = {
      {"InputSpaceGrid", "InputSpaceGrud", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {"Unmodified measured correspondences", "Something else",
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {"correspondences : 6\n6\n", "correspondences : 0\n0\n",
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {"20.25 100 80 3 2", "20.25 x 80 3 2", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
  };
  for (Case const &c : cases)
  {
    std::string bad = good;
    size_t const at = bad.rfind(c.From);
    ASSERT_NE(at, std::string::npos) << c.From;
    bad.replace(at, std::strlen(c.From), c.To);
    kvx::testing::WriteFile(Calibration("WarpingDataCameraIdealizedRAW0"), bad);
    Rig read(1, 1, false);
    EXPECT_EQ(read.Calibrations->ReadProjectorCalibrationFromDisk(), c.Code) << c.To;
  }
  // Cut after the grid: the measurements are missing.
  kvx::testing::WriteFile(Calibration("WarpingDataCameraIdealizedRAW0"),
                          good.substr(0, good.find("Unmodified")));
  Rig read(1, 1, false);
  EXPECT_EQ(read.Calibrations->ReadProjectorCalibrationFromDisk(),
            kvx::KVX_FILE_NOT_FORMATTED_PROPERLY);
}

TEST(GeometryCalibrationManagerIO, CameraUseFileIsWrittenOnceAndCheckedWhenRead)
{
  Folders folders;
  kvx::testing::LogCapture log;
  std::string const file =
      std::string(kvx::DirectoryInitializer::GetConfigDirectoryName()) + "CameraUseArray";
  {
    // One camera: nothing to choose.
    Rig one(2, 1, false);
    Measured(one.Calibrations->GetGeometryCalibration(0), 0, {true}, 0.0f, true);
    Measured(one.Calibrations->GetGeometryCalibration(1), 1, {true}, 0.0f, true);
    one.Calibrations->SetSelectCamerasFromFile(1);
    ASSERT_EQ(one.Calibrations->WriteProjectorCalibrationToDisk(), 0);
    EXPECT_FALSE(fs::exists(file));
  }
  Rig two(2, 2, false);
  Measured(two.Calibrations->GetGeometryCalibration(0), 0, {true, true}, 0.0f, true);
  Measured(two.Calibrations->GetGeometryCalibration(1), 1, {false, true}, 0.0f, true);
  EXPECT_EQ(two.Calibrations->WriteCameraUseArray(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(file), "4\n1\n1\n0\n1\n");
  // An existing file is never replaced.
  kvx::testing::WriteFile(file, "4\n1\n0\n0\n1\n");
  EXPECT_EQ(two.Calibrations->WriteCameraUseArray(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(file), "4\n1\n0\n0\n1\n");
  EXPECT_EQ(two.Calibrations->ReadCameraUseArray(2), 0);
  ASSERT_NE(two.Calibrations->GetCameraUseArray(), nullptr);
  EXPECT_FALSE((*two.Calibrations->GetCameraUseArray())[1]);
  EXPECT_TRUE(log.Contains("Success"));

  // Seven flags do not divide among two displays; the old array stays.
  kvx::testing::WriteFile(file, "7\n1\n1\n1\n1\n1\n1\n1\n");
  EXPECT_EQ(two.Calibrations->ReadCameraUseArray(2), kvx::KVX_FAILURE);
  EXPECT_FALSE((*two.Calibrations->GetCameraUseArray())[1]);
  EXPECT_TRUE(log.Contains("Read 7"));
}

TEST(ReadRunLengthEncodedImage, AnyShadeThatIsNotBlackReadsBackBright)
{
  Folders folders;
  auto picture = kvx::testing::MakePicture<kvx::Data2D<unsigned char, 3>>(6, 4);
  unsigned char const grey[3] = {90, 90, 90};
  unsigned char const faint[3] = {0, 0, 1};
  picture->FillRectangle(grey, 1, 1, 5, 3);
  picture->FillRectangle(faint, 0, 0, 1, 1);
  std::string const name = Calibration("Bright0.tif");
  ASSERT_EQ(kvx::ImageWriter::Write(name.c_str(), picture.Get()), 0);
  auto reader = MakeNew<kvx::ReadRunLengthEncodedImage>();
  reader->SetFileName(name);
  reader->SetFillValue(200);
  ASSERT_EQ(reader->Update(), 0);
  auto out = MakeNew<kvx::Data2D<unsigned char, 1>>();
  reader->GetOutput()->Uncompress(*out);
  ASSERT_EQ(out->GetWidth(), 6);
  EXPECT_EQ(*out->GetPixel(2, 2), 200);
  EXPECT_EQ(*out->GetPixel(0, 0), 200);
  EXPECT_EQ(*out->GetPixel(5, 3), 0);
  EXPECT_EQ(LitPixels(reader->GetOutput()), 9);

  reader->SetFileName(Calibration("missing.tif"));
  EXPECT_NE(reader->Update(), 0);
}
