// The outputs read back as their readers read them: the result file's grid
// bilinearly over its defined cells, an OPENMESH mesh where the renderer
// draws it, a perspective mesh's frustum as the render window sets it up;
// folded faces counted.
#include "kvxCalibrateWarpReading.h"
#include "kvxOpenMesh.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using kvx::calibrate::Point2;
using kvx::calibrate::WarpReading;

// A 3 x 3 grid over a 64 x 64 input (points at -0.5, 31.5, 63.5) to a
// 100 x 100 output: content = (input + 0.5) / 64, but for the points given.
std::string ResultFile(std::vector<std::pair<int, std::string>> const &changed)
{
  std::string text = "[Tandemtrim Data File]\r\n[MasterProjector]\r\n0\r\n[Projector1]\r\n";
  for (int v : {1, 3, 3, 64, 64, 100, 100, 1, 1, 1, 1})
  {
    text += std::to_string(v) + "\r\n";
  }
  for (int k = 0; k < 9; ++k)
  {
    std::string line = std::to_string(50 * (k % 3)) + "\t" + std::to_string(50 * (k / 3));
    for (auto const &c : changed)
    {
      if (c.first == k)
      {
        line = c.second;
      }
    }
    text += line + "\r\n";
  }
  return text;
}

TEST(WarpReading, ResultFileGridIsReadBilinearlyOverDefinedCells)
{
  kvx::testing::ScratchDir scratch;
  std::string const path = scratch.File("StackingData.vrx");
  // The last point uncovered, written as the unset point scaled.
  kvx::testing::WriteFile(path, ResultFile({{8, "-500\t-500"}}));
  std::vector<WarpReading> sections;
  std::string problem;
  ASSERT_TRUE(WarpReading::ReadResultFile(path, sections, problem)) << problem;
  ASSERT_EQ(sections.size(), 1u);
  WarpReading const &grid = sections[0];
  EXPECT_EQ(grid.GetKind(), WarpReading::ResultFile);
  EXPECT_FALSE(grid.HasBlend());
  EXPECT_EQ(grid.Faces(), 3);
  EXPECT_EQ(grid.FoldedFaces(), 0);
  Point2 content;
  double alpha = 0.0;
  ASSERT_TRUE(grid.Forward(10.0, 20.0, content, alpha));
  EXPECT_NEAR(content.X, 10.5 / 64.0, 1e-9);
  EXPECT_NEAR(content.Y, 20.5 / 64.0, 1e-9);
  EXPECT_EQ(alpha, 1.0);
  Point2 pixel;
  ASSERT_TRUE(grid.Inverse(Point2{0.7, 0.2, true}, pixel));
  EXPECT_NEAR(pixel.X, 0.7 * 64 - 0.5, 1e-6);
  EXPECT_NEAR(pixel.Y, 0.2 * 64 - 0.5, 1e-6);
  // The cell with the uncovered corner shows nothing, either way.
  EXPECT_FALSE(grid.Forward(50.0, 50.0, content, alpha));
  EXPECT_FALSE(grid.Inverse(Point2{0.9, 0.9, true}, pixel));
  EXPECT_FALSE(grid.Forward(-1.0, 10.0, content, alpha));
}

TEST(WarpReading, ResultFileCellThatTurnsOverIsFolded)
{
  kvx::testing::ScratchDir scratch;
  std::string const path = scratch.File("StackingData.vrx");
  // The middle point pushed past its neighbours turns the first cell over.
  kvx::testing::WriteFile(path, ResultFile({{4, "-20\t-20"}}));
  std::vector<WarpReading> sections;
  std::string problem;
  ASSERT_TRUE(WarpReading::ReadResultFile(path, sections, problem)) << problem;
  EXPECT_GE(sections[0].FoldedFaces(), 1);
  EXPECT_LT(sections[0].FoldedFaces(), 4);

  // Files no reader could use are refused with the reason.
  struct Case
  {
    char const *Text;
    char const *Reason;
  } const cases[] = {
      {"[Tandemtrim Data File]\r\n", "no projector section"},
      {"[Projector1]\r\n1\r\n3\r\n", "ends in its header"},
      {"[Projector1]\r\n1\r\n3\r\n3\r\n1\r\n64\r\n100\r\n100\r\n1\r\n1\r\n1\r\n1\r\n",
       "more columns than input pixels"},
      {"[Projector1]\r\n1\r\n3\r\n3\r\n64\r\n64\r\n100\r\n100\r\n1\r\n1\r\n1\r\n1\r\n0\t0\r\n",
       "too few points"},
      {"[Projector1]\r\n0\r\n3\r\n3\r\n64\r\n64\r\n100\r\n100\r\n1\r\n1\r\n1\r\n1\r\n",
       "no input-to-output grid"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.Reason);
    kvx::testing::WriteFile(path, c.Text);
    EXPECT_FALSE(WarpReading::ReadResultFile(path, sections, problem));
    EXPECT_NE(problem.find(c.Reason), std::string::npos) << problem;
  }
  EXPECT_FALSE(WarpReading::ReadResultFile(scratch.File("missing.vrx"), sections, problem));
}

// A square of two triangles: output pixels (0..100) x (0..100), content the
// unit square, v turned up as the texture-space files hold it.
void Square(OpenMesh &mesh, bool const &foldOne)
{
  mesh.m_Mapping = OpenMesh_Normalized;
  mesh.m_Sampling = OpenMesh_Linear;
  mesh.m_Projection = OpenMesh_Orthographic;
  mesh.AllocateVertices(4);
  mesh.AllocateFaces(2);
  float const x[4] = {0, 100, 0, 100};
  float const y[4] = {0, 0, 100, 100};
  for (int k = 0; k < 4; ++k)
  {
    mesh.m_Vertices[k] =
        OpenVertex(x[k], y[k], k == 3 ? 0.0f : 255.0f, x[k] / 100.0f, 1.0f - y[k] / 100.0f);
  }
  unsigned const faces[2][3] = {{0, 1, 3}, {0, 3, 2}};
  for (int f = 0; f < 2; ++f)
  {
    for (int i = 0; i < 3; ++i)
    {
      mesh.m_Faces[f].m_Index[i] = faces[f][i];
    }
  }
  if (foldOne)
  {
    // The second triangle's corner pulled over the diagonal: it turns over.
    mesh.m_Vertices[2].m_U = 0.6f;
    mesh.m_Vertices[2].m_V = 0.5f;
  }
}

TEST(WarpReading, TextureSpaceMeshIsPlacedAsTheRendererDrawsIt)
{
  kvx::testing::ScratchDir scratch;
  std::string const path = scratch.File("QuorvaneDataOrthographic.ol0");
  {
    OpenMesh mesh;
    Square(mesh, false);
    ASSERT_EQ(mesh.WriteToFile(path.c_str()), 0);
  }
  WarpReading read;
  std::string problem;
  ASSERT_TRUE(WarpReading::ReadOpenMesh(path, read, problem)) << problem;
  EXPECT_EQ(read.GetKind(), WarpReading::TextureMesh);
  EXPECT_TRUE(read.HasBlend());
  EXPECT_EQ(read.FoldedFaces(), 0);
  // A vertex at file position (x, y) lands half a pixel before pixel (x, y):
  // the file counts from the pixel's corner.
  Point2 content;
  double alpha = 0.0;
  ASSERT_TRUE(read.Forward(29.5, 19.5, content, alpha));
  EXPECT_NEAR(content.X, 0.3, 1e-6);
  EXPECT_NEAR(content.Y, 0.2, 1e-6);
  // The weight falls towards the vertex of weight 0.
  ASSERT_TRUE(read.Forward(99.0, 98.0, content, alpha));
  EXPECT_LT(alpha, 0.05);
  Point2 pixel;
  ASSERT_TRUE(read.Inverse(Point2{0.5, 0.25, true}, pixel));
  EXPECT_NEAR(pixel.X, 49.5, 1e-4);
  EXPECT_NEAR(pixel.Y, 24.5, 1e-4);

  {
    OpenMesh mesh;
    Square(mesh, true);
    ASSERT_EQ(mesh.WriteToFile(path.c_str()), 0);
  }
  ASSERT_TRUE(WarpReading::ReadOpenMesh(path, read, problem)) << problem;
  EXPECT_EQ(read.Faces(), 2);
  EXPECT_EQ(read.FoldedFaces(), 1);
  EXPECT_FALSE(WarpReading::ReadOpenMesh(scratch.File("missing.ol0"), read, problem));
}

TEST(WarpReading, PerspectiveFrustumIsReadAsTheRenderWindowSetsItUp)
{
  kvx::testing::ScratchDir scratch;
  std::string const path = scratch.File("QuorvaneData.ol0");
  {
    OpenMesh mesh;
    Square(mesh, false);
    mesh.m_Projection = OpenMesh_Perspective;
    // Roll -90 undoes the window's +90: the camera looks down -z.
    mesh.m_PerspectiveRoll = -90.0;
    mesh.m_PerspectiveLeft = -20.0;
    mesh.m_PerspectiveRight = 20.0;
    mesh.m_PerspectiveBottom = -10.0;
    mesh.m_PerspectiveTop = 30.0;
    ASSERT_EQ(mesh.WriteToFile(path.c_str()), 0);
  }
  WarpReading read;
  std::string problem;
  ASSERT_TRUE(WarpReading::ReadOpenMesh(path, read, problem)) << problem;
  EXPECT_EQ(read.GetKind(), WarpReading::PerspectiveMesh);
  double const rad = 3.14159265358979323846 / 180.0;
  Point2 frame;
  ASSERT_TRUE(read.FrustumPoint(5.0 * std::tan(10 * rad), 0.0, -5.0, frame));
  double const t20 = std::tan(20 * rad);
  EXPECT_NEAR(frame.X, (std::tan(10 * rad) + t20) / (2 * t20), 1e-9);
  EXPECT_NEAR(frame.Y, std::tan(10 * rad) / (std::tan(30 * rad) + std::tan(10 * rad)), 1e-9);
  EXPECT_FALSE(read.FrustumPoint(0.0, 0.0, 5.0, frame));
  {
    // Yaw 90 about z turns the view: the window's x axis looks along world y.
    OpenMesh mesh;
    ASSERT_EQ(mesh.ReadFromFile(path.c_str()), 0);
    mesh.m_PerspectiveYaw = 90.0;
    ASSERT_EQ(mesh.WriteToFile(path.c_str()), 0);
  }
  ASSERT_TRUE(WarpReading::ReadOpenMesh(path, read, problem)) << problem;
  ASSERT_TRUE(read.FrustumPoint(0.0, -5.0 * std::tan(10 * rad), -5.0, frame));
  EXPECT_NEAR(frame.X, (std::tan(10 * rad) + t20) / (2 * t20), 1e-9);
}
} // namespace
