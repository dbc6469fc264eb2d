#include "kvxControlPoints.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string Data(char const *name)
{
  return std::string(KVX_TEST_DATA_DIR) + "/" + name;
}

kvx::SmartPointer<kvx::ControlPoints> Grid(int numx, int numy)
{
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  cp->SetNumx(numx);
  cp->SetNumy(numy);
  cp->Allocate();
  return cp;
}
} // namespace

TEST(ControlPoints, NewObjectIsEmptyAndNotInitialized)
{
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  ASSERT_NE(cp->GetPoints(), nullptr);
  EXPECT_EQ(cp->GetNumx(), 0);
  EXPECT_EQ(cp->GetNumy(), 0);
  EXPECT_EQ(cp->GetNumPoints(), 0);
  EXPECT_EQ(cp->IsInitialized(), 0);
}

TEST(ControlPoints, PointsAreInGridOrderAndStartUndefined)
{
  auto cp = Grid(3, 2);
  EXPECT_EQ(cp->GetNumPoints(), 6);
  EXPECT_EQ(cp->IsInitialized(), 0);
  for (int k = 0; k < 6; ++k)
  {
    EXPECT_EQ(cp->GetPoint(k).IsInitialized(), 0);
  }
  for (int j = 0; j < 2; ++j)
  {
    for (int i = 0; i < 3; ++i)
    {
      cp->SetPoint(i, j) = kvx::Vector2(float(i), float(j));
    }
  }
  EXPECT_TRUE(cp->GetPoint(4) == kvx::Vector2(1, 1));
  EXPECT_TRUE(cp->GetPoint(2) == kvx::Vector2(2, 0));
  EXPECT_EQ(cp->IsInitialized(), 1);
  cp->Reset();
  EXPECT_EQ(cp->IsInitialized(), 0);
  EXPECT_EQ(cp->GetPoint(5).IsInitialized(), 0);
}

TEST(ControlPoints, ABadIndexNeverWritesOutsideThePoints)
{
  kvx::testing::LogCapture log;
  auto cp = Grid(2, 2);
  cp->SetPoint(4) = kvx::Vector2(1, 1);
  cp->SetPoint(-1) = kvx::Vector2(1, 1);
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
  EXPECT_EQ(cp->GetPoint(4).IsInitialized(), 0);
}

TEST(ControlPoints, WriteThenReadGivesTheSamePoints)
{
  kvx::testing::ScratchDir dir;
  auto cp = Grid(2, 2);
  cp->SetPoint(0) = kvx::Vector2(0, 0);
  cp->SetPoint(1) = kvx::Vector2(10.5f, 0);
  cp->SetPoint(2) = kvx::Vector2(0, 20);
  cp->SetPoint(3) = kvx::Vector2(10.5f, 20.25f);
  std::string const name = dir.File("points.txt");
  ASSERT_EQ(cp->WriteToFile(name.c_str()), kvx::KVX_SUCCESS);
  EXPECT_EQ(kvx::testing::ReadFile(name), kvx::testing::ReadFile(Data("ControlPoints2x2.txt")));

  auto back = kvx::MakeNew<kvx::ControlPoints>();
  ASSERT_EQ(back->ReadFromFile(name.c_str()), kvx::KVX_SUCCESS);
  EXPECT_EQ(back->GetNumx(), 2);
  EXPECT_EQ(back->GetNumy(), 2);
  for (int k = 0; k < 4; ++k)
  {
    EXPECT_TRUE(back->GetPoint(k) == cp->GetPoint(k)) << k;
  }
  EXPECT_EQ(back->IsInitialized(), 1);
}

TEST(ControlPoints, WriteToAFolderThatIsMissingFails)
{
  kvx::testing::LogCapture log;
  kvx::testing::ScratchDir dir;
  auto cp = Grid(1, 1);
  std::string const name = dir.File("missing/points.txt");
  EXPECT_EQ(cp->WriteToFile(name.c_str()), kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING);
  EXPECT_EQ(log.CountContaining("ERROR:"), 1);
}

TEST(ControlPoints, ReadingBadFiles)
{
  kvx::testing::LogCapture log;
  int const customBit = kvx::KVX_USE_CUSTOM_ERROR_MESSAGE;
  struct Case
  {
    char const *File;
    int Expected;
    char const *Message;
  };
  Case const cases[] = {
      {"ControlPointsZeroCount.txt", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE | customBit,
       "Negative numbers unexpected"},
      // The counts come from outside: they are bounded before anything is allocated.
      {"ControlPointsHuge.txt", kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE | customBit,
       "Too many control points"},
      {"NoSuchFile.txt", kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING, nullptr},
  };
  for (Case const &c : cases)
  {
    auto cp = Grid(1, 1);
    cp->SetPoint(0) = kvx::Vector2(7, 7);
    int const result = cp->ReadFromFile(Data(c.File).c_str());
    EXPECT_EQ(result, c.Expected) << c.File;
    if (c.Message)
    {
      EXPECT_STREQ(kvx::ErrorHelper::GetErrorMessage(result), c.Message);
    }
    // Nothing was replaced.
    EXPECT_EQ(cp->GetNumPoints(), 1) << c.File;
    EXPECT_TRUE(cp->GetPoint(0) == kvx::Vector2(7, 7)) << c.File;
  }
}

TEST(ControlPoints, AShortFileKeepsThePointsReadSoFar)
{
  kvx::testing::LogCapture log;
  auto cp = kvx::MakeNew<kvx::ControlPoints>();
  EXPECT_EQ(cp->ReadFromFile(Data("ControlPointsShort.txt").c_str()),
            kvx::KVX_UNABLE_TO_READ_NUM_FROM_FILE);
  ASSERT_EQ(cp->GetNumPoints(), 4);
  EXPECT_TRUE(cp->GetPoint(1) == kvx::Vector2(10.5f, 0));
  EXPECT_TRUE(cp->GetPoint(2) == kvx::Vector2(0, 20));
  EXPECT_EQ(cp->GetPoint(3).IsInitialized(), 0);
}

TEST(ControlPoints, ReadWithParametersKnownNeedsTheSameSize)
{
  kvx::testing::LogCapture log;
  auto twoByTwo = Grid(2, 2);
  twoByTwo->SetPoint(0) = kvx::Vector2(9, 9);
  EXPECT_EQ(twoByTwo->ReadFromFileWithParametersKnown(Data("ControlPoints3x2.txt").c_str()),
            kvx::KVX_FAILURE);
  EXPECT_EQ(twoByTwo->GetNumx(), 2);
  EXPECT_TRUE(twoByTwo->GetPoint(0) == kvx::Vector2(9, 9));

  EXPECT_EQ(twoByTwo->ReadFromFileWithParametersKnown(Data("ControlPoints2x2.txt").c_str()),
            kvx::KVX_SUCCESS);
  EXPECT_TRUE(twoByTwo->GetPoint(3) == kvx::Vector2(10.5f, 20.25f));

  EXPECT_EQ(twoByTwo->ReadFromFileWithParametersKnown("no such file"),
            kvx::KVX_UNABLE_TO_OPEN_FILE_FOR_READING);

  auto never = kvx::MakeNew<kvx::ControlPoints>();
  EXPECT_EQ(never->ReadFromFileWithParametersKnown(Data("ControlPoints2x2.txt").c_str()),
            kvx::KVX_SUCCESS);
  EXPECT_EQ(never->GetNumPoints(), 0) << "an object never allocated reads nothing";
}

TEST(ControlPoints, PrintSelfShowsThePointArray)
{
  auto cp = Grid(1, 1);
  std::ostringstream os;
  cp->PrintSelf(os, kvx::Indent());
  EXPECT_NE(os.str().find("Control Points: Not Null\n"), std::string::npos);
  EXPECT_NE(os.str().find("DataType: Vector2"), std::string::npos);
}

TEST(ControlPoints, WritersOfOneFileNeverCollide)
{
  kvx::testing::ScratchDir dir;
  std::string const target = dir.File("control.txt");
  // A file left at the old fixed temporary name does not stop a writer.
  kvx::testing::WriteFile(target + ".tmp", "stale");
  std::vector<std::thread> writers;
  std::vector<int> results(8, -1);
  for (int w = 0; w < 8; ++w)
  {
    writers.emplace_back(
        [&, w]
        {
          auto points = kvx::MakeNew<kvx::ControlPoints>();
          points->SetNumx(w + 1);
          points->SetNumy(1);
          points->Allocate();
          for (int k = 0; k < w + 1; ++k)
          {
            points->SetPoint(k) = kvx::Vector2(static_cast<float>(w), static_cast<float>(k));
          }
          for (int round = 0; round < 20 && results[w] <= 0; ++round)
          {
            results[w] = points->WriteToFile(target.c_str());
          }
        });
  }
  for (std::thread &t : writers)
  {
    t.join();
  }
  for (int r : results)
  {
    EXPECT_EQ(r, 0);
  }
  // Whichever writer came last, the file is one writer's whole file.
  auto read = kvx::MakeNew<kvx::ControlPoints>();
  ASSERT_EQ(read->ReadFromFile(target.c_str()), 0);
  int const w = read->GetNumx() - 1;
  for (int k = 0; k <= w; ++k)
  {
    EXPECT_EQ(read->GetPoint(k), kvx::Vector2(static_cast<float>(w), static_cast<float>(k)));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            2)
      << "only the file and the stale one are left";
}
