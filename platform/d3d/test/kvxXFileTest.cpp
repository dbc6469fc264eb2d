#include "kvxXFile.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace kvx
{
namespace platform
{
namespace d3d
{
namespace
{
// One scratch folder for the program's files (removed at exit).
std::string TempName(char const *leaf)
{
  static kvx::testing::ScratchDir dir;
  return dir.File(leaf);
}

XMeshData Square()
{
  XMeshData m;
  m.Positions = {-0.5f, -0.5f, 0, 1919.5f, -0.5f, 0, -0.5f, 1079.5f, 0, 1919.5f, 1079.5f, 0.25f};
  m.Colours = {0xFFFFFFFFu, 0x80FF0000u, 0x0000FF00u, 0x7F0000FFu};
  m.TextureCoordinates = {0, 0, 1.0f / 3.0f, 0, 0, 1, 1, 0.1f};
  m.Triangles = {0, 3, 1, 3, 0, 2};
  return m;
}

void Write(std::string const &file, std::string const &bytes)
{
  std::ofstream(file, std::ios::binary) << bytes;
}

TEST(XFile, BothFormsGiveTheMeshBackExactly)
{
  for (bool binary : {false, true})
  {
    std::string const file = TempName(binary ? "bin.x" : "txt.x");
    std::string why;
    XMeshData const written = Square();
    ASSERT_TRUE(WriteXFile(file.c_str(), written, binary, why)) << why;
    std::ifstream in(file, std::ios::binary);
    std::string head(16, '\0');
    in.read(&head[0], 16);
    EXPECT_EQ(head, binary ? "xof 0303bin 0032" : "xof 0303txt 0032");
    XMeshData read;
    ASSERT_TRUE(ReadXFile(file.c_str(), read, why)) << why;
    EXPECT_EQ(read.Positions, written.Positions);
    EXPECT_EQ(read.Colours, written.Colours);
    EXPECT_EQ(read.TextureCoordinates, written.TextureCoordinates);
    EXPECT_EQ(read.Triangles, written.Triangles);
    std::remove(file.c_str());
  }
}

TEST(XFile, TemplatesFramesAndPolygonsAreReadAsTheyComeFromOtherWriters)
{
  std::string const file = TempName("other.x");
  Write(file,
        "xof 0303txt 0032\r\n"
        "template Mesh {\r\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\r\n DWORD nVertices;\r\n"
        " array Vector vertices[nVertices];\r\n [...]\r\n}\r\n"
        "// a comment\r\n"
        "Frame Root {\r\n FrameTransformMatrix { 1.0,0,0,0,0,1.0,0,0,0,0,1.0,0,0,0,0,1.0;; }\r\n"
        " Mesh quad {\r\n  4;\r\n  0.0;0.0;0.0;,\r\n  1.0;0.0;0.0;,\r\n  1.0;1.0;0.0;,\r\n"
        "  0.0;1.0;0.0;;\r\n  1;\r\n  4;0,1,2,3;;\r\n"
        "  MeshMaterialList { 1; 1; 0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0;0;0;; 0;0;0;; } }\r\n"
        " }\r\n}\r\n");
  XMeshData read;
  std::string why;
  ASSERT_TRUE(ReadXFile(file.c_str(), read, why)) << why;
  EXPECT_EQ(read.Positions.size(), 12u);
  EXPECT_EQ(read.Triangles, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
  EXPECT_TRUE(read.Colours.empty());
  EXPECT_TRUE(read.TextureCoordinates.empty());
  std::remove(file.c_str());
}

TEST(XFile, MalformedFilesAreRefusedWithAReason)
{
  std::string why;
  XMeshData read;
  EXPECT_FALSE(ReadXFile(TempName("missing.x").c_str(), read, why));
  EXPECT_NE(why.find("cannot open"), std::string::npos);

  std::string const good = TempName("good.x");
  ASSERT_TRUE(WriteXFile(good.c_str(), Square(), true, why)) << why;
  std::ifstream in(good, std::ios::binary);
  std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(good.c_str());

  struct Case
  {
    char const *name;
    std::string bytes;
  };
  Case const cases[] = {
      {"not a DirectX file", "hello world, no header"},
      {"compressed form", "xof 0303bzip0032"},
      {"binary cut short", bytes.substr(0, bytes.size() / 2)},
      {"face beyond the vertices",
       "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }"},
      {"more faces than data", "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 9; 3;0,1,2;; }"},
      {"unclosed object", "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;"},
      {"no mesh", "xof 0303txt 0032 Frame { }"},
      {"beyond a float", "xof 0303txt 0032 Mesh { 3; 0;0;0;, 1e39;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
      {"not a number", "xof 0303txt 0032 Mesh { 3; 0;0;0;, nan;0;0;, 0;1;0;; 1; 3;0,1,2;; }"},
      {"nested too deeply", "xof 0303txt 0032 " + std::string(200, '{')},
  };
  for (Case const &c : cases)
  {
    std::string const file = TempName("bad.x");
    Write(file, c.bytes);
    why.clear();
    EXPECT_FALSE(ReadXFile(file.c_str(), read, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    std::remove(file.c_str());
  }
}

TEST(XFile, AFailedWriteLeavesTheOldFile)
{
  std::string why;
  XMeshData bad = Square();
  bad.Colours.pop_back();
  std::string const file = TempName("keep.x");
  ASSERT_TRUE(WriteXFile(file.c_str(), Square(), false, why));
  EXPECT_FALSE(WriteXFile(file.c_str(), bad, false, why));
  EXPECT_FALSE(WriteXFile((TempName("no-such-dir") + "/x.x").c_str(), Square(), false, why));
  XMeshData read;
  EXPECT_TRUE(ReadXFile(file.c_str(), read, why));
  EXPECT_EQ(read.Triangles.size(), 6u);
  std::remove(file.c_str());
}
} // namespace
} // namespace d3d
} // namespace platform
} // namespace kvx
