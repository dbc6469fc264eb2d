#include "kvxvrtfile.h"

#include "kvxMainWindowState.h"
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace
{
using namespace kvx::frontend;

// A stacking data file of one 3 x 2 projector and a master at 127.0.0.1.
std::string const SmallFile =
    "[Tandemtrim Data File]\r\n[MasterProjector]\r\n2\r\n[Connection]\r\n"
    "IP1=192.168.0.20\r\nPJName1=Left\r\nIP2=127.0.0.1\r\nPJName2=\r\n"
    "[Projector1]\r\n1\r\n3\r\n2\r\n1280\r\n800\r\n1280\r\n800\r\n1\r\n1\r\n1\r\n1\r\n"
    "0\t0\r\n640.25\t0.5\r\n1280\t-0.125\r\n0 \t 800\r\n640\t800\r\n1280\t800\r\n"
    "[Projector2]\r\n1\r\n3\r\n2\r\n1280\r\n800\r\n1280\r\n800\r\n1\r\n1\r\n1\r\n1\r\n"
    "1\t2\r\n3\t4\r\n5\t6\r\n7\t8\r\n9\t10\r\n11\t12\r\n";

class StackFileTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    StackData() = StackDataRecord();
  }
  std::string Put(std::string const &content)
  {
    m_Scratch.Write("s.vrxs", content);
    return m_Scratch.File("s.vrxs");
  }
  static std::string Grid(int columns, int rows, int points, std::string const &between = "")
  {
    std::string text = "[Tandemtrim Data File]\n[MasterProjector]\n0\n[Projector1]\n0\n" +
                       std::to_string(columns) + "\n" + std::to_string(rows) +
                       "\n1024\n768\n1024\n768\n1\n1\n1\n1\n";
    for (int i = 0; i < points; ++i)
    {
      text += std::to_string(i) + "\t" + std::to_string(i) + "\n" + between;
    }
    return text;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(StackFileTest, EngineResultFileReads)
{
  std::string const path = std::string(KVX_TEST_DATA_DIR) + "/EngineTwoProjectors.vrx";
  ASSERT_EQ(ReadStackFile(path), 0);
  EXPECT_EQ(ReadStackConnections(path), 0);
  EXPECT_EQ(GetStackProjectorCount(), 2);
  EXPECT_EQ(GetStackMaster(), 0);
  EXPECT_EQ(GetResultDirection(), 1);
  StackProjector const &first = StackData().Projectors[0];
  EXPECT_EQ(first.Columns, 33);
  EXPECT_EQ(first.Rows, 25);
  EXPECT_EQ(first.InputWidth, 1024);
  EXPECT_EQ(first.PointXText[0], "-0.30000001");
  EXPECT_DOUBLE_EQ(first.PointX[0], -0.30000001);
  EXPECT_DOUBLE_EQ(first.PointY[1], 76.400002);
  EXPECT_EQ(GetStackAddress(1), "");
  EXPECT_EQ(CheckStackMaster(), 0);
}

TEST_F(StackFileTest, WriteReproducesTheTextsRead)
{
  ASSERT_EQ(ReadStackFile(Put(SmallFile)), 0);
  ReadStackConnections(m_Scratch.File("s.vrxs"));
  EXPECT_EQ(StackData().Projectors[0].PointXText[3], "0");
  EXPECT_EQ(StackData().Projectors[0].PointYText[3], "800");
  EXPECT_TRUE(StackMatchesRow("192.168.0.20", "Left", 1));
  EXPECT_FALSE(StackMatchesRow("192.168.0.20", "left", 1));
  EXPECT_TRUE(StackMatchesRow("10.0.0.9", "other", 2));
  // The workflow's assignment: row 1 is projector 1, the computer's display
  // stands for projector 2.
  Settings().Rows[0].TakesPart = true;
  Settings().Rows[0].IPAddress = "192.168.0.20";
  Settings().Rows[0].ProjectorName = "Left";
  Settings().MasterPosition = 2;
  std::string const out = m_Scratch.File("out.vrxs");
  ASSERT_EQ(WriteStackFile(out), 0);
  std::string expected = SmallFile;
  expected.replace(expected.find("0 \t 800"), 7, "0\t800");
  EXPECT_EQ(m_Scratch.Read("out.vrxs"), expected);

  std::vector<float> xs, ys;
  EXPECT_EQ(LoadStackProjector(2, xs, ys), -3);
  EXPECT_EQ(LoadStackProjector(3, xs, ys), -6);
  ASSERT_EQ(LoadStackProjector(1, xs, ys), 0);
  EXPECT_EQ(xs.size(), 7u);
  EXPECT_EQ(xs[1], 640.25f);
  EXPECT_EQ(ys[2], -0.125f);
  EXPECT_EQ(MainWindow().GRIDX, 3);
  EXPECT_EQ(MainWindow().GRIDY, 2);
  EXPECT_EQ(MainWindow().GridWidth, 1280);
}

TEST_F(StackFileTest, MalformedFilesAreRefused)
{
  struct Case
  {
    std::string Name;
    std::string Content;
    int32_t Expected;
  } const cases[] = {
      {"complete 17 x 13", Grid(17, 13, 221), 0},
      {"one point short", Grid(17, 13, 220), -1},
      {"comments between points", Grid(3, 2, 6, ";note\n\n"), 0},
      {"no header", "[Tandemtrim]\n[MasterProjector]\n0\n", -1},
      {"master not a number", "[Tandemtrim Data File]\n[MasterProjector]\nx\n", -1},
      {"projector 3 after 1", Grid(1, 1, 1) + "[Projector3]\n", -1},
      {"point without tab", Grid(2, 1, 1) + "5 6\n", -1},
      {"direction not a number", Grid(2, 2, 0).replace(56, 1, "z"), -1},
      {"negative columns", Grid(-3, 2, 0), -1},
      {"zero rows", Grid(3, 0, 0), -1},
      {"beyond the 16-bit sizes", Grid(32767, 32767, 0), -1},
      {"just beyond 4091", Grid(4092, 1, 0), -1},
      {"4091 points", Grid(4091, 1, 4091), 0},
      {"too many points", Grid(1, 1, 3), -1},
  };
  for (Case const &c : cases)
  {
    StackData().ProjectorCount = 3;
    int32_t const result = ReadStackFile(Put(c.Content));
    EXPECT_EQ(result, c.Expected) << c.Name;
    if (result == -1 && c.Name != "one point short" && c.Name != "too many points")
    {
      EXPECT_EQ(StackData().ProjectorCount, 3) << c.Name;
    }
  }
  EXPECT_EQ(ReadStackFile(m_Scratch.File("missing.vrxs")), -2);
}

TEST_F(StackFileTest, MasterChecks)
{
  StackDataRecord &data = StackData();
  data.MasterProjector = 2;
  data.ConnectionAddress = {"10.0.0.2", "127.0.0.1", "10.0.0.4", ""};
  EXPECT_EQ(CheckStackMaster(), -102);
  data.MasterProjector = 4;
  data.ConnectionAddress[3] = "127.0.0.1";
  EXPECT_EQ(CheckStackMaster(), 0);
  data.MasterProjector = 3;
  data.ConnectionAddress[2] = "";
  EXPECT_EQ(CheckStackMaster(), -101);
  data.MasterProjector = 5;
  EXPECT_EQ(CheckStackMaster(), -103);
  data.MasterProjector = 1;
  data.ConnectionAddress[0] = "127.0.0.1";
  EXPECT_TRUE(StackMatchesRow("anything", "any", 1));
}

TEST_F(StackFileTest, FailedWriteShowsTheFileError)
{
  StackData().ProjectorCount = 0;
  EXPECT_EQ(WriteStackFile(m_Scratch.File("no/such/folder.vrxs")), -1);
  ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "Failed writing file.");
}
} // namespace
