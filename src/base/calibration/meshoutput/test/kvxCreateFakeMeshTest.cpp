#include "kvxCreateFakeMesh.h"

#include "kvxImageTestSupport.h"
#include "kvxTestSupport.h"
#include "kvxTriangleMesh.h"
#include "kvxWarpDataTestInputs.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using kvx::CreateFakeMesh;

namespace
{
kvx::SmartPointer<CreateFakeMesh> Fake(int projectors)
{
  auto fake = kvx::MakeNew<CreateFakeMesh>();
  fake->SetNumInputTriangleMesh(projectors);
  fake->Allocate();
  return fake;
}

std::vector<int> Drawn(CreateFakeMesh &fake, int i)
{
  std::vector<int> drawn;
  auto const *negator = fake.GetTriangleNegator(i);
  for (unsigned t = 0; negator && t < negator->GetNumElements(); ++t)
  {
    if ((*negator)[t] == 0)
    {
      drawn.push_back(static_cast<int>(t));
    }
  }
  return drawn;
}

std::vector<int> Negator(CreateFakeMesh &fake, int i)
{
  std::vector<int> values;
  auto const *negator = fake.GetTriangleNegator(i);
  for (unsigned t = 0; negator && t < negator->GetNumElements(); ++t)
  {
    values.push_back((*negator)[t]);
  }
  return values;
}

void Write(std::string const &path, std::string const &text)
{
  std::ofstream(path) << text;
}

TEST(CreateFakeMesh, WithoutFilesTheBuiltInStripIsSharedOut)
{
  kvx::testing::ScratchInstallation install;
  auto fake = Fake(3);
  ASSERT_EQ(fake->Update(), 0);
  auto const *mesh = fake->GetTextureMapTriMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumPoints(), 8);
  EXPECT_EQ(mesh->GetNumTriangles(), 6);
  EXPECT_FLOAT_EQ(mesh->GetPoint(5).Getx(), 0.33f);
  EXPECT_FLOAT_EQ(mesh->GetPoint(5).Gety(), 1.0f);
  int corners[3];
  mesh->GetTriangleVerticiesInArray(5, corners);
  EXPECT_EQ(std::vector<int>(corners, corners + 3), (std::vector<int>{6, 3, 7}));
  EXPECT_EQ(Drawn(*fake, 0), (std::vector<int>{4, 5}));
  EXPECT_EQ(Drawn(*fake, 1), (std::vector<int>{2, 3}));
  EXPECT_EQ(Drawn(*fake, 2), (std::vector<int>{0, 1}));
}

TEST(CreateFakeMesh, ReadsTheMeshAndNegatorsFromTheNamedFiles)
{
  kvx::testing::ScratchDir dir;
  std::string const meshFile = dir.File("fake.mesh");
  std::string const negatorFile = dir.File("fake.neg");
  kvx::testing::ScratchInstallation install("FakeMeshDataFile = " + meshFile +
                                            "\nFakeMeshNegatorFile = " + negatorFile + "\n");
  Write(meshFile, "3 1\n0 0\n1 0\n0.5 1\n0 1 2\n");
  // A count 3 with one value: the missing ones are drawn.
  Write(negatorFile, "2 0 1\n3 0\n");
  auto fake = Fake(2);
  ASSERT_EQ(fake->Update(), 0);
  auto const *mesh = fake->GetTextureMapTriMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(mesh->GetNumPoints(), 3);
  EXPECT_EQ(mesh->GetNumTriangles(), 1);
  EXPECT_FLOAT_EQ(mesh->GetPoint(2).Getx(), 0.5f);
  EXPECT_EQ(Negator(*fake, 0), (std::vector<int>{0, 1}));
  EXPECT_EQ(Negator(*fake, 1), (std::vector<int>{0, 0, 0}));
}

TEST(CreateFakeMesh, BadFilesLeaveTheMeshAsItWas)
{
  kvx::testing::ScratchDir dir;
  std::string const meshFile = dir.File("bad.mesh");
  kvx::testing::ScratchInstallation install("FakeMeshDataFile = " + meshFile +
                                            "\nFakeMeshNegatorFile = " +
                                            dir.File("missing.neg") + "\n");
  auto fake = Fake(1);
  auto original = kvx::testing::UnitSquareMesh(2);
  fake->SetTextureMapTriMesh(original);
  // Short, out of range, and absurd counts.
  for (char const *text : {"3 1\n0 0\n1 0\n", "3 1\n0 0\n1 0\n0 1\n0 1 7\n", "-4 2\n",
                           "2000000000 2000000000\n"})
  {
    Write(meshFile, text);
    EXPECT_EQ(fake->Update(), 0) << text;
    EXPECT_EQ(fake->GetTextureMapTriMesh(), original.Get()) << text;
  }
  EXPECT_EQ(fake->GetTriangleNegator(0), nullptr);
}
} // namespace
