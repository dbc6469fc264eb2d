#include "kvxDataFile.h"
#include "kvxErrorHelper.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

using kvx::DataFile;
using kvx::DataFileEntry;
using kvx::testing::ReadFile;
using kvx::testing::WriteFile;

namespace
{
std::string CustomText(int code)
{
  EXPECT_NE(kvx::ErrorHelper::DoesErrorHaveCustomMessage(code), 0);
  return kvx::ErrorHelper::GetErrorMessage(code);
}

kvx::SmartPointer<DataFile> FileNamed(std::string const &name)
{
  auto file = kvx::MakeNew<DataFile>();
  file->SetFileName(name);
  return file;
}
} // namespace

TEST(DataFile, FreshFileGoldenHeader)
{
  kvx::testing::ScratchDir dir;
  auto file = FileNamed(dir.File("empty.df"));
  ASSERT_EQ(file->Write(), 0);
  EXPECT_EQ(ReadFile(dir.File("empty.df")), "#DataFile\n\nFileVersion###1\n");
  EXPECT_EQ(file->Read(), 0);
  EXPECT_EQ(file->GetNumVariables(), 0u);
}

TEST(DataFile, ReadsFixtureOfEveryType)
{
  auto file = FileNamed(KVX_TEST_DATA_DIR "/AllTypes.df");
  ASSERT_EQ(file->Read(), 0);
  ASSERT_EQ(file->GetNumVariables(), 10u);
  EXPECT_FALSE(file->GetIsEdited());
  EXPECT_EQ(file->GetNthVariable(0).GetDouble(), 2.2);
  EXPECT_EQ(file->GetNthVariable(1).GetInt(), -17);
  EXPECT_EQ(file->GetNthVariable(2).GetFloat(), 0.125f);
  EXPECT_EQ(file->GetNthVariable(3).GetString(), "Left front");
  EXPECT_TRUE(file->GetNthVariable(4).GetBool());
  DataFileEntry const &offsets = file->GetNthVariable(5);
  EXPECT_EQ(offsets.GetName(), "Offsets");
  EXPECT_EQ(offsets.GetNumberOfElements(), 2);
  EXPECT_EQ(offsets.GetArrayElementDataInString(0), "1.5");
  EXPECT_EQ(file->GetNthVariable(6).GetNumberOfElements(), 0);
  EXPECT_EQ(file->GetNthVariable(7).GetArrayElementDataInString(2), "1e-05");
  EXPECT_EQ(file->GetNthVariable(8).GetArrayElementDataInString(0), "a b");
  EXPECT_EQ(file->GetNthVariable(8).GetArrayElementDataInString(1), "");
  EXPECT_EQ(file->GetNthVariable(9).GetDataInString(), "3@@@1@@@0@@@1");
}

TEST(DataFile, EveryTypeRoundTrips)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("vars.df");
  // Values of at most six significant digits survive the default formatting.
  double const d[] = {1.5, 2, -0.000123457, 123457};
  int const i[] = {0, -2147483647 - 1, 2147483647};
  float const f[] = {0.1f, -3.14159f, 1e-20f};
  std::string const s[] = {"one", "two words", ""};
  bool const b[] = {false, true};
  std::vector<DataFileEntry> entries(10);
  entries[0].SetDouble(-123.456);
  entries[1].SetInt(-42);
  entries[2].SetFloat(6.02214e23f);
  entries[3].SetString("C:/some path/file.txt");
  entries[4].SetBool(true);
  entries[5].SetDoubleArray(d, 4);
  entries[6].SetIntArray(i, 3);
  entries[7].SetFloatArray(f, 3);
  entries[8].SetStringArray(s, 3);
  entries[9].SetBoolArray(b, 2);
  auto file = FileNamed(name);
  for (size_t k = 0; k < entries.size(); ++k)
  {
    entries[k].SetName("v" + std::to_string(k));
    ASSERT_EQ(file->AddVariable(entries[k]), 0);
  }
  EXPECT_FALSE(file->GetIsEdited());
  ASSERT_EQ(file->Write(), 0);
  EXPECT_NE(ReadFile(name).find("\nDoubleArray###v5###4@@@1.5@@@2@@@-0.000123457@@@123457###\n"),
            std::string::npos);
  auto back = FileNamed(name);
  ASSERT_EQ(back->Read(), 0);
  ASSERT_EQ(back->GetNumVariables(), entries.size());
  for (size_t k = 0; k < entries.size(); ++k)
  {
    EXPECT_TRUE(back->GetNthVariable(static_cast<int>(k)) == entries[k])
        << entries[k].GetDataTypeInString() << " " << entries[k].GetDataInString() << " vs "
        << back->GetNthVariable(static_cast<int>(k)).GetDataInString();
  }
  EXPECT_EQ(back->GetNthVariable(6).GetArrayElementDataInString(1), "-2147483648");
  EXPECT_EQ(back->GetNthVariable(6).GetArrayElementAsDouble(2), 2147483647.0);
  EXPECT_EQ(back->GetNthVariable(7).GetArrayElementAsDouble(0), 0.1f);
  EXPECT_EQ(back->GetNthVariable(7).GetArrayElementAsDouble(3), 0);
  EXPECT_EQ(back->GetNthVariable(8).GetArrayElementAsDouble(0), 0);
}

TEST(DataFileEntry, DataTexts)
{
  DataFileEntry e;
  EXPECT_EQ(e.GetDataType(), DataFileEntry::kvxDouble);
  EXPECT_EQ(e.GetDataInString(), "0");
  double const values[] = {1.5, 2};
  e.SetDoubleArray(values, 2);
  EXPECT_EQ(e.GetDataInString(), "2@@@1.5@@@2");
  e.SetIntArray(nullptr, 5);
  EXPECT_EQ(e.GetDataInString(), "0");
  EXPECT_EQ(e.GetDataTypeInString(), "IntArray");
  e.SetBool(false);
  EXPECT_EQ(e.GetDataInString(), "0");
  e.SetDouble(1.0 / 3.0);
  EXPECT_EQ(e.GetDataInString(), "0.333333");
  // Numbers read as a stream extraction reads them.
  EXPECT_EQ(e.SetDataFromString("  2.5xyz"), 0);
  EXPECT_EQ(e.GetDouble(), 2.5);
  e.SetDataType(DataFileEntry::kvxInt);
  EXPECT_EQ(e.SetDataFromString("junk"), 0);
  EXPECT_EQ(e.GetInt(), 0);
  // A copy is independent.
  int const ints[] = {1, 2, 3};
  e.SetIntArray(ints, 3);
  DataFileEntry copy(e);
  e.SetArrayElementDataFromString(0, "9");
  EXPECT_EQ(copy.GetDataInString(), "3@@@1@@@2@@@3");
  copy = e;
  EXPECT_TRUE(copy == e);
}

TEST(DataFileEntry, ArrayTextErrors)
{
  DataFileEntry e;
  int const ints[] = {4, 5};
  e.SetIntArray(ints, 2);
  struct Case
  {
    char const *text;
    char const *message;
  };
  Case const cases[] = {
      {"-1@@@4", "Zero Length Array"},
      {"3@@@1@@@2", "No moreTokensToParse"},
      {"", "No moreTokensToParse"},
      // A count beyond what the text can hold is refused before allocation.
      {"2000000000@@@1", "No moreTokensToParse"},
  };
  for (Case const &c : cases)
  {
    int const err = e.SetDataFromString(c.text);
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), 161) << c.text;
    EXPECT_EQ(CustomText(err), c.message) << c.text;
    EXPECT_EQ(e.GetDataInString(), "2@@@4@@@5") << "a failed parse keeps the value";
  }
  e.SetDataType(static_cast<DataFileEntry::VariableType>(12));
  EXPECT_EQ(e.GetDataTypeInString(), "");
  EXPECT_EQ(CustomText(e.SetDataFromString("1")), "Unknown Data Type");
  int const err = e.SetDataTypeFromString("double");
  EXPECT_EQ(err, 161 | 0x8000);
  EXPECT_EQ(CustomText(err), "Unknown DataType double");
  EXPECT_EQ(e.GetDataType(), 12);
}

TEST(DataFileEntry, SettingElementsGrowsTheArray)
{
  kvx::testing::LogCapture log;
  DataFileEntry e;
  EXPECT_EQ(e.SetArrayElementDataFromString(0, "1"), 168 | 0x8000);
  EXPECT_EQ(CustomText(168 | 0x8000), "Variable is not an array type, type is 'Double'");
  log.Clear();

  e.SetDoubleArray(nullptr, 0);
  EXPECT_EQ(e.SetArrayElementDataFromString(999, "1"), 0);
  EXPECT_FALSE(log.Contains("WARNING:"));
  EXPECT_EQ(e.SetArrayElementDataFromString(1500, "2.5"), 0);
  EXPECT_EQ(e.GetNumberOfElements(), 1501);
  EXPECT_EQ(e.GetArrayElementDataInString(1500), "2.5");
  EXPECT_EQ(e.GetArrayElementDataInString(999), "1");
  EXPECT_EQ(e.GetArrayElementDataInString(3), "0");
  EXPECT_EQ(e.GetArrayElementDataInString(1501), "");
  ASSERT_EQ(log.CountContaining("WARNING:"), 1);
  EXPECT_TRUE(log.Contains("kvxDataFile, "));
  EXPECT_TRUE(
      log.Contains(": Array element 1500 request to be set, growing array to a large number!"));

  std::string const texts[] = {"a"};
  e.SetStringArray(texts, 1);
  EXPECT_EQ(e.SetArrayElementDataFromString(2, "c"), 0);
  EXPECT_EQ(e.GetDataInString(), "3@@@a@@@@@@c");

  // Indices no array can reach are refused, and the array is kept.
  for (unsigned int const i : {unsigned(DataFileEntry::MaximumGrowth), UINT_MAX})
  {
    int const err = e.SetArrayElementDataFromString(i, "x");
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), 1);
    EXPECT_EQ(e.GetNumberOfElements(), 3);
  }
}

TEST(DataFileEntry, CountSetFromOutsideNeverReachesPastTheElements)
{
  DataFileEntry e;
  float const f[] = {1, 2};
  e.SetFloatArray(f, 2);
  e.m_NumArrayElements = 1000;
  EXPECT_EQ(e.GetNumberOfElements(), 2);
  EXPECT_EQ(e.GetDataInString(), "2@@@1@@@2");
  EXPECT_EQ(e.GetArrayElementDataInString(500), "");
  e.m_NumArrayElements = 1;
  EXPECT_EQ(e.GetDataInString(), "1@@@1");
  EXPECT_EQ(e.SetArrayElementDataFromString(2, "3"), 0);
  EXPECT_EQ(e.GetDataInString(), "3@@@1@@@0@@@3");
}

TEST(DataFile, ReadFailures)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("bad.df");
  auto file = FileNamed(name);

  WriteFile(name, "#DataFile\n\nInt###a###1###\n");
  int err = file->Read();
  EXPECT_EQ(err, 161 | 0x8000);
  EXPECT_EQ(CustomText(err), "First Line of File should be file version");

  // No significant line at all: an empty file.
  WriteFile(name, "#only a comment\n\n");
  EXPECT_EQ(file->Read(), 0);
  EXPECT_EQ(file->GetNumVariables(), 0u);

  kvx::testing::LogCapture log;
  WriteFile(name, "FileVersion###1\nInt###a###1###\ndouble###b###2.5###\nInt###c###3###\n");
  err = file->Read();
  EXPECT_EQ(err, 161 | 0x8000);
  EXPECT_EQ(CustomText(err), "Unknown DataType double");
  EXPECT_EQ(log.CountContaining("ERROR:"), 2); // the line and the message lookup
  EXPECT_TRUE(log.Contains("kvxDataFile, "));
  EXPECT_TRUE(log.Contains(": Cannot parse: b###2.5###"));
  ASSERT_EQ(file->GetNumVariables(), 1u); // the variables before stay
  EXPECT_EQ(file->GetNthVariable(0).GetName(), "a");

  // A separator inside a text value: the rest of the line is not dropped
  // silently, the line is refused.
  log.Clear();
  WriteFile(name, "FileVersion###1\nString###s###left###right###\n"
                  "StringArray###t###2 left###right x###\n");
  err = file->Read();
  EXPECT_EQ(err, 161 | 0x8000);
  EXPECT_EQ(CustomText(err), "Text after the value of 's': right###");
  EXPECT_EQ(file->GetNumVariables(), 1u);
  EXPECT_TRUE(log.Contains(": Cannot parse: "));

  // A read adds to what is held.
  WriteFile(name, "FileVersion###1\nInt###d###4###\n");
  EXPECT_EQ(file->Read(), 0);
  EXPECT_EQ(file->GetNumVariables(), 2u);

  auto missing = FileNamed(dir.File("missing.df"));
  EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(missing->Read()), 25);
}

TEST(DataFile, FailedWriteKeepsTheFileOnDisk)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("vars.df");
  auto file = FileNamed(name);
  DataFileEntry good;
  good.SetName("good");
  good.SetInt(1);
  ASSERT_EQ(file->AddVariable(good), 0);
  ASSERT_EQ(file->Write(), 0);
  std::string const before = ReadFile(name);

  DataFileEntry bad;
  bad.SetName("bad");
  bad.SetDataType(static_cast<DataFileEntry::VariableType>(11));
  ASSERT_EQ(file->AddVariable(bad), 0);
  int const err = file->Write();
  EXPECT_EQ(err, 161 | 0x8000);
  EXPECT_EQ(CustomText(err), "Unknown Data Type");
  EXPECT_EQ(ReadFile(name), before);
}

TEST(DataFile, VariablesTheFormatCannotHoldAreRefusedAndNothingIsWritten)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("vars.df");
  std::string const names[] = {"a###b", "a#", "a##", "two\nlines", "cr\r"};
  std::string const texts[] = {"x###y", "x#", "x\ny", "x\r"};
  std::vector<DataFileEntry> bad;
  for (std::string const &n : names)
  {
    bad.emplace_back();
    bad.back().SetName(n);
    bad.back().SetInt(1);
  }
  for (std::string const &t : texts)
  {
    bad.emplace_back();
    bad.back().SetName("text");
    bad.back().SetString(t);
  }
  // Text elements: a separator inside, or a trailing "@" before the next one.
  std::vector<std::vector<std::string>> const arrays = {
      {"a@@@b"}, {"a@", "b"}, {"a", "b#"}, {"a\nb"}};
  for (auto const &elements : arrays)
  {
    bad.emplace_back();
    bad.back().SetName("texts");
    bad.back().SetStringArray(elements.data(), static_cast<int>(elements.size()));
  }
  for (DataFileEntry const &entry : bad)
  {
    WriteFile(name, "before");
    kvx::testing::LogCapture log;
    auto file = FileNamed(name);
    ASSERT_EQ(file->AddVariable(entry), 0);
    int const err = file->Write();
    EXPECT_EQ(kvx::ErrorHelper::GetErrorWithoutCustomMessageFlag(err), kvx::KVX_BAD_PARSE)
        << entry.GetName() << " " << entry.GetDataInString();
    EXPECT_EQ(ReadFile(name), "before") << entry.GetName();
    EXPECT_EQ(log.CountContaining("Cannot write variable"), 1) << entry.GetName();
  }
  // What the format holds still goes: separators only where they cut nothing.
  auto file = FileNamed(name);
  DataFileEntry ok;
  ok.SetName("#lead");
  ok.SetString("@@@ and # and ## inside, @ at the end@");
  ASSERT_EQ(file->AddVariable(ok), 0);
  std::string const elements[] = {"@lead", "x", "last@@"};
  ok.SetName("texts");
  ok.SetStringArray(elements, 3);
  ASSERT_EQ(file->AddVariable(ok), 0);
  ASSERT_EQ(file->Write(), 0);
  auto back = FileNamed(name);
  ASSERT_EQ(back->Read(), 0);
  ASSERT_EQ(back->GetNumVariables(), 2u);
  EXPECT_TRUE(back->GetNthVariable(0) == file->GetNthVariable(0));
  EXPECT_TRUE(back->GetNthVariable(1) == file->GetNthVariable(1));
}

TEST(DataFile, NonFiniteNumbersReadBackAsWritten)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("vars.df");
  double const inf = std::numeric_limits<double>::infinity();
  double const values[] = {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.1234567};
  auto file = FileNamed(name);
  DataFileEntry e;
  e.SetName("d");
  e.SetDoubleArray(values, 4);
  ASSERT_EQ(file->AddVariable(e), 0);
  e.SetName("f");
  e.SetFloat(-std::numeric_limits<float>::infinity());
  ASSERT_EQ(file->AddVariable(e), 0);
  ASSERT_EQ(file->Write(), 0);
  // Six significant digits, as the format has them.
  EXPECT_NE(ReadFile(name).find("DoubleArray###d###4@@@nan@@@inf@@@-inf@@@0.123457###"),
            std::string::npos)
      << ReadFile(name);
  auto back = FileNamed(name);
  ASSERT_EQ(back->Read(), 0);
  DataFileEntry const &d = back->GetNthVariable(0);
  EXPECT_TRUE(std::isnan(d.GetArrayElementAsDouble(0)));
  EXPECT_EQ(d.GetArrayElementAsDouble(1), inf);
  EXPECT_EQ(d.GetArrayElementAsDouble(2), -inf);
  EXPECT_EQ(back->GetNthVariable(1).GetFloat(), -std::numeric_limits<float>::infinity());
  // Hand-written forms of other case and with blanks before them.
  DataFileEntry h;
  h.SetDataType(DataFileEntry::kvxDouble);
  ASSERT_EQ(h.SetDataFromString(" NaN"), 0);
  EXPECT_TRUE(std::isnan(h.GetDouble()));
  ASSERT_EQ(h.SetDataFromString("-Infinity"), 0);
  EXPECT_EQ(h.GetDouble(), -inf);
  ASSERT_EQ(h.SetDataFromString("2.5"), 0);
  EXPECT_EQ(h.GetDouble(), 2.5);
}

namespace
{
// A file whose hook refuses negative ints, as derived files validate changes.
class CheckedFile : public DataFile
{
public:
  static CheckedFile *New() { return new CheckedFile; }
  int WouldSettingNthVariableBeOK(int const &, DataFileEntry const &entry) override
  {
    return entry.GetDataType() == DataFileEntry::kvxInt && entry.GetInt() < 0 ? 161 : 0;
  }
  using DataFile::PruneDuplicates;
};
} // namespace

TEST(DataFile, ChangesGoThroughTheHook)
{
  auto file = kvx::MakeNew<CheckedFile>();
  DataFileEntry e;
  e.SetName("n");
  e.SetInt(-1);
  EXPECT_EQ(file->AddVariable(e), 161);
  EXPECT_EQ(file->GetNumVariables(), 0u);
  e.SetInt(3);
  EXPECT_EQ(file->AddVariable(e), 0);
  EXPECT_FALSE(file->GetIsEdited());
  e.SetInt(-5);
  EXPECT_EQ(file->SetNthVariable(0, e), 161);
  EXPECT_FALSE(file->GetIsEdited());
  e.SetInt(5);
  EXPECT_EQ(file->SetNthVariable(0, e), 0);
  EXPECT_TRUE(file->GetIsEdited());
  EXPECT_EQ(file->GetNthVariable(0).GetInt(), 5);

  kvx::testing::LogCapture log;
  EXPECT_EQ(file->SetNthVariable(1, e), 169);
  EXPECT_EQ(file->GetNthVariable(7).GetName(), "");
  EXPECT_EQ(log.CountContaining("ERROR:"), 2);
}

TEST(DataFile, PruneDuplicates)
{
  struct Case
  {
    bool keepLast;
    std::vector<std::string> expected;
  };
  Case const cases[] = {{true, {"b:2", "a:3"}}, {false, {"a:1", "b:2"}}};
  for (Case const &c : cases)
  {
    auto file = kvx::MakeNew<CheckedFile>();
    int value = 1;
    for (char const *n : {"a", "b", "a"})
    {
      DataFileEntry e;
      e.SetName(n);
      e.SetInt(value++);
      file->AddVariable(e);
    }
    file->PruneDuplicates(c.keepLast);
    std::vector<std::string> kept;
    for (unsigned int k = 0; k < file->GetNumVariables(); ++k)
    {
      DataFileEntry const &e = file->GetNthVariable(static_cast<int>(k));
      kept.push_back(e.GetName() + ":" + e.GetDataInString());
    }
    EXPECT_EQ(kept, c.expected);
  }
}
