#include "kvxTextureMesh.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"
#include "kvxVector2.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
typedef kvx::SmartPointer<kvx::TextureMesh> TextureMeshPointer;

// Five points: two ordinary ones, one at the unused-x mark, one at the
// unused-y mark, one far right; four triangles.
TextureMeshPointer MakeMesh()
{
  TextureMeshPointer m = TextureMeshPointer::Take(kvx::TextureMesh::New());
  m->SetNumPoints(5);
  m->SetNumTriangles(4);
  EXPECT_EQ(m->Allocate(), 0);
  m->AddPoint(0, 1.0f, 50.0f, 0.5f, 0.25f, 1.0f);
  m->AddPoint(1, 2.5f, 46.996f, 1.0f, 0.0f, 0.5f);
  m->AddPoint(2, -5.5f, 0.0f, 0.0f, 1.0f, 0.0f);
  m->AddPoint(3, 3.0f, -55.5f, 0.1f, 0.2f, 0.25f);
  m->AddPoint(4, 10.0f, 60.0f, 0.3f, 0.4f, 0.75f);
  m->AddTriangle(0, 0, 1, 2);
  m->AddTriangle(1, 0, 1, 4);
  m->AddTriangle(2, 3, 4, 0);
  m->AddTriangle(3, 4, 1, 0);
  return m;
}

std::string Golden(char const *name)
{
  return kvx::testing::ReadFile(std::string(KVX_TEST_DATA_DIR) + "/" + name);
}

// A test view of the protected strip tests.
class StripView : public kvx::TextureMesh
{
public:
  static StripView *New() { return new StripView; }
  using kvx::TextureMesh::TestPointValid;
};
} // namespace

TEST(TextureMesh, EmptyMeshWritesFourLines)
{
  TextureMeshPointer m = TextureMeshPointer::Take(kvx::TextureMesh::New());
  ASSERT_EQ(m->Allocate(), 0);
  std::ostringstream os;
  m->Serialize(os);
  EXPECT_EQ(os.str(), "VERTICES 0\nFACES 0\nMAPPING NORMALIZED\nSAMPLING LINEAR\n");
}

TEST(TextureMesh, WholeMeshMatchesGoldenText)
{
  TextureMeshPointer m = MakeMesh();
  m->SetMapping(kvx::TextureMesh::PIXELS);
  m->SetTextureType(kvx::TextureMesh::ANISOTROPIC);
  m->SetAnisotropy(4.0f);
  std::ostringstream os;
  m->Serialize(os);
  EXPECT_EQ(os.str(), Golden("texture_mesh.txt"));
}

TEST(TextureMesh, PointLineShiftsOnlyY)
{
  TextureMeshPointer m = TextureMeshPointer::Take(kvx::TextureMesh::New());
  m->SetNumPoints(1);
  m->Allocate();
  m->AddPoint(0, 1.0f, 50.0f, 0.5f, 0.25f, 1.0f);
  std::ostringstream os;
  m->Serialize(os);
  EXPECT_NE(os.str().find("\n1 3.004 1 0.5 0.25 \n"), std::string::npos) << os.str();
  EXPECT_EQ(m->GetPointXY(0), kvx::Vector2(1.0f, 50.0f)) << "the mesh itself is unchanged";
}

TEST(TextureMesh, StripRenumbersKeptPointsAndTriangles)
{
  TextureMeshPointer m = MakeMesh();
  m->SetMapping(kvx::TextureMesh::PIXELS);
  m->SetTextureType(kvx::TextureMesh::ANISOTROPIC);
  std::ostringstream os;
  m->Serialize(os, 1.0f, 2.0f);
  EXPECT_EQ(os.str(), Golden("texture_mesh_strip.txt"));
}

TEST(TextureMesh, MarkedPointsAreValidOnlyInsideTheStrip)
{
  auto v = kvx::SmartPointer<StripView>::Take(StripView::New());
  struct Case
  {
    kvx::Vector2 p;
    float offset;
    float width;
    bool valid;
  };
  Case const cases[] = {
      {{-5.5f, 0.0f}, 0.0f, 10.0f, false},
      {{-5.5f, 0.0f}, -6.0f, 1.0f, true},
      {{3.0f, -55.5f}, 0.0f, 3.0f, false}, // the strip ends before x = 3
      {{3.0f, -55.5f}, 0.0f, 3.5f, true},
      {{100.0f, 7.0f}, 0.0f, 1.0f, true}, // ordinary points are always kept
      {{-5.5f, -55.5f}, 0.0f, 1.0f, false},
  };
  for (Case const &c : cases)
  {
    kvx::Vector2 p = c.p;
    EXPECT_EQ(v->TestPointValid(p, c.offset, c.width), c.valid) << c.p << " " << c.offset;
  }
}

TEST(TextureMesh, SettersGettersAndPrint)
{
  TextureMeshPointer m = MakeMesh();
  int a = 0;
  int b = 0;
  int c = 0;
  m->GetTriangle(3, a, b, c);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(c, 0);
  m->SetAlpha(2) = 0.125f;
  EXPECT_EQ(m->GetAlphas()[2], 0.125f);
  m->SetPointUV(2).Sety() = 0.5f;
  EXPECT_EQ(m->GetPointUV(2), kvx::Vector2(0.0f, 0.5f));
  EXPECT_EQ(m->GetTextureType(), kvx::TextureMesh::LINEAR);
  EXPECT_EQ(m->GetMapping(), kvx::TextureMesh::NORMALIZED);
  EXPECT_EQ(m->GetAnisotropy(), 0.0f);

  std::ostringstream os;
  m->PrintSelf(os, kvx::Indent());
  EXPECT_EQ(os.str(), "Reference Count: 1\n NumTriangles: 4\n NumPoints: 5\n"
                      "XY Points:  Not Null\nUV Points:  Not Null\nAlphas:  Not Null\n"
                      "Triangles:  Not Null\n");
  EXPECT_STREQ(m->GetClassName(), "TextureMesh");
}
