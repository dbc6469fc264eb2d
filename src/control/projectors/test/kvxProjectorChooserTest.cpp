#include "kvxProjectorChooser.h"

#include "kvxProjectorConnection.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A chooser of the test's own, filled from the test's file; the process's
// one instance reads its file only once.
class Table : public kvx::ProjectorChooser
{
public:
  explicit Table(std::string const &contents)
  {
    kvx::testing::WriteFile(m_Dir.File("SupportedProjectors.txt"), contents);
    ReadSupportedProjectors(m_Dir.File("SupportedProjectors.txt"));
  }
  Table() { ReadSupportedProjectors(m_Dir.File("missing.txt")); }
  int Makes() const { return m_Makes.GetCount(); }
  std::wstring Make(int i) const { return m_Makes.Get()[i]; }
  int Models(std::wstring const &make) const
  {
    MakeEntry const *e = FindMake(make);
    return e ? e->Models.GetCount() : -1;
  }
  int ModelRoom(std::wstring const &make) const
  {
    MakeEntry const *e = FindMake(make);
    return e ? e->Models.GetRoom() : -1;
  }
  std::wstring Type(std::wstring const &make, std::wstring const &model) const
  {
    return Translate(make, model);
  }
  using ProjectorChooser::GetNumStringsInArray;
  using ProjectorChooser::GetProjectorChooser;
  using ProjectorChooser::NocaseCmp;

private:
  kvx::testing::ScratchDir m_Dir;
};

std::wstring NameOf(kvx::ProjectorConnection *driver)
{
  wchar_t name[128] = L"";
  driver->GetName(name);
  return name;
}

TEST(ProjectorChooser, AMakeSplitOverTheFileIsListedTwiceAndSearchedWhole)
{
  Table const table("Vyr LX-1 FakeProjector\nVyr LX-2 SanyoXP46Projector\n"
                    "Sanyo PLV-Z5 SanyoEF60Projector\n"
                    "Vyr LX-3\tToshibaTDPEW25Projector\n");
  ASSERT_EQ(table.Makes(), 3);
  EXPECT_EQ(table.Make(0), L"Vyr");
  EXPECT_EQ(table.Make(1), L"Sanyo");
  EXPECT_EQ(table.Make(2), L"Vyr");
  EXPECT_EQ(table.Make(3), L"") << "the make list is closed by an empty string";
  EXPECT_EQ(table.Models(L"Vyr"), 2) << "the first run of the make is the one counted";
  EXPECT_EQ(table.Type(L"Vyr", L"LX-3"), L"ToshibaTDPEW25Projector");
  EXPECT_EQ(table.Type(L"Sanyo", L"PLV-Z5"), L"SanyoEF60Projector");
}

TEST(ProjectorChooser, LookUpsCompareExactly)
{
  Table const table("Vyr LX-1 FakeProjector\n");
  struct Case
  {
    wchar_t const *make;
    wchar_t const *model;
    wchar_t const *type;
  } const cases[] = {
      {L"Vyr", L"LX-1", L"FakeProjector"},    {L"vyr", L"LX-1", L"UnknownProjector"},
      {L"Vyr", L"lx-1", L"UnknownProjector"}, {L"Vyr", L"LX-2", L"UnknownProjector"},
      {L"", L"", L"UnknownProjector"},
  };
  for (auto const &c : cases)
  {
    EXPECT_EQ(table.Type(c.make, c.model), c.type) << c.make << " " << c.model;
  }
  EXPECT_EQ(table.Models(L"VYR"), -1);
}

TEST(ProjectorChooser, ArraysGrowByTenAndKeepRoomForTheClosingString)
{
  std::string file;
  for (int i = 1; i <= 12; ++i)
  {
    file += "Vyr M" + std::to_string(i) + " Type" + std::to_string(i) + "\n";
  }
  file += "Nine N1 T1 Nine N2 T2 Nine N3 T3 Nine N4 T4 Nine N5 T5 Nine N6 T6 Nine N7 T7 "
          "Nine N8 T8 Nine N9 T9";
  Table const table(file);
  EXPECT_EQ(table.Models(L"Vyr"), 12);
  EXPECT_EQ(table.ModelRoom(L"Vyr"), 20);
  EXPECT_EQ(table.Type(L"Vyr", L"M12"), L"Type12");
  EXPECT_EQ(table.Models(L"Nine"), 9);
  EXPECT_EQ(table.ModelRoom(L"Nine"), 10) << "nine models and the closing string fit in ten";
}

TEST(ProjectorChooser, APartialLastRecordIsDroppedAndAMissingFileGivesNoMakes)
{
  Table const partial("Vyr LX-1 FakeProjector\nSanyo PLV-Z5");
  EXPECT_EQ(partial.Makes(), 1);
  EXPECT_EQ(partial.Models(L"Sanyo"), -1);

  Table const missing;
  EXPECT_EQ(missing.Makes(), 0);
  EXPECT_EQ(missing.Type(L"Vyr", L"LX-1"), L"UnknownProjector");
}

TEST(ProjectorChooser, DriversAreCreatedByTheirExactTypeName)
{
  struct Case
  {
    char const *type;
    char const *className;
  } const cases[] = {
      {"BarcoSIM5Projector", "BarcoSIM5Projector"},
      {"DigitalProjectioniVision20Projector", "DigitalProjectioniVision20Projector"},
      {"ProjectionDesignF3", "F3Projector"},
      {"HitachiCPSeriesProjector", "HitachiCPSeriesProjector"},
      {"DeltaProjector", "DeltaProjector"},
      {"EikiEIP3000NProjector", "EikiEIP3000NProjector"},
      {"EikiLCX71Projector", "EikiLCX71Projector"},
      {"JVCRS1Projector", "JVCRS1Projector"},
      {"JVCRS20Projector", "JVCRS20Projector"},
      {"HitachiCPA100Projector", "HitachiCPA100Projector"},
      {"ProjectionDesignF20Projector", "ProjectionDesignF20Projector"},
      {"MitsubishiXD460Projector", "MitsubishiXD460Projector"},
      {"MitsubishiHD1000Projector", "MitsubishiHD1000Projector"},
      {"SanyoEF60Projector", "SanyoEF60Projector"},
      {"SanyoEF60TCPProjector", "SanyoEF60TCPProjector"},
      {"SanyoXP46Projector", "SanyoXP46Projector"},
      {"ToshibaTDPEW25Projector", "ToshibaTDPEW25Projector"},
      {"FakeProjector", "FakeProjector"},
      {"fakeprojector", "ExtensibleRS232Projector"},
      {"LightspeedInfocusProjector", "ExtensibleRS232Projector"},
      {"OptomaEP910Projector.txt", "ExtensibleRS232Projector"},
  };
  for (auto const &c : cases)
  {
    auto driver = kvx::SmartPointer<kvx::ProjectorConnection>::Take(
        kvx::ProjectorChooser::GetProjectorConnection(c.type));
    ASSERT_TRUE(driver) << c.type;
    EXPECT_STREQ(driver->GetClassName(), c.className) << c.type;
    EXPECT_EQ(driver->GetReferenceCount(), 1) << c.type;
  }
  auto fake = kvx::SmartPointer<kvx::ProjectorConnection>::Take(
      kvx::ProjectorChooser::GetProjectorConnection("FakeProjector"));
  EXPECT_EQ(NameOf(fake), L"Fake Projector");
}

TEST(ProjectorChooser, TheConfiguredTypeIsCreatedWithoutAType)
{
  {
    kvx::testing::ScopedSettings settings("ProjectorType = FakeProjector\n");
    auto driver = kvx::SmartPointer<kvx::ProjectorConnection>::Take(
        kvx::ProjectorChooser::GetProjectorConnection());
    EXPECT_STREQ(driver->GetClassName(), "FakeProjector");
  }
  kvx::testing::ScopedSettings none("");
  auto driver = kvx::SmartPointer<kvx::ProjectorConnection>::Take(
      kvx::ProjectorChooser::GetProjectorConnection());
  EXPECT_STREQ(driver->GetClassName(), "F3Projector");
}

TEST(ProjectorChooser, TheProcessHasOneTableWhoeverAsksFirst)
{
  std::vector<kvx::ProjectorChooser *> seen(8, nullptr);
  std::vector<std::thread> askers;
  for (size_t i = 0; i < seen.size(); ++i)
  {
    askers.emplace_back([&seen, i] { seen[i] = Table::GetProjectorChooser(); });
  }
  for (auto &t : askers)
  {
    t.join();
  }
  EXPECT_EQ(std::set<kvx::ProjectorChooser *>(seen.begin(), seen.end()).size(), 1u);
  int const makes = kvx::ProjectorChooser::GetNumberOfProjectorMakes();
  EXPECT_EQ(Table::GetNumStringsInArray(kvx::ProjectorChooser::GetNamesOfProjectorMakes()), makes);
}

TEST(ProjectorChooser, NocaseCmpOrdersByUpperCase)
{
  struct Case
  {
    wchar_t const *a;
    wchar_t const *b;
    int expected;
  } const cases[] = {
      {L"vyr", L"VYR", 0}, {L"abc", L"ABD", -1}, {L"b", L"A", 1},
      {L"ab", L"abc", -1}, {L"abc", L"ab", 1},   {L"", L"", 0},
  };
  for (auto const &c : cases)
  {
    EXPECT_EQ(Table::NocaseCmp(c.a, c.b), c.expected) << c.a << " " << c.b;
  }
  std::wstring const names[] = {L"one", L"two", L""};
  EXPECT_EQ(Table::GetNumStringsInArray(names), 2);
  EXPECT_EQ(Table::GetNumStringsInArray(nullptr), 0);
}
} // namespace
