#include "kvxStandLib.h"
#include "kvxScriptedFormServices.h"
#include "kvxTandemtrimTestSupport.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kvx::frontend;

namespace
{
bool IsFolder(std::string const &path)
{
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
} // namespace

TEST(StandLib, FoldersLieUnderTheDataRoot)
{
  test::ScratchFolder scratch;
  EXPECT_EQ(GetSpecialFolderPath(CsidlAppData), scratch.File("data"));
  EXPECT_EQ(GetSpecialFolderPath(CsidlCommonAppData), scratch.File("data/Common"));
  EXPECT_EQ(GetSpecialFolderPath(5), "");
  EXPECT_EQ(AddTrailingSeparator(""), "/");
  EXPECT_EQ(AddTrailingSeparator("/data/"), "/data/");
  EXPECT_EQ(AddTrailingSeparator("/data"), "/data/");
  EXPECT_EQ(ProgramFolderPath("x").substr(ProgramFolderPath("x").size() - 2), "/x");
}

TEST(StandLib, CreateDirectoryPathMakesEveryLevelBeforeTheLastSeparator)
{
  test::ScratchFolder scratch;
  CreateDirectoryPath(scratch.File("one/two/"));
  EXPECT_TRUE(IsFolder(scratch.File("one/two")));
  CreateDirectoryPath(scratch.File("one/three/file.ini"));
  EXPECT_TRUE(IsFolder(scratch.File("one/three")));
  EXPECT_FALSE(IsFolder(scratch.File("one/three/file.ini")));
  CreateDirectoryPath(scratch.File("one/two/")); // exists: nothing to do
  EXPECT_TRUE(IsFolder(scratch.File("one/two")));
  // A level that cannot be made (a file is in the way) does not stop the
  // walk, and the levels below it fail in turn.
  scratch.Write("blocked", "");
  CreateDirectoryPath(scratch.File("blocked/below/"));
  EXPECT_FALSE(IsFolder(scratch.File("blocked/below")));
}

TEST(StandLib, BytePutsAndTheirSum)
{
  std::vector<uint8_t> a(10, 0);
  PutInt16BigEndian(0x7BCD, a, 5);
  EXPECT_EQ(a[5], 0x7B);
  EXPECT_EQ(a[6], 0xCD);
  PutInt16LittleEndian(0x7BCD, a, 5);
  EXPECT_EQ(a[5], 0xCD);
  EXPECT_EQ(a[6], 0x7B);
  PutInt32BigEndian(0x0A0B0C0D, a, 1);
  EXPECT_EQ(std::vector<uint8_t>(a.begin() + 1, a.begin() + 5),
            (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
  PutInt16BigEndian(-2, a, 8);
  EXPECT_EQ(a[8], 0xFF);
  EXPECT_EQ(a[9], 0xFE);
  // Past the end: nothing is written.
  std::vector<uint8_t> const before = a;
  PutInt32BigEndian(1, a, 8);
  PutInt16LittleEndian(1, a, -1);
  EXPECT_EQ(a, before);

  std::vector<uint8_t> const sum = {0xFF, 0x02, 0x10};
  EXPECT_EQ(SumBytes8(sum, 0, 1), 0x01);
  EXPECT_EQ(SumBytes8(sum, 1, 9), 0x12);

  std::vector<uint8_t> target(4, 0);
  CopyBytes(target, 1, sum, 0, 3);
  EXPECT_EQ(target, (std::vector<uint8_t>{0, 0xFF, 0x02, 0x10}));
  CopyBytes(target, 2, sum, 0, 3); // would run past the target
  EXPECT_EQ(target, (std::vector<uint8_t>{0, 0xFF, 0x02, 0x10}));
}

TEST(StandLib, WriteBytesToFileLeavesExactlyTheArray)
{
  test::ScratchFolder scratch;
  scratch.Write("block.bin", std::string(100, 'x'));
  ::chmod(scratch.File("block.bin").c_str(), 0640);
  ASSERT_TRUE(WriteBytesToFile(scratch.File("block.bin"), {1, 2, 0, 3}));
  EXPECT_EQ(scratch.Read("block.bin"), std::string("\x01\x02\x00\x03", 4));
  struct stat st;
  ASSERT_EQ(::stat(scratch.File("block.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_FALSE(WriteBytesToFile(scratch.File("missing/block.bin"), {1}));
}

TEST(StandLib, ParseDecimalIgnoresTheLocale)
{
  struct Case
  {
    char const *Text;
    char const *Separator;
    double Value;
  } const cases[] = {
      {"1.5e3", ".", 1500}, {"-0.05", ".", -0.05}, {"1.2e-4", ".", 0.00012}, {"", ".", 0},
      {".5", ".", 0},       {"12", ".", 12},       {"2,25", ",", 2.25},      {"3E2", ".", 300},
      {"1.", ".", 0},       {"1e", ".", 0},        {"1.5ex", ".", 0},        {"a1", ".", 0},
      {"7D5", "d", 7.5},    {"-", ".", 0},         {"1.2.3", ".", 0},
  };
  for (Case const &c : cases)
  {
    EXPECT_NEAR(ParseDecimal(c.Text, c.Separator), c.Value, 1e-15) << c.Text;
  }
}

TEST(StandLib, IntegerChecksAndThePlaceholder)
{
  struct Case
  {
    char const *Text;
    bool Valid;
    int Value;
  } const cases[] = {
      {"12", true, 12},       {" -7 ", true, -7},       {"40000", false, 0}, {"", false, 0},
      {"32767", true, 32767}, {"-32768", true, -32768}, {"2.5", true, 2},    {"3.5", true, 4},
      {"1e2", true, 100},     {"0x10", false, 0},       {"inf", false, 0},   {"1 2", false, 0},
  };
  for (Case const &c : cases)
  {
    int16_t value = 0;
    EXPECT_EQ(ToInteger16(c.Text, value), c.Valid) << c.Text;
    EXPECT_EQ(IsInteger16(c.Text), c.Valid) << c.Text;
    if (c.Valid)
    {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }

  std::string text = "Set the display to the size ([@]) ";
  EXPECT_EQ(ReplacePlaceholder(text, "5"), "Set the display to the size (5)");
  EXPECT_EQ(text, "Set the display to the size (5)");
  std::string plain = " no placeholder ";
  EXPECT_EQ(ReplacePlaceholder(plain, "5"), " no placeholder ");
  std::string twice = "[@] and [@]";
  EXPECT_EQ(ReplacePlaceholder(twice, "1280x800"), "1280x800 and [@]");
}

TEST(StandLib, ScreenFactsComeFromTheMonitorList)
{
  ScriptedFormServices services;
  services.Monitors.List = {
      {{-1280, 0, 0, 1024}, {-1280, 0, 0, 1000}, false, "LEFT"},
      {{0, 0, 1920, 1200}, {0, 0, 1920, 1160}, true, "MAIN"},
  };
  EXPECT_EQ(GetScreenWidthPixels(), 1920);
  EXPECT_EQ(GetScreenHeightPixels(), 1200);
  EXPECT_EQ(GetMonitorCount(), 2);

  MonitorInfo info;
  EXPECT_EQ(GetMonitorForWindow(QRect(-600, 10, 800, 600), info, 0), 1);
  EXPECT_EQ(info.Device, "LEFT");
  EXPECT_EQ(info.Flags, 0u);
  EXPECT_EQ(info.Work.Bottom, 1000);
  // Off every monitor: nothing with flag 0 (the record untouched), the
  // primary with 1, the closest with 2.
  MonitorInfo untouched;
  untouched.Device = "before";
  EXPECT_EQ(GetMonitorForWindow(QRect(-5000, 0, 10, 10), untouched, 0), 0);
  EXPECT_EQ(untouched.Device, "before");
  EXPECT_EQ(GetMonitorForWindow(QRect(-5000, 0, 10, 10), info, 1), 2);
  EXPECT_EQ(GetMonitorForWindow(QRect(-5000, 0, 10, 10), info, 2), 1);
}

TEST(StandLib, CenterFormOnMonitorUsesTheMonitorOfTheWindow)
{
  test::Application();
  ScriptedFormServices services;
  services.Monitors.List = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true, "MAIN"},
      {{1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false, "RIGHT"},
  };
  QWidget window;
  window.setGeometry(2000, 100, 400, 300);
  QWidget form;
  form.resize(300, 200);
  EXPECT_EQ(CenterFormOnMonitor(form, &window), 2);
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(1920 + 640 - 150, 512 - 100));
  EXPECT_EQ(form.size(), QSize(300, 200));

  // No window: the primary monitor.
  EXPECT_EQ(CenterFormOnMonitor(form, nullptr), 1);
  EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(960 - 150, 540 - 100));
}
