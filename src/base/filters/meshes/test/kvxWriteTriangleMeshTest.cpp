#include "kvxWriteTriangleMesh.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using kvx::MakeNew;
using kvx::SmartPointer;
using kvx::Vector2;

std::string Fixture(char const *name)
{
  return kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/" + name);
}

SmartPointer<kvx::TriangleMesh> MakeMesh(std::vector<Vector2> const &points,
                                         std::vector<int> const &corners)
{
  auto mesh = MakeNew<kvx::TriangleMesh>();
  mesh->SetNumPoints(static_cast<int>(points.size()));
  mesh->SetNumTriangles(static_cast<int>(corners.size() / 3));
  EXPECT_EQ(mesh->Allocate(), 0);
  for (size_t i = 0; i < points.size(); ++i)
  {
    mesh->AddPoint(static_cast<int>(i), points[i].Getx(), points[i].Gety());
  }
  for (size_t t = 0; t < corners.size() / 3; ++t)
  {
    mesh->AddTriangle(static_cast<int>(t), corners[3 * t], corners[3 * t + 1], corners[3 * t + 2]);
  }
  return mesh;
}

template <class T> SmartPointer<kvx::DataArray<T>> MakeArray(std::vector<T> const &values)
{
  auto a = MakeNew<kvx::DataArray<T>>();
  a->SetNumElements(static_cast<unsigned>(values.size()));
  EXPECT_EQ(a->Allocate(), 0);
  for (size_t i = 0; i < values.size(); ++i)
  {
    (*a)[i] = values[i];
  }
  return a;
}

template <class T> std::vector<T> Values(kvx::DataArray<T> const *a)
{
  if (!a)
  {
    return {};
  }
  return std::vector<T>(a->GetDataPointer(), a->GetDataPointer() + a->GetNumElements());
}

std::vector<int> Corners(kvx::TriangleMesh const &mesh)
{
  std::vector<int> out;
  for (int t = 0; t < mesh.GetNumTriangles(); ++t)
  {
    int v[3];
    mesh.GetTriangleVerticiesInArray(t, v);
    out.insert(out.end(), v, v + 3);
  }
  return out;
}

std::vector<std::pair<float, float>> Points(kvx::TriangleMesh const &mesh)
{
  std::vector<std::pair<float, float>> out;
  for (int i = 0; i < mesh.GetNumPoints(); ++i)
  {
    out.emplace_back(mesh.GetPoint(i).Getx(), mesh.GetPoint(i).Gety());
  }
  return out;
}

// The writer of the fixture AllBlocks.trimesh: every block, point bytes that
// include a NUL, a line end and 255.
SmartPointer<kvx::WriteTriangleMesh> AllBlocksWriter()
{
  auto w = MakeNew<kvx::WriteTriangleMesh>();
  auto mesh = MakeMesh({{0, 0}, {1.5f, 0}, {0, 1.0f / 3.0f}, {-2, 1e6f}}, {0, 1, 2, 1, 3, 2});
  w->SetTriMesh(mesh);
  w->SetCorrespondences(MakeArray<Vector2>({{10, 20}, {}, {0.25f, 7}, {640, 480}}));
  w->SetPointData(MakeArray<unsigned char>({0, 1, '\n', 255}));
  w->SetCellData(MakeArray<unsigned char>({1, 0}));
  return w;
}

std::string WriteToString(kvx::WriteTriangleMesh *w)
{
  std::ostringstream os;
  EXPECT_EQ(w->Write(&os), 0);
  return os.str();
}

int ReadText(std::string const &text, int binary = 0)
{
  auto r = MakeNew<kvx::WriteTriangleMesh>();
  r->SetIsBinary(binary);
  std::istringstream is(text);
  return r->Read(&is);
}
} // namespace

TEST(WriteTriangleMesh, WritesTheGoldenFiles)
{
  kvx::testing::ScratchDir dir;
  auto w = MakeNew<kvx::WriteTriangleMesh>();
  w->SetTriMesh(MakeMesh({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 1, 2, 1, 3, 2}));
  w->SetFileName(dir.File("two.trimesh"));
  ASSERT_EQ(w->Update(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(dir.File("two.trimesh")), Fixture("TwoTriangles.trimesh"));

  auto all = AllBlocksWriter();
  all->SetFileName(dir.File("all.trimesh"));
  ASSERT_EQ(all->Update(), 0);
  EXPECT_EQ(kvx::testing::ReadFile(dir.File("all.trimesh")), Fixture("AllBlocks.trimesh"));
}

TEST(WriteTriangleMesh, ReadsEveryBlockOfTheGoldenFile)
{
  auto r = MakeNew<kvx::WriteTriangleMesh>();
  r->SetFileName(std::string(KVX_TEST_DATA_DIR) + "/AllBlocks.trimesh");
  ASSERT_EQ(r->Read(), 0);
  ASSERT_NE(r->GetTriMesh(), nullptr);
  EXPECT_EQ(Corners(*r->GetTriMesh()), (std::vector<int>{0, 1, 2, 1, 3, 2}));
  auto points = Points(*r->GetTriMesh());
  ASSERT_EQ(points.size(), 4u);
  EXPECT_FLOAT_EQ(points[2].second, 0.333333f);
  EXPECT_EQ(points[3].second, 1e6f);
  auto corr = Values(r->GetCorrespondences());
  ASSERT_EQ(corr.size(), 4u);
  EXPECT_FALSE(corr[1].IsInitialized());
  EXPECT_EQ(corr[3].Getx(), 640.0f);
  EXPECT_EQ(Values(r->GetPointData()), (std::vector<unsigned char>{0, 1, '\n', 255}));
  EXPECT_EQ(Values(r->GetCellData()), (std::vector<unsigned char>{1, 0}));
}

TEST(WriteTriangleMesh, WriteReadWriteGivesTheSameBytes)
{
  for (int binary : {0, 1})
  {
    auto w = AllBlocksWriter();
    w->SetIsBinary(binary);
    std::string const first = WriteToString(w);

    auto r = MakeNew<kvx::WriteTriangleMesh>();
    r->SetIsBinary(binary);
    std::istringstream is(first);
    ASSERT_EQ(r->Read(&is), 0) << "binary " << binary;
    EXPECT_EQ(is.peek(), std::char_traits<char>::eof()) << "the block ends the stream";
    EXPECT_EQ(Corners(*r->GetTriMesh()), Corners(*w->GetTriMesh()));
    EXPECT_EQ(Values(r->GetCellData()), Values(w->GetCellData()));
    EXPECT_EQ(Values(r->GetPointData()), Values(w->GetPointData()));
    EXPECT_EQ(WriteToString(r), first) << "binary " << binary;
  }
}

TEST(WriteTriangleMesh, BinaryBlocksAreRawLittleEndianFloats)
{
  auto w = MakeNew<kvx::WriteTriangleMesh>();
  w->SetTriMesh(MakeMesh({{1, -2}, {0, 0}, {0, 0}}, {0, 1, 2}));
  w->SetIsBinary(1);
  std::string const text = WriteToString(w);
  std::string const head = "Points : 3\n3\n";
  size_t const at = text.find(head);
  ASSERT_NE(at, std::string::npos);
  std::string const raw = text.substr(at + head.size(), 8);
  EXPECT_EQ(raw, std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0", 8));
  EXPECT_EQ(text.substr(at + head.size() + 24), "\n0 0 0\n\n");
}

TEST(WriteTriangleMesh, AnEmbeddedBlockEndsAfterItsFinalEmptyLine)
{
  for (bool withData : {false, true})
  {
    auto w = withData ? AllBlocksWriter() : MakeNew<kvx::WriteTriangleMesh>();
    if (!withData)
    {
      w->SetTriMesh(MakeMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}));
    }
    std::istringstream is(WriteToString(w) + "1 0 0\nnext section\n");
    auto r = MakeNew<kvx::WriteTriangleMesh>();
    ASSERT_EQ(r->Read(&is), 0);
    std::string line;
    std::getline(is, line);
    EXPECT_EQ(line, "1 0 0");
  }
}

TEST(WriteTriangleMesh, ReadsWhatTheHeadersAndCountsSay)
{
  std::string const tail = "Points : 4\n4\n0 0\n1 0\n0 1\n1 1\n\n0 0 0\n\n";
  auto r = MakeNew<kvx::WriteTriangleMesh>();
  {
    // Comments and empty lines before each header.
    std::istringstream is("\n# one\n\nTriangles : 1\n3\n0 1 2\n# two\n\n\n" + tail);
    ASSERT_EQ(r->Read(&is), 0);
    EXPECT_EQ(r->GetTriMesh()->GetNumTriangles(), 1);
    EXPECT_EQ(r->GetTriMesh()->GetNumPoints(), 4);
    EXPECT_EQ(r->GetCorrespondences(), nullptr);
  }
  {
    // Point and cell data without correspondences, CR LF line ends.
    std::istringstream is("Triangles : 1\r\n3\r\n0 1 2\r\n\r\n\r\nPoints : 3\r\n3\r\n0 0\r\n1 "
                          "0\r\n0 1\r\n\r\n0 1 1\r\nPointData : 3\r\n3\r\na\r\n\r\r\n "
                          "\r\n\r\nCellData : 1\r\n1\r\n\x01\r\n\r\n");
    ASSERT_EQ(r->Read(&is), 0);
    EXPECT_EQ(r->GetCorrespondences(), nullptr);
    EXPECT_EQ(Values(r->GetPointData()), (std::vector<unsigned char>{'a', '\r', ' '}));
    EXPECT_EQ(Values(r->GetCellData()), (std::vector<unsigned char>{1}));
  }
}

TEST(WriteTriangleMesh, RejectsTruncatedAndMalformedBlocks)
{
  std::string const tri = "Triangles : 2\n6\n0 1 2\n1 3 2\n\n\n";
  std::string const pts = "Points : 4\n4\n0 0\n1 0\n0 1\n1 1\n\n";
  struct Case
  {
    char const *what;
    std::string text;
    int binary;
    int code;
  } const cases[] = {
      {"empty input", "", 0, 24},
      {"no Triangles header", "# A Triangle Mesh\nPoints : 4\n", 0, 24},
      {"index count not a number", "Triangles : 2\nsix\n", 0, 1},
      {"negative index count", "Triangles : 2\n-6\n", 0, 1},
      {"zero indices", "Triangles : 0\n0\n\n\n" + pts + "0 0 0\n", 0, 24},
      {"indices cut short", "Triangles : 2\n6\n0 1 2\n1 3", 0, 100},
      {"index not a number", "Triangles : 2\n6\n0 1 2\n1 x 2\n", 0, 100},
      // The index count must be three times the header's triangle count.
      {"header of 99 triangles over 6 indices", "Triangles : 99\n6\n0 1 2\n1 3 2\n\n\n" + pts, 0,
       24},
      {"seven indices for two triangles", "Triangles : 2\n7\n0 1 2\n1 3 2 3\n\n\n" + pts, 0, 24},
      {"header without a count", "Triangles\n6\n0 1 2\n1 3 2\n\n\n" + pts, 0, 24},
      {"header count beyond int", "Triangles : 99999999999\n6\n0 1 2\n1 3 2\n\n\n" + pts, 0, 24},
      {"no Points header", tri + "Pixels : 4\n4\n", 0, 24},
      {"end before Points", tri, 0, 24},
      {"point count missing", tri + "Points : 4\n", 0, 1},
      {"zero points", tri + "Points : 0\n0\n\n0 0 0\n", 0, 24},
      {"points cut short", tri + "Points : 4\n4\n0 0\n1 0\n0", 0, 100},
      {"binary points cut short", tri + "Points : 4\n4\n" + std::string(20, '\0'), 1, 100},
      {"index equal to the point count", "Triangles : 1\n3\n0 1 4\n\n\n" + pts + "0 0 0\n", 0, 24},
      {"negative index", "Triangles : 1\n3\n0 -1 2\n\n\n" + pts + "0 0 0\n", 0, 24},
      {"presence line missing", tri + pts, 0, 100},
      {"presence value 2", tri + pts + "2 0 0\n", 0, 24},
      {"presence line with more", tri + pts + "0 0 0 0\n", 0, 24},
      {"no Correspondences header", tri + pts + "1 0 0\nPointData : 1\n", 0, 24},
      {"correspondences cut short", tri + pts + "1 0 0\nCorrespondences : 2\n2\n1 2\n", 0, 100},
      {"point data cut short", tri + pts + "0 1 0\nPointData : 3\n3\na\nb\n", 0, 100},
      {"point data line of two bytes", tri + pts + "0 1 0\nPointData : 2\n2\nab\nc\n", 0, 24},
      {"cell data count zero", tri + pts + "0 0 1\nCellData : 0\n0\n\n", 0, 24},
      {"binary cell data cut short",
       "Triangles : 1\n3\n0 0 0\n\n\nPoints : 1\n1\n" + std::string(8, '\0') +
           "\n0 0 1\nCellData : 4\n4\nab",
       1, 100},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(ReadText(c.text, c.binary), c.code) << c.what;
  }
}

TEST(WriteTriangleMesh, AnIndexOutsideThePointsIsLoggedAndNoMeshIsMade)
{
  kvx::testing::LogCapture log;
  auto r = MakeNew<kvx::WriteTriangleMesh>();
  std::istringstream is("Triangles : 1\n3\n0 1 7\n\n\nPoints : 3\n3\n0 0\n1 0\n0 1\n\n0 0 0\n\n");
  EXPECT_EQ(r->Read(&is), 24);
  EXPECT_EQ(r->GetTriMesh(), nullptr);
  EXPECT_TRUE(log.Contains("Vertex index 7"));
}

TEST(WriteTriangleMesh, TextCannotHoldCoordinatesThatAreNotNumbers)
{
  float const nan = std::numeric_limits<float>::quiet_NaN();
  float const inf = std::numeric_limits<float>::infinity();
  auto w = MakeNew<kvx::WriteTriangleMesh>();
  w->SetTriMesh(MakeMesh({{0, 0}, {1, nan}, {0, 1}}, {0, 1, 2}));
  kvx::testing::LogCapture log;
  std::ostringstream text;
  EXPECT_EQ(w->Write(&text), kvx::KVX_INVALID_PARAMETERS);
  EXPECT_EQ(text.str(), "") << "nothing is written";
  EXPECT_TRUE(log.Contains("not finite"));
  // A correspondence of inf likewise; the binary form holds both.
  w->SetTriMesh(MakeMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}));
  auto c =
      kvx::SmartPointer<kvx::DataArray<kvx::Vector2>>::Take(kvx::DataArray<kvx::Vector2>::New());
  c->SetNumElements(1);
  ASSERT_EQ(c->Allocate(), 0);
  c->GetDataPointer()[0] = kvx::Vector2(inf, 0);
  w->SetCorrespondences(c);
  EXPECT_EQ(w->Write(&text), kvx::KVX_INVALID_PARAMETERS);
  w->SetIsBinary(1);
  std::stringstream binary;
  ASSERT_EQ(w->Write(&binary), 0);
  auto r = MakeNew<kvx::WriteTriangleMesh>();
  r->SetIsBinary(1);
  ASSERT_EQ(r->Read(&binary), 0);
  EXPECT_EQ(r->GetCorrespondences()->GetDataPointer()[0].Getx(), inf);
}

TEST(WriteTriangleMesh, OpenFailuresCarryTheFileName)
{
  kvx::testing::ScratchDir dir;
  auto w = MakeNew<kvx::WriteTriangleMesh>();
  w->SetFileName(dir.File("missing/none.trimesh"));
  int const read = w->Read();
  EXPECT_TRUE(kvx::ErrorHelper::AreErrorsTheSame(read, kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING));
  EXPECT_TRUE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(read));
  w->SetTriMesh(MakeMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}));
  EXPECT_TRUE(
      kvx::ErrorHelper::AreErrorsTheSame(w->Update(), kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING));
  auto empty = MakeNew<kvx::WriteTriangleMesh>();
  std::ostringstream os;
  EXPECT_EQ(empty->Write(&os), kvx::KVX_INVALID_PARAMETERS);
}

TEST(WriteTriangleMesh, PrintSelfNamesTheHeldObjects)
{
  auto w = AllBlocksWriter();
  w->SetPointData(nullptr);
  std::ostringstream os;
  w->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("TriMesh  Not Null"), std::string::npos);
  EXPECT_NE(os.str().find("Point Data  NULL"), std::string::npos);
  EXPECT_NE(os.str().find("Cell Data  Not Null"), std::string::npos);
}
