#include "kvxCorrectionData.h"

#include "kvxMainWindowState.h"
#include "kvxProjectorTestSupport.h"
#include "kvxScriptedFormServices.h"
#include "kvxvrtfile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace kvx::frontend;
using kvx::projsim::CorrectionBlock;
using kvx::projsim::SimulatedProjector;

uint32_t Be32(std::vector<uint8_t> const &b, size_t at)
{
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A stacking data file of one projector section with the given grid; every
// point at its regular position, point 1 moved 3 pixels right.
std::string StackFile(int columns, int rows, int direction, int width = 1280, int height = 800)
{
  std::string text = "[Tandemtrim Data File]\r\n[MasterProjector]\r\n0\r\n[Projector1]\r\n" +
                     std::to_string(direction) + "\r\n" + std::to_string(columns) + "\r\n" +
                     std::to_string(rows) + "\r\n" + std::to_string(width) + "\r\n" +
                     std::to_string(height) + "\r\n" + std::to_string(width) + "\r\n" +
                     std::to_string(height) + "\r\n1\r\n1\r\n1\r\n1\r\n";
  for (int j = 0; j < rows; ++j)
  {
    for (int i = 0; i < columns; ++i)
    {
      double x = columns > 1 ? double(width) * i / (columns - 1) : 0;
      double const y = rows > 1 ? double(height) * j / (rows - 1) : 0;
      if (i == 1 && j == 0)
      {
        x += 3;
      }
      text += std::to_string(x) + "\t" + std::to_string(y) + "\r\n";
    }
  }
  return text;
}

class CorrectionDataTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    test::Application();
    Settings() = SettingsRecord();
    MainWindow() = MainWindowState();
    StackData() = StackDataRecord();
  }
  // Sets the editing grid with regular points.
  static void RegularGrid(int16_t columns, int16_t rows, double width, double height)
  {
    MainWindow().GRIDX = columns;
    MainWindow().GRIDY = rows;
    MainWindow().GridWidth = width;
    MainWindow().GridHeight = height;
    BuildGridBase();
    FillRegularGrid();
  }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : m_Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(CorrectionDataTest, BlockOfASeventeenByThirteenGrid)
{
  RegularGrid(17, 13, 1280, 800);
  MainWindow().SendPointX[1] += 3; // column 1, row 0
  std::vector<uint8_t> const block = BuildCorrectionBlock(true);
  ASSERT_EQ(block.size(), 1985u);
  EXPECT_EQ(block[60], 8);
  EXPECT_EQ(Be32(block, 92), 1800u);
  EXPECT_EQ(Be32(block, 96), 1u);
  EXPECT_EQ(Be32(block, 100), 1800u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 104, block.begin() + 112),
            (std::vector<uint8_t>{0x05, 0x00, 0x03, 0x20, 0x05, 0x00, 0x03, 0x20}));
  EXPECT_EQ(block[125], 1);
  EXPECT_EQ(std::string(block.begin() + 185, block.begin() + 189), "TGD0");
  EXPECT_EQ(Be32(block, 189), 1u);
  EXPECT_EQ(std::vector<uint8_t>(block.begin() + 193, block.begin() + 217),
            (std::vector<uint8_t>{0x00, 0x0D, 0x00, 0x11, 0x05, 0x00, 0x03, 0x20,
                                  0x05, 0x00, 0x03, 0x20, 0x00, 0x01, 0x00, 0x01,
                                  0x00, 0x01, 0x00, 0x01, 0x00, 0x08, 0x01, 0xC2}));
  // Column after column: top-left x, then the x of the point below it.
  CorrectionBlock const decoded = CorrectionBlock::Decode(block);
  EXPECT_TRUE(decoded.Valid) << decoded.Problem;
  EXPECT_EQ(decoded.Point(0, 0).X, 0.0f);
  EXPECT_EQ(decoded.Point(0, 1).X, 0.0f);
  // Column 1 starts after the 13 points of column 0: 3 pixels right of its
  // grid position becomes 3 pixels left of it.
  EXPECT_EQ(decoded.Point(1, 0).X, 80.0f - 3.0f);
  EXPECT_EQ(decoded.Point(1, 1).X, 80.0f);
  // The y values follow all x values: column 0, row 1.
  EXPECT_FLOAT_EQ(decoded.Point(0, 1).Y, float(800.0 / 12));
  for (size_t at = 0; at < 60; ++at)
  {
    ASSERT_EQ(block[at], 0) << at;
  }
}

TEST_F(CorrectionDataTest, ReverseWarpGoesOutAsRead)
{
  RegularGrid(3, 2, 100, 50);
  MainWindow().SendPointX[0] = 12.5f;
  std::vector<uint8_t> const block = BuildCorrectionBlock(false);
  ASSERT_EQ(block.size(), 217u + 48u);
  EXPECT_EQ(CorrectionBlock::Decode(block).Point(0, 0).X, 12.5f);
  EXPECT_TRUE(GridFitsTransfer(22, 22));
  EXPECT_FALSE(GridFitsTransfer(22, 23));
  EXPECT_FALSE(GridFitsTransfer(1, 5));
  EXPECT_FALSE(GridFitsTransfer(33, 25));
  RegularGrid(33, 25, 1024, 768);
  EXPECT_TRUE(BuildCorrectionBlock(false).empty());
}

class CorrectionSendTest : public CorrectionDataTest
{
protected:
  void SetUp() override
  {
    CorrectionDataTest::SetUp();
    m_Server = test::StartProjectors(1, 43);
    test::PointAt(*m_Server, 0);
    Settings().Rows[0].TakesPart = true;
    Settings().Rows[0].OrderNumber = 0;
    Settings().Rows[0].SaveDestination = 2;
  }
  SimulatedProjector Projector()
  {
    SimulatedProjector copy;
    m_Server->With(0, [&copy](SimulatedProjector &p) { copy = p; });
    return copy;
  }
  std::string Put(std::string const &content, std::string const &name = "r.vrx")
  {
    m_Scratch.Write(name, content);
    return m_Scratch.File(name);
  }

  test::ProgramFolderInUse m_Folder{m_Scratch, KVX_HELMLINK_LIBRARY};
  std::unique_ptr<kvx::projsim::SimulatorServer> m_Server;
};

TEST_F(CorrectionSendTest, ProjectorReceivesItsSection)
{
  bool generated = true;
  std::string const path = Put(StackFile(17, 13, 0));
  ASSERT_EQ(LoadFileQWT(1, "VRX", path, generated), 0);
  SimulatedProjector const p = Projector();
  ASSERT_TRUE(p.LastBlock.Received);
  EXPECT_TRUE(p.LastBlock.Valid) << p.LastBlock.Problem;
  EXPECT_EQ(p.LastBlock.Memory, 2);
  EXPECT_EQ(p.LastBlock.Columns, 17);
  EXPECT_EQ(p.LastBlock.Rows, 13);
  ASSERT_EQ(p.LastBlock.Block.size(), 1985u);
  // Mirrored about the regular grid: 3 pixels right is sent 3 pixels left.
  EXPECT_FLOAT_EQ(p.LastBlock.Point(1, 0).X, 80.0f - 3.0f);
  EXPECT_FALSE(Settings().IsConnected);
  EXPECT_EQ(MainWindow().GRIDX, 1024);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(CorrectionSendTest, GridsBeyondTheTransferAreRefusedBeforeAnySend)
{
  bool generated = true;
  for (auto const &[columns, rows] : {std::pair{33, 25}, std::pair{1, 5}})
  {
    m_Services.Boxes.Shown.clear();
    std::string const path = Put(StackFile(columns, rows, 1));
    EXPECT_EQ(LoadFileQWT(1, "VRX", path, generated), GridNotSendable) << columns;
    ASSERT_EQ(Texts().size(), 1u);
    std::string const size = std::to_string(columns) + " x " + std::to_string(rows);
    EXPECT_NE(Texts()[0].find(size), std::string::npos) << Texts()[0];
    EXPECT_NE(Texts()[0].find("484"), std::string::npos);
  }
  EXPECT_FALSE(Projector().LastBlock.Received);
  EXPECT_FALSE(Settings().IsConnected);
}

TEST_F(CorrectionSendTest, ReinitialiseQuestionLeadsToASecondSend)
{
  m_Server->With(0, [](SimulatedProjector &p) { p.ScriptError(0x03, 0xC3, 2, 3); });
  m_Services.Boxes.Answers = {1};
  Settings().ImageBoundaryType = 1;
  bool generated = true;
  std::string const path = Put(StackFile(5, 4, 1));
  int const before = m_Server->Count(0, "frame");
  ASSERT_EQ(LoadFileQWT(1, "VRX", path, generated), 0);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "Changes the settings of projectors other than the master projector.\r\n"
                        "3D WARPLEX reset");
  EXPECT_EQ(m_Services.Boxes.Shown[0].Style, 33);
  EXPECT_TRUE(Settings().ProjectorsChanged);
  EXPECT_TRUE(Projector().LastBlock.Valid);
  EXPECT_EQ(Projector().CorrectionMode, 2);
  EXPECT_GT(m_Server->Count(0, "frame"), before);

  // Once agreed, a second -123 is answered at once; Cancel before that
  // gives -4 and closes the connection.
  m_Server->With(0, [](SimulatedProjector &p) { p.ScriptError(0x03, 0xC3, 2, 3); });
  EXPECT_EQ(LoadFileQWT(1, "VRX", path, generated), 0);
  EXPECT_EQ(Texts().size(), 1u);
  Settings().ProjectorsChanged = false;
  m_Server->With(0, [](SimulatedProjector &p) { p.ScriptError(0x03, 0xC3, 2, 3); });
  m_Services.Boxes.Answers = {2};
  EXPECT_EQ(LoadFileQWT(1, "VRX", path, generated), -4);
  EXPECT_FALSE(Settings().IsConnected);
}

TEST_F(CorrectionSendTest, UnreachableOrStandbyProjectorIsNotDone)
{
  bool generated = false;
  std::string const path = Put(StackFile(5, 4, 1));
  m_Server->With(0, [](SimulatedProjector &p) { p.On = false; });
  EXPECT_EQ(LoadFileQWT(1, "VRX", path, generated), -4);
  EXPECT_FALSE(Settings().IsConnected);
  m_Server->SetRefusing(0, true);
  EXPECT_EQ(LoadFileQWT(1, "VRX", path, generated), -4);
  EXPECT_FALSE(Projector().LastBlock.Received);
}

TEST_F(CorrectionSendTest, FileChecksAndCodes)
{
  bool generated = true;
  EXPECT_EQ(LoadFileQWT(1, "vrxs", Put(StackFile(3, 3, 1)), generated), -5);
  EXPECT_EQ(LoadFileQWT(1, "VRX", m_Scratch.File("none.vrx"), generated), -2);
  generated = false;
  EXPECT_EQ(LoadFileQWT(1, "VRX", m_Scratch.File("none.vrx"), generated), -2);
  EXPECT_EQ(LoadFileQWT(1, "VRX", Put("garbage\r\n"), generated), -1);
  Settings().Rows[0].OrderNumber = 1;
  EXPECT_EQ(LoadFileQWT(1, "VRX", Put(StackFile(3, 3, 1)), generated), -6);
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "The file extension is illegal.", "The correction file is not generated. ",
                         "The file name is not correct.", "The file format is corrupted."}));
  m_Services.Boxes.Shown.clear();
  generated = false;
  EXPECT_EQ(PreLoadFileQWT(m_Scratch.File("a.txt"), generated), -5);
  EXPECT_EQ(PreLoadFileQWT(Put(StackFile(3, 3, 1), "ok.VrXs"), generated), 0);
  std::string master = StackFile(3, 3, 1);
  master.replace(master.find("]\r\n0\r\n"), 6, "]\r\n3\r\n");
  EXPECT_EQ(PreLoadFileQWT(Put(master, "m.vrxs"), generated), -101);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"The file extension is illegal.",
                                               "The file format is corrupted."}));
}
} // namespace
