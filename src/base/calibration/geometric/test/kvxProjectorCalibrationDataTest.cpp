#include "kvxProjectorCalibrationData.h"

#include "kvxMemoryDisplay.h"
#include "kvxRadialLensWarp.h"
#include "kvxRectilinearConnectivityTriangleMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxWriteTriangleMesh.h"

#include <cmath>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

using kvx::ProjectorCalibrationData;

namespace
{
std::string Fixture(std::string const &name)
{
  return kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/" + name);
}

kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh> GridMesh(int nx, int ny, float w,
                                                                     float h)
{
  auto mesh = kvx::SmartPointer<kvx::RectilinearConnectivityTriangleMesh>::Take(
      kvx::RectilinearConnectivityTriangleMesh::New());
  mesh->SetNumx(nx);
  mesh->SetNumy(ny);
  mesh->SetNumPoints(nx * ny);
  mesh->SetNumTriangles(2 * (nx - 1) * (ny - 1));
  EXPECT_EQ(mesh->Allocate(), 0);
  for (int j = 0; j < ny; ++j)
  {
    for (int i = 0; i < nx; ++i)
    {
      mesh->AddPoint(j * nx + i, w * i / float(nx - 1), h * j / float(ny - 1));
    }
  }
  mesh->FillInTriangles();
  return mesh;
}

template <class T> kvx::SmartPointer<kvx::DataArray<T>> Array(std::initializer_list<T> values)
{
  auto a = kvx::MakeNew<kvx::DataArray<T>>();
  a->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(a->Allocate(), 0);
  std::copy(values.begin(), values.end(), a->GetDataPointer());
  return a;
}

// The calibration of the golden file: a 2 x 2 mesh, camera 0 saw nothing,
// camera 1 everything, with a lens warp.
kvx::SmartPointer<ProjectorCalibrationData> TwoCameraCalibration()
{
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  data->SetDisplayOrientation(0);
  data->SetInputSpaceRange(kvx::Rectangle(0, 0, 1023, 767));
  data->SetProjectorNum(2);
  data->SetInputSpaceMesh(GridMesh(2, 2, 1023, 767));
  data->SetCorrespondenceState(ProjectorCalibrationData::Raw);
  data->AllocateCameraSpaceCorrespondences(2);
  data->SetCameraSpaceCorrespondences(
      1, Array<kvx::Vector2>({kvx::Vector2(100.5f, 200.25f), kvx::Vector2(300, 200),
                              kvx::Vector2(100, 400), kvx::Vector2(300.75f, 400.5f)}));
  data->SetIsCorrespondenceMeasured(1, Array<bool>({true, false, true, true}));
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  double const parameters[6] = {640, 480, 0, 0, 0.1, 0.01};
  lens->SetParameters(parameters);
  data->SetRadialLensWarp(1, lens);
  data->SetFocalLengthInPixels(1, 1234.5f);
  return data;
}

std::string Written(ProjectorCalibrationData const &data)
{
  std::ostringstream os;
  EXPECT_EQ(data.Write(&os), 0);
  return os.str();
}

int ReadText(ProjectorCalibrationData &data, std::string const &text)
{
  std::istringstream in(text);
  return data.Read(&in);
}

// A stream whose every write fails, as on a full disk.
class FullDisk : public std::streambuf
{
protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(char const *, std::streamsize) override { return 0; }
};
} // namespace

TEST(ProjectorCalibrationData, WritesTheGoldenBlockAndReadsItBack)
{
  auto data = TwoCameraCalibration();
  std::string const golden = Fixture("projector_calibration_two_cameras.txt");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(Written(*data), golden);

  auto back = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(ReadText(*back, golden), 0);
  EXPECT_EQ(Written(*back), golden);
  EXPECT_EQ(back->GetProjectorNum(), 2);
  EXPECT_EQ(back->GetCorrespondenceState(), ProjectorCalibrationData::Raw);
  ASSERT_EQ(back->GetNumCameraSpaceCorrespondences(), 2u);
  EXPECT_FALSE(back->DidCameraSeeThisProjector(0));
  EXPECT_EQ(back->GetIsCorrespondenceMeasured(0), nullptr);
  EXPECT_EQ(back->GetRadialLensWarp(0), nullptr);
  EXPECT_EQ(back->GetFocalLengthInPixels(0), -1.0f);
  ASSERT_TRUE(back->DidCameraSeeThisProjector(1));
  EXPECT_TRUE((*back->GetCameraSpaceCorrespondences(1))[3] == kvx::Vector2(300.75f, 400.5f));
  EXPECT_FALSE((*back->GetIsCorrespondenceMeasured(1))[1]);
  EXPECT_EQ(back->GetFocalLengthInPixels(1), 1234.5f);
  // The triangles are rebuilt from the grid, not taken from the file.
  kvx::RectilinearConnectivityTriangleMesh const *mesh = back->GetInputSpaceMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumx(), 2);
  EXPECT_EQ(mesh->GetNumTriangles(), 2);
  EXPECT_EQ(mesh->GetTriangle(0).GetCorner(1), mesh->GetPoints() + 3);
}

TEST(ProjectorCalibrationData, ReadsABinaryFlaggedBlock)
{
  auto source = TwoCameraCalibration();
  std::ostringstream os;
  os << "# binary\n0\n0 0 1023 767\n2\n2 2\n1\n2\n1\n\n";
  auto mesh = kvx::MakeNew<kvx::WriteTriangleMesh>();
  mesh->SetIsBinary(1);
  mesh->SetTriMesh(source->GetInputSpaceMesh());
  ASSERT_EQ(mesh->Write(&os), 0);
  ASSERT_EQ(source->WriteCameraSpaceData(0, &os, 1), 0);
  ASSERT_EQ(source->WriteCameraSpaceData(1, &os, 1), 0);

  auto back = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(ReadText(*back, os.str()), 0);
  // The values are exact, and the block reads back as the text one writes.
  EXPECT_EQ(Written(*back), Written(*source));
  EXPECT_TRUE((*back->GetCameraSpaceCorrespondences(1))[0] == kvx::Vector2(100.5f, 200.25f));
}

TEST(ProjectorCalibrationData, ABinaryCorrespondenceThatIsNoPointIsRefused)
{
  auto source = TwoCameraCalibration();
  (*source->GetCameraSpaceCorrespondences(1))[3] = kvx::Vector2(std::nanf(""), 400.5f);
  std::ostringstream os;
  os << "# binary\n0\n0 0 1023 767\n2\n2 2\n1\n2\n1\n\n";
  auto mesh = kvx::MakeNew<kvx::WriteTriangleMesh>();
  mesh->SetIsBinary(1);
  mesh->SetTriMesh(source->GetInputSpaceMesh());
  ASSERT_EQ(mesh->Write(&os), 0);
  ASSERT_EQ(source->WriteCameraSpaceData(0, &os, 1), 0);
  ASSERT_EQ(source->WriteCameraSpaceData(1, &os, 1), 0);
  kvx::testing::LogCapture log;
  auto back = kvx::MakeNew<ProjectorCalibrationData>();
  // Read, it would write "nan", which no reader takes back.
  EXPECT_EQ(ReadText(*back, os.str()), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY);
  EXPECT_TRUE(log.Contains("Correspondence 3 of camera 1 is (nan, 400.5), not a point"))
      << log.Text();
}

TEST(ProjectorCalibrationData, AnyStateNumberReadsAndWritesBack)
{
  // The state is a plain integer in the file; one this version does not
  // know still round-trips.
  std::string text = Fixture("projector_calibration_two_cameras.txt");
  text.replace(text.find("\n2 2\n1\n"), 7, "\n2 2\n-1\n");
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(ReadText(*data, text), 0);
  EXPECT_EQ(static_cast<int>(data->GetCorrespondenceState()), -1);
  EXPECT_FALSE(data->AreCorrespondencesTransformedForScreenSpace());
  EXPECT_EQ(Written(*data), text);
}

TEST(ProjectorCalibrationData, ZeroCamerasAndUnsetRanges)
{
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  data->SetInputSpaceMesh(GridMesh(3, 2, 10, 5));
  data->AllocateCameraSpaceCorrespondences(0);
  std::string const text = Written(*data);
  EXPECT_NE(text.find("\n-43 -43 -43 -43\n"), std::string::npos);
  EXPECT_NE(text.find("\n8\n"), std::string::npos); // orientation not set

  auto back = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(ReadText(*back, text), 0);
  ASSERT_NE(back->GetCameraData(), nullptr);
  EXPECT_EQ(back->GetNumCameraSpaceCorrespondences(), 0u);
  EXPECT_FALSE(back->GetInputSpaceRange().IsInitialized());
  EXPECT_EQ(back->GetInputSpaceRange().GetMaxY(), -43.0f);
  EXPECT_EQ(Written(*back), text);
}

TEST(ProjectorCalibrationData, DamagedBlocksFailWithTheirCodes)
{
  std::string const golden = Fixture("projector_calibration_two_cameras.txt");
  auto replaced = [&](std::string const &from, std::string const &to)
  {
    std::string s = golden;
    std::string::size_type const at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  struct Case
  {
    std::string text;
    int code;
  };
  Case const cases[] = {
      {"", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {"# only comments\n\n", kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {replaced("\n0\n0 0 1023", "\nleft\n0 0 1023"), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {golden.substr(0, golden.find("2 2\n")), kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
      {replaced("RadialLensWarp : 6\n6\n640", "RadialLensWarp : 5\n5\n640"),
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      // A lens warp for a picture no int can size.
      {replaced("6\n640\n", "6\n1e300\n"), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      // Finite doubles beyond float: every point would map to inf.
      {replaced("6\n640\n480\n0\n0\n0.1\n", "6\n640\n480\n-9e304\n0\n1e300\n"),
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {replaced("IsCorrespondenceMeasured : 4", "Measured : 4"),
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {replaced("CameraCorrespondences : 4\n4\n", "CameraCorrespondences : 4\nfour\n"),
       kvx::KVX_FAILURE},
      {replaced("CameraCorrespondences : 4\n4\n", "CameraCorrespondences : 0\n0\n"),
       kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {golden.substr(0, golden.find("300 200")), kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE},
      // A grid that does not fit the mesh would index outside its points.
      {replaced("\n2 2\n", "\n3 2\n"), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      // A camera count the rest of the file cannot hold.
      {replaced("\n1\n2\n0\n\n", "\n1\n2000000000\n0\n\n"), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
      {replaced("\n1\n2\n0\n\n", "\n1\n-1\n0\n\n"), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY},
  };
  kvx::testing::LogCapture log;
  for (Case const &c : cases)
  {
    auto data = kvx::MakeNew<ProjectorCalibrationData>();
    log.Clear();
    EXPECT_EQ(ReadText(*data, c.text), c.code) << c.text;
    EXPECT_GE(log.CountContaining("ERROR:"), 1) << c.text;
  }
}

TEST(ProjectorCalibrationData, ACameraCountIsBoundedBeforeItsRecordsAreMade)
{
  // Many cameras claimed by the last number of a file: refused before any
  // record is allocated.
  std::string const golden = Fixture("projector_calibration_two_cameras.txt");
  std::string const text =
      golden.substr(0, golden.find("\n2\n0\n\n# A Triangle")) + "\n70000000\n0";
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  kvx::testing::LogCapture log;
  EXPECT_EQ(ReadText(*data, text), kvx::KVX_FILE_NOT_FORMATTED_PROPERLY);
  EXPECT_EQ(log.CountContaining("claims 70000000 cameras"), 1);
  EXPECT_EQ(data->GetCameraData(), nullptr);
}

TEST(ProjectorCalibrationData, CommentLinesWhereASectionNameIsExpected)
{
  std::string text = Fixture("projector_calibration_two_cameras.txt");
  std::string::size_type const at = text.find("IsCorrespondenceMeasured");
  text.insert(at, "# the flags follow\n\n");
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  ASSERT_EQ(ReadText(*data, "\n# leading comment\n" + text), 0);
  EXPECT_NE(data->GetIsCorrespondenceMeasured(1), nullptr);
}

TEST(ProjectorCalibrationData, APartlyReadBlockKeepsWhatWasRead)
{
  std::string const golden = Fixture("projector_calibration_two_cameras.txt");
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  EXPECT_NE(ReadText(*data, golden.substr(0, golden.find("RadialLensWarp"))), 0);
  EXPECT_EQ(data->GetProjectorNum(), 2);
  ASSERT_NE(data->GetInputSpaceMesh(), nullptr);
  EXPECT_NE(data->GetIsCorrespondenceMeasured(1), nullptr);
  EXPECT_EQ(data->GetRadialLensWarp(1), nullptr);
}

TEST(ProjectorCalibrationData, WriteFailures)
{
  kvx::testing::LogCapture log;
  // A full disk is not a success.
  FullDisk full;
  std::ostream failing(&full);
  EXPECT_EQ(TwoCameraCalibration()->Write(&failing), kvx::KVX_UNABLE_TO_WRITE_TO_STREAM);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);

  // Without a mesh or camera records nothing is written.
  auto empty = kvx::MakeNew<ProjectorCalibrationData>();
  std::ostringstream os;
  EXPECT_EQ(empty->Write(&os), kvx::KVX_INVALID_PARAMETERS);
  empty->SetInputSpaceMesh(GridMesh(2, 2, 1, 1));
  EXPECT_EQ(empty->Write(&os), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(empty->Write(nullptr), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_TRUE(os.str().empty());
}

TEST(ProjectorCalibrationData, WritesWithDefaultFormattingWhateverTheStream)
{
  auto data = TwoCameraCalibration();
  std::ostringstream os;
  os.precision(12);
  os.setf(std::ios::fixed | std::ios::showpos);
  ASSERT_EQ(data->Write(&os), 0);
  EXPECT_EQ(os.str(), Fixture("projector_calibration_two_cameras.txt"));
  EXPECT_EQ(os.precision(), 12);
}

TEST(ProjectorCalibrationData, ShallowCopySharesCameraRecords)
{
  auto source = TwoCameraCalibration();
  kvx::DataArray<kvx::Vector2> *points = source->GetCameraSpaceCorrespondences(1);
  {
    auto copy = kvx::MakeNew<ProjectorCalibrationData>();
    copy->ShallowCopyProjectorCalibrationData(source);
    EXPECT_EQ(copy->GetCameraData(), source->GetCameraData());
    EXPECT_EQ(copy->GetInputSpaceMesh(), source->GetInputSpaceMesh());
    EXPECT_EQ(copy->GetProjectorNum(), 2);
  }
  // The copy gave up the shared array without releasing what it holds.
  EXPECT_EQ(source->GetCameraSpaceCorrespondences(1), points);
  EXPECT_EQ(points->GetReferenceCount(), 1);
}

TEST(ProjectorCalibrationData, PrintSelf)
{
  auto data = kvx::MakeNew<ProjectorCalibrationData>();
  std::ostringstream os;
  data->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\nProjectorNum: -1\nDisplayOrientation: 8\n"
                      "InputSpaceRange: -43 -43 -43 -43\nDisplay:  NULL\n"
                      "InputSpaceCorrespondenceMesh:  NULL\nChannel -1 Color Table:  NULL\n"
                      "Channel 0 Color Table:  NULL\nChannel 1 Color Table:  NULL\n"
                      "Channel 2 Color Table:  NULL\nTableOutputColorOrder: -2\n"
                      "DisplayInputColorOrder: -2\n");
  EXPECT_STREQ(data->GetClassName(), "ProjectorCalibrationData");
}

TEST(ProjectorCalibrationData, SwitchTriangleAndCorrespondences)
{
  auto data = TwoCameraCalibration();
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  display->InitializeForAddingMonitors(1);
  int across = 0;
  int down = 0;
  display->AddClusterMonitor(0, 0, 3072, 768, across, down); // three 1024 x 768 monitors
  data->SetDisplay(display);
  kvx::DataArray<kvx::Vector2> *points = nullptr;
  kvx::TriangleMesh *mesh = nullptr;
  data->SwitchTriangleAndCorrespondences(points, mesh, 1);
  ASSERT_NE(points, nullptr);
  ASSERT_NE(mesh, nullptr);
  // Projector 2's monitor starts at x = 2048.
  EXPECT_TRUE((*points)[1] == kvx::Vector2(1023.0f - 2048.0f, 0));
  EXPECT_TRUE(mesh->GetPoint(3) == kvx::Vector2(300.75f, 400.5f));
  EXPECT_EQ(mesh->GetNumTriangles(), 2);
  points->Release();
  mesh->Release();

  // Camera 0 saw nothing: nothing to switch.
  kvx::testing::LogCapture log;
  data->SwitchTriangleAndCorrespondences(points, mesh, 0);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(mesh, nullptr);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
}
