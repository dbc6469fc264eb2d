#include "kvxCalibrateSettings.h"
#include "kvxClassInitializer.h"
#include "kvxTestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using kvx::calibrate::Settings;

namespace
{
TEST(CalibrateSettings, OnlyARegularFileOfKeyValueLinesAndCommentsReads)
{
  kvx::testing::ScratchDir scratch;
  std::string problem;
  Settings folder;
  EXPECT_FALSE(folder.Read(scratch.Path(), problem));
  EXPECT_NE(problem.find("is not a regular file"), std::string::npos) << problem;

  std::string random(4096, '\0');
  for (size_t i = 0; i < random.size(); ++i)
  {
    random[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  }
  struct Case
  {
    std::string Text;
    char const *Named; // what the message shows of the line
  } const cases[] = {
      {"NumCamera = 2\nNumCamera 3\n",
       ", line 2: neither \"key = value\" nor a comment: NumCamera 3"},
      {"# fine\n\nNumCamera =\n", ", line 3: neither \"key = value\" nor a comment: NumCamera ="},
      {"Word\n", ", line 1: "},
      {"NumCamera : 2\n", ", line 1: "},
      {random, ": neither \"key = value\" nor a comment: "},
      // The configuration store would read 2, and 9 as the value of "x".
      {std::string("NumCamera = 2\0 9\n", 16),
       ", line 1: neither \"key = value\" nor a comment: NumCamera = 2\\x00 9"},
      {"# fine\nx = 1\vNumCamera = 9\n", ", line 2: "},
      {"NumCamera = 2\f\n", ", line 1: "},
  };
  for (Case const &c : cases)
  {
    std::string const file = scratch.File("bad.settings");
    kvx::testing::WriteFile(file, c.Text);
    Settings settings;
    problem.clear();
    EXPECT_FALSE(settings.Read(file, problem)) << c.Text.substr(0, 40);
    EXPECT_EQ(problem.rfind(file, 0), 0u) << problem;
    EXPECT_NE(problem.find(c.Named), std::string::npos) << problem;
  }
  std::string const good = scratch.File("good.settings");
  kvx::testing::WriteFile(good, "# comment\n  # indented comment\n\nNumCamera = 2\nList = 1 2 3\n");
  Settings settings;
  EXPECT_TRUE(settings.Read(good, problem)) << problem;
  EXPECT_EQ(settings.Value("List"), "1 2 3");
}

TEST(CalibrateSettings, AnUnknownScreenTypeIsRefused)
{
  kvx::testing::ScratchDir scratch;
  std::string const file = scratch.File("screen.settings");
  std::string problem;
  for (char const *type : {"Sphere", "cylinder"})
  {
    kvx::testing::WriteFile(file,
                            std::string("UseSimulatorDisplay = 1\nScreenType = ") + type + "\n");
    Settings settings;
    ASSERT_TRUE(settings.Read(file, problem)) << problem;
    EXPECT_FALSE(settings.Check(problem));
    EXPECT_NE(problem.find(std::string("ScreenType = ") + type + ": no screen type"),
              std::string::npos)
        << problem;
  }
  kvx::testing::WriteFile(file, "UseSimulatorDisplay = 1\nScreenType = Cylinder\n");
  Settings settings;
  ASSERT_TRUE(settings.Read(file, problem)) << problem;
  EXPECT_TRUE(settings.Check(problem)) << problem;
}

TEST(CalibrateSettings, AKeyNoClassReadsIsWarnedWithTheNearestKeyRead)
{
  kvx::testing::ScopedSettings store(
      "MaxNumSpotInSpotPatternY = 5\nMaxNumSpotsInSpotPatternX = 7\n");
  int v = 0;
  kvx::ClassInitializer::Get("MaxNumSpotsInSpotPatternX", v, 30, 2, 30);
  kvx::ClassInitializer::Get("MaxNumSpotsInSpotPatternY", v, 30, 2, 30);
  kvx::testing::LogCapture log;
  EXPECT_EQ(Settings::WarnUnreadKeys(), 1);
  EXPECT_EQ(log.CountContaining("no part of the system reads the setting "
                                "MaxNumSpotInSpotPatternY; the nearest one read is "
                                "MaxNumSpotsInSpotPatternY"),
            1)
      << log.Text();
  EXPECT_EQ(Settings::NearestKey("numcamers", {"NumCamera", "NumMonitorPerRow"}), "NumCamera");
  EXPECT_EQ(Settings::NearestKey("x", {}), "");
}

// The program's own keys (what it hands over, what it ships) are no
// misspellings when a run stops before anything read them; a key of the
// user's is warned about all the same.
TEST(CalibrateSettings, TheProgramsOwnKeysAreNotWarnedAbout)
{
  kvx::testing::ScopedSettings store("ImageBoundary = 2\nsampleX = 25\nSampleXX = 3\n");
  kvx::testing::LogCapture log;
  EXPECT_EQ(Settings::WarnUnreadKeys({"ImageBoundary", "SampleX"}), 1);
  EXPECT_EQ(log.CountContaining("reads the setting SampleXX"), 1) << log.Text();
  EXPECT_EQ(log.CountContaining("reads the setting ImageBoundary"), 0) << log.Text();
  EXPECT_EQ(log.CountContaining("reads the setting sampleX;"), 0) << log.Text();
}

TEST(CalibrateSettings, TheKeysReadAreListedAsTheFilesSpellThem)
{
  kvx::testing::ScratchDir scratch;
  std::string const file = scratch.File("a.settings");
  kvx::testing::WriteFile(file, "# a comment\nNumCamera = 2\nSampleX = 25\nnumcamera = 1\n");
  Settings settings;
  std::string problem;
  ASSERT_TRUE(settings.Read(file, problem)) << problem;
  std::vector<std::string> keys = settings.Keys();
  std::sort(keys.begin(), keys.end());
  // The last line of a key wins, with its spelling.
  EXPECT_EQ(keys, (std::vector<std::string>{"SampleX", "numcamera"}));
}
} // namespace
