// The stacking data file's points and sections: a point that is no number
// and a section without its whole grid are refused, and what the front end
// saves reads back.
#include "kvxScriptedFormServices.h"
#include "kvxSettingsRecord.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxvrtfile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
using namespace kvx::frontend;

// A section of a 2 x 1 grid with the given two point lines.
std::string Section(int k, std::string const &points)
{
  return "[Projector" + std::to_string(k) + "]\n0\n2\n1\n1024\n768\n1024\n768\n1\n1\n1\n1\n" +
         points;
}

std::string File(std::string const &sections)
{
  return "[Tandemtrim Data File]\n[MasterProjector]\n0\n" + sections;
}

class StackFileNumbersTest : public ::testing::Test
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

  test::ScratchFolder m_Scratch;
  test::CatalogInUse m_Catalog;
  ScriptedFormServices m_Services;
};

TEST_F(StackFileNumbersTest, APointThatIsNoNumberIsRefused)
{
  struct Case
  {
    std::string Point;
    int32_t Expected;
  } const cases[] = {
      {"640.25\t-0.125", 0}, {"1.5e3\t-1E-2", 0}, {" 7 \t 8 ", 0}, {"640,25\t1", -1},
      {"]1280\t1", -1},      {"1\tx800", -1},     {"\t5", -1},     {"5\t", -1},
      {"  ; 5\t6", -1},      {".5\t1", -1},       {"5.\t1", -1},   {"1e\t1", -1},
      {"1e99999\t1", -1},    {"--1\t1", -1},      {"1\t2\t3", -1}, {"0x10\t1", -1},
  };
  for (Case const &c : cases)
  {
    StackData().ProjectorCount = 3;
    EXPECT_EQ(ReadStackFile(Put(File(Section(1, "0\t0\n" + c.Point + "\n")))), c.Expected)
        << c.Point;
    if (c.Expected == 0)
    {
      EXPECT_EQ(StackData().ProjectorCount, 1) << c.Point;
    }
    else
    {
      EXPECT_EQ(StackData().ProjectorCount, 3) << c.Point;
    }
  }
}

TEST_F(StackFileNumbersTest, EverySectionMustHoldItsWholeGrid)
{
  std::string const whole = "0\t0\n1\t1\n";
  EXPECT_EQ(ReadStackFile(Put(File(Section(1, whole) + Section(2, whole)))), 0);
  EXPECT_EQ(StackData().ProjectorCount, 2);
  StackData().ProjectorCount = 3;
  // The first section of two header lines, then a whole second one.
  EXPECT_EQ(ReadStackFile(Put(File("[Projector1]\n0\n2\n" + Section(2, whole)))), -1);
  EXPECT_EQ(ReadStackFile(Put(File(Section(1, "0\t0\n") + Section(2, whole)))), -1);
  EXPECT_EQ(ReadStackFile(Put(File(Section(1, whole + "2\t2\n") + Section(2, whole)))), -1);
  EXPECT_EQ(StackData().ProjectorCount, 3);
}

TEST_F(StackFileNumbersTest, WhatCannotBeReadAgainIsNotSaved)
{
  std::string const path = m_Scratch.File("out.vrxs");
  ASSERT_EQ(ReadStackFile(Put(File(Section(1, "0\t0\n1\t1\n")))), 0);
  ASSERT_EQ(WriteStackFile(path), 0);
  EXPECT_EQ(ReadStackFile(path), 0);
  std::filesystem::remove(path);

  struct Case
  {
    char const *Name;
    void (*Spoil)(StackProjector &);
  } const cases[] = {
      {"a point text no number", [](StackProjector &p) { p.PointXText[1] = "; 1"; }},
      {"a point text with a tab", [](StackProjector &p) { p.PointYText[0] = "1\t2"; }},
      {"a point text with blanks", [](StackProjector &p) { p.PointYText[0] = " 1"; }},
      {"fewer point texts", [](StackProjector &p) { p.PointXText.resize(1); }},
      {"no rows", [](StackProjector &p) { p.Rows = 0; }},
  };
  StackDataRecord const read = StackData();
  for (Case const &c : cases)
  {
    StackData() = read;
    c.Spoil(StackData().Projectors[0]);
    m_Services.Boxes.Shown.clear();
    EXPECT_EQ(WriteStackFile(path), -1) << c.Name;
    EXPECT_FALSE(std::filesystem::exists(path)) << c.Name;
    ASSERT_EQ(m_Services.Boxes.Shown.size(), 1u) << c.Name;
    EXPECT_EQ(m_Services.Boxes.Shown[0].Text, "Failed writing file.");
  }
  // A count of projectors beyond the sections read has no grid to write.
  StackData() = read;
  StackData().ProjectorCount = 2;
  EXPECT_EQ(WriteStackFile(path), -1);
}
} // namespace
