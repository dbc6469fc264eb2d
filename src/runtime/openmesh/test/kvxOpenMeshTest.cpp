#include "kvxOpenMesh.h"

#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

extern "C" std::size_t kvxOpenMeshLayoutFromC(int i);

namespace
{
std::string ReadText(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteText(std::string const &path, std::string const &text)
{
  std::ofstream(path, std::ios::binary) << text;
}

std::string Golden()
{
  return ReadText(KVX_TEST_DATA_DIR "/quad.ol");
}

std::string Replaced(std::string text, std::string const &from, std::string const &to)
{
  std::string::size_type const at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
  {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The golden mesh's body as version 2.1 with one texture name line.
std::string Version21(std::string const &nameLine)
{
  return Replaced(Golden(), "OPENMESH Version 1.1\n",
                  "OPENMESH Version 2.1\nMULTITEXTURES 1\nMULTITEXTURE" + nameLine + "\n");
}

class OpenMeshFile : public ::testing::Test
{
protected:
  int Read(std::string const &text)
  {
    WriteText(m_Dir.File("mesh.ol"), text);
    return m_Mesh.ReadFromFile(m_Dir.File("mesh.ol").c_str());
  }

  kvx::testing::ScratchDir m_Dir;
  OpenMesh m_Mesh;
};

TEST(OpenMesh, NewRecordsHoldTheirDefaults)
{
  OpenMesh mesh;
  EXPECT_EQ(mesh.m_Version, -1);
  EXPECT_EQ(mesh.m_OrthoLeft, -1);
  EXPECT_EQ(mesh.m_OrthoBottom, -1);
  EXPECT_EQ(mesh.m_Vertices, nullptr);
  EXPECT_EQ(mesh.m_NumberOfFaces, 0u);
  ASSERT_EQ(mesh.AllocateVertices(2), 0);
  ASSERT_EQ(mesh.AllocateFaces(1), 0);
  EXPECT_EQ(mesh.m_Vertices[1].m_V, -1);
  EXPECT_EQ(mesh.m_Vertices[0].m_Intensity, -1);
  EXPECT_EQ(mesh.m_Faces[0].m_Index[2], 0u);
}

TEST(OpenMesh, CSeesTheSameLayout)
{
  std::size_t const layout[] = {sizeof(OpenMesh),
                                offsetof(OpenMesh, m_Anisotropy),
                                offsetof(OpenMesh, m_NumberOfVertices),
                                offsetof(OpenMesh, m_Version),
                                offsetof(OpenMesh, m_PerspectiveXOffset),
                                offsetof(OpenMesh, m_OrthoLeft),
                                offsetof(OpenMesh, m_Faces),
                                offsetof(OpenMesh, m_Vertices),
                                offsetof(OpenMesh, m_NativeXResolution),
                                offsetof(OpenMesh, m_MultiTextureNames),
                                sizeof(OpenVertex),
                                sizeof(OpenFace)};
  for (int i = 0; i < static_cast<int>(std::size(layout)); ++i)
  {
    EXPECT_EQ(kvxOpenMeshLayoutFromC(i), layout[i]) << "entry " << i;
  }
  EXPECT_EQ(sizeof(OpenVertex), 5 * sizeof(float));
  EXPECT_EQ(sizeof(OpenFace), 3 * sizeof(unsigned int));
}

TEST_F(OpenMeshFile, ReadsEveryFieldOfTheGoldenFile)
{
  ASSERT_EQ(Read(Golden()), 0);
  EXPECT_EQ(m_Mesh.m_Version, 1.1);
  EXPECT_EQ(m_Mesh.m_Mapping, OpenMesh_Normalized);
  EXPECT_EQ(m_Mesh.m_Sampling, OpenMesh_Linear);
  EXPECT_EQ(m_Mesh.m_Projection, OpenMesh_Perspective);
  EXPECT_EQ(m_Mesh.m_OrthoRight, 1);
  EXPECT_EQ(m_Mesh.m_OrthoBottom, -1);
  EXPECT_EQ(m_Mesh.m_PerspectiveXOffset, 0.5);
  EXPECT_EQ(m_Mesh.m_PerspectiveYOffset, -0.25);
  // The file's order is roll, pitch, yaw.
  EXPECT_EQ(m_Mesh.m_PerspectiveRoll, 3);
  EXPECT_EQ(m_Mesh.m_PerspectivePitch, 2);
  EXPECT_EQ(m_Mesh.m_PerspectiveYaw, 1);
  EXPECT_EQ(m_Mesh.m_PerspectiveBottom, -20);
  EXPECT_EQ(m_Mesh.m_NativeXResolution, 1280);
  EXPECT_EQ(m_Mesh.m_NativeYResolution, 800);
  ASSERT_EQ(m_Mesh.m_NumberOfVertices, 4u);
  ASSERT_EQ(m_Mesh.m_NumberOfFaces, 2u);
  EXPECT_EQ(m_Mesh.m_Vertices[2].m_X, 1280);
  EXPECT_EQ(m_Mesh.m_Vertices[2].m_Intensity, 127.5f);
  EXPECT_EQ(m_Mesh.m_Vertices[0].m_V, 1);
  EXPECT_EQ(m_Mesh.m_Faces[1].m_Index[2], 3u);
}

TEST_F(OpenMeshFile, WriteReadWriteGivesEqualBytes)
{
  ASSERT_EQ(Read(Golden()), 0);
  std::string const first = m_Dir.File("first.ol");
  ASSERT_EQ(m_Mesh.WriteToFile(first.c_str()), 0);
  EXPECT_EQ(ReadText(first), Golden());

  // Values that need all six digits survive the float round trip.
  m_Mesh.m_Vertices[1].m_U = 1.0f / 3.0f;
  m_Mesh.m_Vertices[3].m_Y = 799.123f;
  m_Mesh.m_PerspectiveLeft = -12.3456789;
  m_Mesh.m_OrthoTop = 0.000123456789;
  ASSERT_EQ(m_Mesh.WriteToFile(first.c_str()), 0);
  OpenMesh again;
  ASSERT_EQ(again.ReadFromFile(first.c_str()), 0);
  std::string const second = m_Dir.File("second.ol");
  ASSERT_EQ(again.WriteToFile(second.c_str()), 0);
  EXPECT_EQ(ReadText(second), ReadText(first));
  EXPECT_NE(ReadText(first).find("\n0 799.123 0.333333 0 0\n"), std::string::npos);
}

TEST_F(OpenMeshFile, WritesTheKeywordOfEveryValue)
{
  ASSERT_EQ(Read(Golden()), 0);
  struct Case
  {
    int mapping, sampling, projection;
    char const *lines;
  } const cases[] = {
      {1, 1, 1, "MAPPING NORMALIZED\nSAMPLING LINEAR\nPROJECTION PERSPECTIVE\n"},
      {2, 3, 2, "MAPPING PIXELS\nSAMPLING CUBIC\nPROJECTION ORTHOGRAPHIC\n"},
      {0, 4, 0, "MAPPING PIXELS\nSAMPLING CUBIC_FAST\nPROJECTION PERSPECTIVE\n"},
      {2, 0, 1, "MAPPING PIXELS\nSAMPLING CUBIC_FAST\nPROJECTION PERSPECTIVE\n"},
  };
  for (Case const &c : cases)
  {
    m_Mesh.m_Mapping = c.mapping;
    m_Mesh.m_Sampling = c.sampling;
    m_Mesh.m_Projection = c.projection;
    std::ostringstream text;
    m_Mesh.Write(text);
    EXPECT_NE(text.str().find(c.lines), std::string::npos) << c.lines;
  }
}

TEST_F(OpenMeshFile, AnisotropicSamplingKeepsItsValue)
{
  ASSERT_EQ(Read(Replaced(Golden(), "SAMPLING LINEAR", "SAMPLING ANISOTROPIC 4")), 0);
  EXPECT_EQ(m_Mesh.m_Sampling, OpenMesh_Anisotropic);
  EXPECT_EQ(m_Mesh.m_Anisotropy, 4.0f);
  std::ostringstream text;
  m_Mesh.Write(text);
  EXPECT_NE(text.str().find("\nSAMPLING ANISOTROPIC 4\n"), std::string::npos);
}

TEST_F(OpenMeshFile, VersionsWithinATenThousandthAreRead)
{
  struct Case
  {
    char const *version;
    int result;
    double stored;
  } const cases[] = {{"1.10001", 0, 1.1}, {"1.09999", 0, 1.1},   {"2", 0, 2.0}, {"2.0", 0, 2.0},
                     {"1.2", 3, 1.2},     {"1.1002", 3, 1.1002}, {"3", 3, 3.0}};
  for (Case const &c : cases)
  {
    OpenMesh mesh;
    WriteText(m_Dir.File("v.ol"),
              Replaced(Golden(), "Version 1.1", std::string("Version ") + c.version));
    EXPECT_EQ(mesh.ReadFromFile(m_Dir.File("v.ol").c_str()), c.result) << c.version;
    EXPECT_DOUBLE_EQ(mesh.m_Version, c.stored) << c.version;
  }
}

TEST_F(OpenMeshFile, Version21CarriesOneTextureName)
{
  // Windows line ends are accepted; the name keeps its leading space.
  std::string text = Version21(" movie frame.png");
  for (std::string::size_type at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
  {
    text.insert(at, "\r");
  }
  ASSERT_EQ(Read(text), 0);
  EXPECT_EQ(m_Mesh.m_Version, 2.1);
  ASSERT_EQ(m_Mesh.m_NumberOfMultiTextures, 1);
  EXPECT_STREQ(m_Mesh.m_MultiTextureNames[0], " movie frame.png");
  EXPECT_EQ(m_Mesh.m_NumberOfFaces, 2u);

  // The writer writes version 1.1 without the texture lines.
  std::ostringstream written;
  m_Mesh.Write(written);
  EXPECT_EQ(written.str(), Golden());
}

TEST_F(OpenMeshFile, TextureNamesUpTo255CharactersAreRead)
{
  EXPECT_EQ(Read(Version21(" " + std::string(254, 'n'))), 0);
  EXPECT_EQ(std::string(m_Mesh.m_MultiTextureNames[0]).size(), 255u);
  OpenMesh longer;
  WriteText(m_Dir.File("long.ol"), Version21(" " + std::string(255, 'n')));
  EXPECT_EQ(longer.ReadFromFile(m_Dir.File("long.ol").c_str()), 2);
}

TEST_F(OpenMeshFile, AMissingFileGivesOne)
{
  EXPECT_EQ(m_Mesh.ReadFromFile(m_Dir.File("absent.ol").c_str()), 1);
  EXPECT_EQ(m_Mesh.ReadFromFile(nullptr), 1);
  EXPECT_EQ(m_Mesh.WriteToFile(m_Dir.File("no/such/folder/mesh.ol").c_str()), 1);
}

TEST_F(OpenMeshFile, FormatErrorsGiveTwo)
{
  std::string const golden = Golden();
  struct Case
  {
    char const *what;
    std::string text;
  } const cases[] = {
      {"not a mesh", "PLY Version 1.1\n"},
      {"no version keyword", Replaced(golden, "Version", "version")},
      {"brackets touching numbers", Replaced(golden, "[ 0 1 2 ]", "[0 1 2]")},
      {"closing bracket touching", Replaced(golden, "[ 0 2 3 ]", "[ 0 2 3]")},
      {"ends before its last face", Replaced(golden, "[ 0 2 3 ]\n", "[ 0 2\n")},
      {"ends before its faces", golden.substr(0, golden.find("[ 0 1 2 ]"))},
      {"a wrong keyword", Replaced(golden, "FACES", "TRIANGLES")},
      {"an unknown mapping", Replaced(golden, "NORMALIZED", "STRETCHED")},
      {"an unknown sampling", Replaced(golden, "LINEAR", "NEAREST")},
      {"anisotropy without a value", Replaced(golden, "SAMPLING LINEAR", "SAMPLING ANISOTROPIC")},
      {"an unknown projection", Replaced(golden, "PERSPECTIVE\n", "FISHEYE\n")},
      {"a keyword over 127 characters", Replaced(golden, "MAPPING", std::string(200, 'M'))},
      {"a face index at the vertex count", Replaced(golden, "[ 0 2 3 ]", "[ 0 2 4 ]")},
      {"a negative count", Replaced(golden, "FACES 2", "FACES -2")},
      {"a number with trailing text", Replaced(golden, "NATIVEXRES 1280", "NATIVEXRES 1280px")},
      {"a vertex that is not a number", Replaced(golden, "127.5", "half")},
      {"a 300-character texture name", Version21(" " + std::string(299, 'x'))},
      {"a multitexture count of 0",
       Replaced(Version21(" a.png"), "MULTITEXTURES 1", "MULTITEXTURES 0")},
      {"a negative multitexture count",
       Replaced(Version21(" a.png"), "MULTITEXTURES 1", "MULTITEXTURES -3")},
      {"no texture name keyword", Replaced(Version21(" a.png"), "MULTITEXTURE ", "TEXTURE ")},
  };
  for (Case const &c : cases)
  {
    OpenMesh mesh;
    WriteText(m_Dir.File("bad.ol"), c.text);
    EXPECT_EQ(mesh.ReadFromFile(m_Dir.File("bad.ol").c_str()), 2) << c.what;
  }
}

TEST_F(OpenMeshFile, CountsBeyondTheFileAreNotAllocated)
{
  ASSERT_EQ(Read(Replaced(Golden(), "VERTICES 4", "VERTICES 4000000000")), 2);
  EXPECT_EQ(m_Mesh.m_Vertices, nullptr);
  EXPECT_EQ(m_Mesh.m_NumberOfVertices, 0u);

  OpenMesh faces;
  WriteText(m_Dir.File("faces.ol"), Replaced(Golden(), "FACES 2", "FACES 4294967295"));
  EXPECT_EQ(faces.ReadFromFile(m_Dir.File("faces.ol").c_str()), 2);
  EXPECT_EQ(faces.m_Faces, nullptr);

  OpenMesh names;
  WriteText(m_Dir.File("names.ol"),
            Replaced(Version21(" a.png"), "MULTITEXTURES 1", "MULTITEXTURES 2000000000"));
  EXPECT_EQ(names.ReadFromFile(m_Dir.File("names.ol").c_str()), 2);
  EXPECT_EQ(names.m_MultiTextureNames, nullptr);
}

TEST_F(OpenMeshFile, AFailedReadKeepsWhatWasRead)
{
  std::string const golden = Golden();
  // Stops inside the vertex list: the first vertex is there.
  ASSERT_EQ(Read(golden.substr(0, golden.find("1280 800 127.5"))), 2);
  EXPECT_EQ(m_Mesh.m_NativeXResolution, 1280);
  ASSERT_EQ(m_Mesh.m_NumberOfVertices, 4u);
  EXPECT_EQ(m_Mesh.m_Vertices[1].m_X, 1280);
  EXPECT_EQ(m_Mesh.m_Vertices[2].m_X, -1);
}

TEST(OpenMesh, CopyToCopiesUpToTheNativeResolution)
{
  OpenMesh source;
  source.m_Mapping = 2;
  source.m_Sampling = 2;
  source.m_Anisotropy = 8;
  source.m_Projection = 2;
  source.m_Version = 2.0;
  source.m_PerspectiveRoll = 7;
  source.m_OrthoTop = 3;
  source.m_NativeXResolution = 640;
  source.m_NativeYResolution = 480;
  ASSERT_EQ(source.AllocateVertices(3), 0);
  ASSERT_EQ(source.AllocateFaces(1), 0);
  source.m_Vertices[2].m_U = 0.75f;
  source.m_Faces[0].m_Index[1] = 2;

  OpenMesh target;
  ASSERT_EQ(target.AllocateVertices(10), 0);
  source.CopyTo(&target);
  EXPECT_EQ(target.m_Mapping, 2);
  EXPECT_EQ(target.m_Anisotropy, 8);
  EXPECT_EQ(target.m_Projection, 2);
  EXPECT_EQ(target.m_Version, 2.0);
  EXPECT_EQ(target.m_PerspectiveRoll, 7);
  EXPECT_EQ(target.m_OrthoTop, 3);
  EXPECT_EQ(target.m_NativeYResolution, 480);
  ASSERT_EQ(target.m_NumberOfVertices, 3u);
  ASSERT_NE(target.m_Vertices, source.m_Vertices);
  EXPECT_EQ(target.m_Vertices[2].m_U, 0.75f);
  EXPECT_EQ(target.m_Faces[0].m_Index[1], 2u);
  EXPECT_EQ(target.m_MultiTextureNames, nullptr);

  source.CopyTo(nullptr);
  source.CopyTo(&source);
  EXPECT_EQ(source.m_Vertices[2].m_U, 0.75f);
}

} // namespace

TEST(OpenMesh, VertexAndFaceLinesEqualTheStreamsOwnFormatting)
{
  // Values of every size, signs, ties of the sixth digit and, last, values
  // that are not finite; boolalpha changes no number but keeps the writer on
  // the stream's own formatting, which is the reference.
  float const values[] = {0.0f,    -0.0f,     1.0f,      -1.5f,      0.035667f, 1013.73f,
                          1e-5f,   0.1f,      123456.7f, 1234567.0f, 1e20f,     -3e-30f,
                          2.5e-4f, 999999.5f, 46.9f,     1e-45f,     3.4e38f,   7.0f / 3.0f};
  unsigned int const n = sizeof(values) / sizeof(values[0]);
  OpenMesh mesh;
  ASSERT_EQ(mesh.AllocateVertices(n + 1), 0);
  ASSERT_EQ(mesh.AllocateFaces(2), 0);
  for (unsigned int i = 0; i < n; ++i)
  {
    mesh.m_Vertices[i].m_X = values[i];
    mesh.m_Vertices[i].m_Y = values[(i + 5) % n];
    mesh.m_Vertices[i].m_Intensity = values[(i + 3) % n];
    mesh.m_Vertices[i].m_U = values[(i + 7) % n];
    mesh.m_Vertices[i].m_V = values[(i + 11) % n];
  }
  mesh.m_Faces[1].m_Index[0] = 4294967295u;
  mesh.m_Faces[1].m_Index[2] = 12345678u;
  for (int precision : {6, 0, 3, 9})
  {
    std::ostringstream fast;
    std::ostringstream reference;
    fast.precision(precision);
    reference.precision(precision);
    reference.setf(std::ios_base::boolalpha);
    mesh.Write(fast);
    mesh.Write(reference);
    EXPECT_EQ(fast.str(), reference.str()) << precision;
  }
  mesh.m_Vertices[n / 2].m_U = std::numeric_limits<float>::quiet_NaN();
  mesh.m_Vertices[n / 2 + 1].m_X = -std::numeric_limits<float>::infinity();
  std::ostringstream fast;
  std::ostringstream reference;
  reference.setf(std::ios_base::boolalpha);
  mesh.Write(fast);
  mesh.Write(reference);
  EXPECT_EQ(fast.str(), reference.str());
  EXPECT_NE(fast.str().find("nan"), std::string::npos);
}
