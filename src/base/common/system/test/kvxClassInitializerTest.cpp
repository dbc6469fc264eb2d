#include "kvxClassInitializer.h"
#include "kvxTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using kvx::ClassInitializer;
using kvx::testing::ScopedSettings;
using kvx::testing::WriteFile;

namespace
{
// An installation in a scratch folder: bin/ and the product folder HKT/ with
// its Config/ and the four settings files where given.
class Installation : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_Bin = m_Dir.File("bin/");
    fs::create_directories(m_Bin);
    fs::create_directories(m_Dir.File("HKT/Config"));
  }
  void TearDown() override
  {
    kvx::testing::LogCapture quiet;
    ClassInitializer::ReInitialize("");
    ClassInitializer::Initialize(nullptr);
    ClassInitializer::GetReportGets();
  }
  std::string Config(char const *name) const { return m_Dir.File("HKT/Config/") + name; }
  std::string Information(char const *name) const { return m_Dir.File("HKT/") + name; }
  int Load() { return ClassInitializer::InitializeFromDirectory(m_Bin.c_str()); }

  kvx::testing::ScratchDir m_Dir;
  std::string m_Bin;
};

int GetInt(char const *key, int def = -99, int min = -1000, int max = 1000)
{
  int v = 0;
  ClassInitializer::Get(key, v, def, min, max);
  return v;
}
} // namespace

TEST_F(Installation, FilesReadInOrderLastLineWins)
{
  // Key Kn is last set by file n; every file sets "Shared".
  WriteFile(Config("Initialization"), "K1 = 1\nK2 = 1\nK3 = 1\nK4 = 1\nShared = 1\n");
  WriteFile(Information("Initialization"), "k2 = 2\nk3 = 2\nk4 = 2\nSHARED = 2\n");
  WriteFile(Config("AdvancedOptions"), "K3 = 3\nK4 = 3\nshared = 3\n");
  WriteFile(Config("AdvancedOptionsOverride"), "K4 = 4\nShared = 4\nShared = 5\n");
  kvx::testing::LogCapture log;
  EXPECT_EQ(Load(), 4);
  EXPECT_EQ(GetInt("K1"), 1);
  EXPECT_EQ(GetInt("K2"), 2);
  EXPECT_EQ(GetInt("K3"), 3);
  EXPECT_EQ(GetInt("K4"), 4);
  EXPECT_EQ(GetInt("shared"), 5);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(Installation, KeyInTwoFilesWithDifferentCase)
{
  WriteFile(Config("Initialization"), "UseColumnMajorOrder = 1\n");
  WriteFile(Config("AdvancedOptions"), "usecolumnmajororder = 0\n");
  EXPECT_EQ(Load(), 2);
  bool columnMajor = true;
  EXPECT_EQ(ClassInitializer::Get("UseColumnMajorOrder", columnMajor, true, false, true), 1);
  EXPECT_FALSE(columnMajor);
}

TEST_F(Installation, MissingFilesAreFine)
{
  kvx::testing::LogCapture log;
  EXPECT_EQ(Load(), 0);
  EXPECT_EQ(ClassInitializer::GetNumberOfLines(), 0);
  EXPECT_EQ(GetInt("Anything", 7, 0, 10), 7);
  EXPECT_EQ(log.Text(), "");
}

TEST_F(Installation, InitializeForModuleOnlyWhenNothingWasRead)
{
  WriteFile(Config("Initialization"), "Key = 1\n");
  Load();
  // Lines are present: the binding's call changes nothing.
  ClassInitializer::Initialize("kvxCommon");
  EXPECT_EQ(kvx::DirectoryInitializer::GetBinaryDirectoryName(), m_Bin);
  EXPECT_EQ(GetInt("Key"), 1);

  kvx::testing::LogCapture log;
  ClassInitializer::ReInitialize("");
  ClassInitializer::Initialize("kvxCommon");
  std::string const binary = kvx::DirectoryInitializer::GetBinaryDirectoryName();
  EXPECT_TRUE(fs::exists(binary + "libkvxCommon.so")) << binary;
}

TEST(ClassInitializer, ClampingAndResult)
{
  ScopedSettings settings("Five = 5\n");
  int v = 0;
  EXPECT_EQ(ClassInitializer::Get("Five", v, 0, 0, 3), 1);
  EXPECT_EQ(v, 3);
  EXPECT_EQ(ClassInitializer::Get("Missing", v, 7, 0, 3), 0);
  EXPECT_EQ(v, 3);
  // A minimum above the maximum wins.
  EXPECT_EQ(ClassInitializer::Get("Five", v, 0, 10, 3), 1);
  EXPECT_EQ(v, 10);
  double d = 0;
  EXPECT_EQ(ClassInitializer::Get("Five", d, 0.0, -1.0, 4.5), 1);
  EXPECT_EQ(d, 4.5);
  float f = 0;
  EXPECT_EQ(ClassInitializer::Get("Five", f, 0.0f, 6.0f, 9.0f), 1);
  EXPECT_EQ(f, 6.0f);
}

TEST(ClassInitializer, AClampedValueOfAFileIsLoggedOnceWithTheValueUsed)
{
  ScopedSettings settings("MaxNumSpotsInSpotPatternY = -5\nBig = 2147483647\nFine = 3\n"
                          "Flag = -1\nHuge = 1e300\n");
  kvx::testing::LogCapture log;
  int v = 0;
  ClassInitializer::Get("MaxNumSpotsInSpotPatternY", v, 30, 2, 30);
  ClassInitializer::Get("MaxNumSpotsInSpotPatternY", v, 30, 2, 30);
  EXPECT_EQ(v, 2);
  ClassInitializer::Get("Big", v, 0, 0, 10000);
  ClassInitializer::Get("Fine", v, 0, 0, 10);
  ClassInitializer::Get("Missing", v, 50, 0, 10); // a default clamped: no file's value
  bool b = true;
  ClassInitializer::Get("Flag", b, true, false, true);
  float f = 0;
  ClassInitializer::Get("Huge", f, 0.0f, 0.0f, 100.0f);
  EXPECT_EQ(log.CountContaining("WARNING:"), 4) << log.Text();
  EXPECT_EQ(log.CountContaining("\"-5\" of key MaxNumSpotsInSpotPatternY in " +
                                settings.FileName() + " lies outside 2..30; 2 is used"),
            1)
      << log.Text();
  EXPECT_EQ(log.CountContaining("\"2147483647\" of key Big"), 1);
  EXPECT_EQ(log.CountContaining("; 10000 is used"), 1);
  EXPECT_EQ(log.CountContaining("key Flag"), 1);
  EXPECT_EQ(log.CountContaining("; 100 is used"), 1);
}

TEST(ClassInitializer, TheKeysAskedForAndTheKeysGiven)
{
  ScopedSettings settings("Given = 1\nASKEDANDGIVEN = 2\n");
  int v = 0;
  std::string text;
  ClassInitializer::Get("AskedAndGiven", v, 0, 0, 5);
  ClassInitializer::Get("OnlyAskedText", text, "");
  std::vector<std::string> const asked = ClassInitializer::GetAskedKeys();
  EXPECT_NE(std::find(asked.begin(), asked.end(), "AskedAndGiven"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "OnlyAskedText"), asked.end());
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "Given"), asked.end());
  std::vector<std::string> given;
  for (ClassInitializer::GivenKey const &key : ClassInitializer::GetGivenKeys())
  {
    given.push_back(key.Key);
    EXPECT_EQ(key.File, settings.FileName());
  }
  EXPECT_EQ(given, (std::vector<std::string>{"ASKEDANDGIVEN", "Given"}));
}

TEST(ClassInitializer, LineForms)
{
  ScopedSettings settings("TwoTokens 5\n"
                          "Colon : 5\n"
                          "# Commented = 5\n"
                          "#Hashed = 5\n"
                          "List = 1 2 3\n"
                          "Fraction = 2.9\n"
                          "  Indented\t=\t8  \r\n"
                          "Crlf = 6\r\n");
  int v = 0;
  EXPECT_EQ(ClassInitializer::Get("TwoTokens", v, -1, -10, 10), 0);
  EXPECT_EQ(v, -1);
  EXPECT_EQ(GetInt("Colon"), 5);
  EXPECT_EQ(ClassInitializer::Get("Commented", v, -1, -10, 10), 0);
  EXPECT_EQ(ClassInitializer::Get("#Hashed", v, -1, -10, 10), 0);
  EXPECT_EQ(ClassInitializer::Get("Hashed", v, -1, -10, 10), 0);
  EXPECT_EQ(GetInt("List"), 1);
  EXPECT_EQ(GetInt("Fraction"), 2);
  double d = 0;
  ClassInitializer::Get("Fraction", d, 0.0, 0.0, 10.0);
  EXPECT_EQ(d, 2.9);
  EXPECT_EQ(GetInt("Indented"), 8);
  EXPECT_EQ(GetInt("Crlf"), 6);
  EXPECT_EQ(ClassInitializer::GetNumberOfLines(), 6); // the two comments are dropped
}

TEST(ClassInitializer, BoolReadsThroughInt)
{
  struct Case
  {
    char const *Value;
    bool Expected;
  };
  Case const cases[] = {{"1", true},    {"2", true},     {"0", false}, {"-1", false},
                        {"yes", false}, {"true", false}, {"1.9", true}};
  for (Case const &c : cases)
  {
    ScopedSettings settings(std::string("Flag = ") + c.Value + "\n");
    kvx::testing::LogCapture log;
    bool b = !c.Expected;
    // The caller's range is not used.
    EXPECT_EQ(ClassInitializer::Get("Flag", b, false, true, true), 1) << c.Value;
    EXPECT_EQ(b, c.Expected) << c.Value;
  }
  ScopedSettings none("");
  bool b = false;
  EXPECT_EQ(ClassInitializer::Get("Flag", b, true, false, false), 0);
  EXPECT_TRUE(b);
}

TEST(ClassInitializer, NonNumberIsWarnedWithKeyAndFile)
{
  ScopedSettings settings("Word = yes\nNumber = 12\nFraction = 2.9\nNan = nan\nTail = 12abc\n"
                          "Values = 1 x 3\n");
  kvx::testing::LogCapture log;
  EXPECT_EQ(GetInt("Word"), 0);
  EXPECT_EQ(GetInt("Number"), 12);
  EXPECT_EQ(GetInt("Fraction"), 2);
  ASSERT_EQ(log.Lines().size(), 1u) << log.Text();
  std::string const line = log.Lines()[0];
  EXPECT_EQ(line.rfind("WARNING:.\\kvxClassInitializer, ", 0), 0u) << line;
  EXPECT_NE(line.find("\"yes\""), std::string::npos) << line;
  EXPECT_NE(line.find("key Word"), std::string::npos) << line;
  EXPECT_NE(line.find(settings.FileName()), std::string::npos) << line;

  log.Clear();
  double d = 1;
  ClassInitializer::Get("Nan", d, 1.0, -5.0, 5.0);
  EXPECT_EQ(d, 0.0); // not a number reads as 0, like a word
  EXPECT_EQ(GetInt("Tail"), 12);
  std::vector<int> values;
  ClassInitializer::Get("Values", values);
  EXPECT_EQ(values, (std::vector<int>{1, 0, 3}));
  EXPECT_EQ(log.CountContaining("WARNING:"), 3);
  // Text keys are not numbers and are never warned about.
  log.Clear();
  std::string text;
  ClassInitializer::Get("Word", text, "");
  EXPECT_EQ(text, "yes");
  EXPECT_EQ(log.Text(), "");
}

TEST(ClassInitializer, HugeIntSaturates)
{
  ScopedSettings settings("Big = 99999999999\nSmall = -99999999999\n");
  int v = 0;
  ClassInitializer::Get("Big", v, 0, INT_MIN, INT_MAX);
  EXPECT_EQ(v, INT_MAX);
  ClassInitializer::Get("Small", v, 0, INT_MIN, INT_MAX);
  EXPECT_EQ(v, INT_MIN);
}

TEST(ClassInitializer, Texts)
{
  ScopedSettings settings("Name = first\nname = second\nSpaced = two words\n");
  char *text = nullptr;
  EXPECT_EQ(ClassInitializer::Get("NAME", text, "none"), 1);
  EXPECT_STREQ(text, "second");
  delete[] text;
  EXPECT_EQ(ClassInitializer::Get("Other", text, "none"), 0);
  EXPECT_STREQ(text, "none");
  delete[] text;
  // A value cannot hold a blank: the text is the first word, the words a list.
  std::string s;
  ClassInitializer::Get("Spaced", s, "");
  EXPECT_EQ(s, "two");
  std::vector<std::string> words;
  EXPECT_EQ(ClassInitializer::Get("Spaced", words), 1);
  EXPECT_EQ(words, (std::vector<std::string>{"two", "words"}));
}

TEST(ClassInitializer, Arrays)
{
  ScopedSettings settings("Ints = 1 2 3\nFloats = 0.5 -2 7e1\nNames = a b\nInts = 4 5\n");
  int *ints = nullptr;
  int count = 0;
  EXPECT_EQ(ClassInitializer::Get("ints", ints, count), 1);
  ASSERT_EQ(count, 2); // the last line wins
  EXPECT_EQ(ints[0], 4);
  EXPECT_EQ(ints[1], 5);
  delete[] ints;

  float *floats = nullptr;
  EXPECT_EQ(ClassInitializer::Get("Floats", floats, count), 1);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(floats[0], 0.5f);
  EXPECT_EQ(floats[1], -2.0f);
  EXPECT_EQ(floats[2], 70.0f);
  delete[] floats;

  char **names = nullptr;
  EXPECT_EQ(ClassInitializer::Get("Names", names, count), 1);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "a");
  EXPECT_STREQ(names[1], "b");
  ClassInitializer::FreeStrings(names, count);

  EXPECT_EQ(ClassInitializer::Get("Missing", ints, count), 0);
  EXPECT_EQ(ints, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ClassInitializer::Get("Missing", names, count), 0);
  EXPECT_EQ(names, nullptr);
  std::vector<float> fv{1.0f};
  EXPECT_EQ(ClassInitializer::Get("Missing", fv), 0);
  EXPECT_TRUE(fv.empty());
}

TEST(ClassInitializer, ReportGetsLogsEveryQuery)
{
  ScopedSettings settings("ReportGets = 1\nLevel = 4\nFlag = 1\nName = x\n");
  EXPECT_TRUE(ClassInitializer::GetReportGetsFlag());
  kvx::testing::LogCapture log;
  GetInt("Level");
  bool b = false;
  ClassInitializer::Get("Flag", b, false, false, true);
  std::string s;
  ClassInitializer::Get("Name", s, "");
  std::vector<std::string> const lines = log.Lines();
  ASSERT_EQ(lines.size(), 4u) << log.Text();
  for (std::string const &line : lines)
  {
    EXPECT_EQ(line.rfind("Message:.\\kvxClassInitializer, ", 0), 0u) << line;
  }
  EXPECT_NE(lines[0].find(": Level:4"), std::string::npos) << lines[0];
  // The bool form reports its int query, then the bool.
  EXPECT_NE(lines[1].find(": Flag:1"), std::string::npos);
  EXPECT_NE(lines[2].find(": Flag:1"), std::string::npos);
  EXPECT_NE(lines[3].find(": Name:x"), std::string::npos);
}

TEST(ClassInitializer, ReportGetsMasksPasswordsAndLoginWords)
{
  ScopedSettings settings("ReportGets = 1\nSanyoEF60TCP_Password = hunter2\n"
                          "barcoftplogin = barco-pw\nVistaSpyderFTPLogin = vista-pw\n"
                          "BarcoDNSAddress = 10.0.0.7\n");
  kvx::testing::LogCapture log;
  std::string value;
  for (char const *key : {"SanyoEF60TCP_Password", "BarcoFTPLogin", "VistaSpyderFTPLogin"})
  {
    ClassInitializer::Get(key, value, "");
  }
  EXPECT_EQ(value, "vista-pw"); // masked in the log only
  char *text = nullptr;
  ClassInitializer::Get("SanyoEF60TCP_Password", text, "");
  delete[] text;
  ClassInitializer::Get("BarcoDNSAddress", value, "");
  for (char const *secret : {"hunter2", "barco-pw", "vista-pw"})
  {
    EXPECT_FALSE(log.Contains(secret)) << log.Text();
  }
  EXPECT_EQ(log.CountContaining(":********"), 4) << log.Text();
  EXPECT_TRUE(log.Contains(": BarcoDNSAddress:10.0.0.7"));
}

TEST(ClassInitializer, ReInitializeReplacesConcatenatedAppends)
{
  kvx::testing::ScratchDir dir;
  WriteFile(dir.File("a"), "Key = 1\nOnlyA = 1\n");
  WriteFile(dir.File("b"), "KEY = 2\n");
  ClassInitializer::ReInitialize(dir.File("a").c_str());
  EXPECT_EQ(GetInt("Key"), 1);
  ClassInitializer::ConcatenatedInitialize(dir.File("b").c_str());
  EXPECT_EQ(GetInt("Key"), 2);
  EXPECT_EQ(GetInt("OnlyA"), 1);
  ClassInitializer::ReInitialize(dir.File("b").c_str());
  EXPECT_EQ(GetInt("OnlyA"), -99);
  ClassInitializer::ReInitialize(dir.File("missing").c_str());
  EXPECT_EQ(ClassInitializer::GetNumberOfLines(), 0);
}

TEST(ClassInitializer, PrintSelfListsTokens)
{
  ScopedSettings settings("A = 1 2\n# no\nB : x\n");
  std::ostringstream os;
  ClassInitializer::PrintMe(os);
  std::string const s = os.str();
  EXPECT_EQ(s.rfind("ClassInitializer Not Null\n", 0), 0u);
  EXPECT_NE(s.find("\n  A = 1 2 \n  B : x \n\n"), std::string::npos) << s;
}

TEST(ClassInitializer, CleanUpThenUseMakesNewStore)
{
  kvx::testing::LogCapture log;
  ClassInitializer::CleanUp();
  ClassInitializer *store = ClassInitializer::GetInstance();
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetReferenceCount(), 1);
  EXPECT_NE(std::string(kvx::DirectoryInitializer::GetTempDirectoryName()), "");
}
