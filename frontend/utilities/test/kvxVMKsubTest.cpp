#include "kvxVMKsub.h"
#include "kvxScriptedFormServices.h"
#include "kvxTandemtrimTestSupport.h"
#include "kvxVMKglobal.h"

#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kvx::frontend;

TEST(VMKsub, HexTextBecomesFrameBytesWithTheChecksum)
{
  std::vector<uint8_t> frame(8, 0xEE);
  EXPECT_EQ(HexTextToBytes(frame, 0, "03B10000020C"), 6);
  EXPECT_EQ(HexTextToBytes(frame, 6, "05"), 7);
  EXPECT_EQ(HexTextToBytes(frame, 7, "cs"), 8);
  EXPECT_EQ(frame, (std::vector<uint8_t>{0x03, 0xB1, 0x00, 0x00, 0x02, 0x0C, 0x05, 0xC7}));

  std::vector<uint8_t> other(7, 0);
  EXPECT_EQ(HexTextToBytes(other, 0, "00bf00000100CS"), 7);
  EXPECT_EQ(other.back(), 0xC0);

  // Bad input writes nothing.
  std::vector<uint8_t> const before = other;
  EXPECT_EQ(HexTextToBytes(other, 0, "0G"), -1);
  EXPECT_EQ(HexTextToBytes(other, 6, "0102"), -1);
  EXPECT_EQ(HexTextToBytes(other, -1, "01"), -1);
  EXPECT_EQ(other, before);

  EXPECT_EQ(ChecksumBefore({0xFF, 0x02}, 2), 0x01);
  EXPECT_EQ(ChecksumBefore({0xFF, 0x02}, 1), 0xFF);
  EXPECT_EQ(ChecksumBefore({0xFF, 0x02}, 9), 0x01);
}

TEST(VMKsub, NumbersToLittleEndianHex)
{
  EXPECT_EQ(NumberToLittleEndianHex(0x5A0C, 4, 2), "0C5A");
  EXPECT_EQ(NumberToLittleEndianHex(12, 2, 2), "0C");
  EXPECT_EQ(NumberToLittleEndianHex(0x12345678, 8, 2), "78563412");
  EXPECT_EQ(NumberToLittleEndianHex(0x1ABC, 4, 4), "1ABC");
  EXPECT_EQ(NumberToLittleEndianHex(0x123, 3, 2), "3"
                                                  "12");
}

TEST(VMKsub, TextsToAndFromByteBuffers)
{
  std::vector<uint8_t> name(17, 0xAA);
  TextToBytes(name, "PJ-1");
  EXPECT_EQ(std::string(name.begin(), name.begin() + 4), "PJ-1");
  EXPECT_EQ(name[4], 0);
  EXPECT_EQ(name[15], 0);
  EXPECT_EQ(name[16], 0xAA); // the last element stays
  TextToBytes(name, std::string(20, 'x'));
  EXPECT_EQ(name[15], 'x');
  EXPECT_EQ(BytesToText(name, 0), std::string(16, 'x') + "\xC2\xAA");

  EXPECT_EQ(BytesToText({0x41, 0x42, 0x00, 0x43}, 0), "AB");
  EXPECT_EQ(BytesToText({0x41, 0x42, 0x00, 0x43}, 3), "C");
  EXPECT_EQ(BytesToText({0x41}, 5), "");
  EXPECT_EQ(BytesToText(std::vector<uint8_t>(600, 'a'), 0).size(), 512u);
  // Latin-1 both ways.
  std::vector<uint8_t> accented(4, 0);
  TextToBytes(accented, "\xC3\xA9t\xC3\xA9");
  EXPECT_EQ(accented, (std::vector<uint8_t>{0xE9, 't', 0xE9, 0}));
  EXPECT_EQ(BytesToText(accented, 0), "\xC3\xA9t\xC3\xA9");
}

TEST(VMKsub, SplitCommandLineGroupsQuotesAndKeepsTenArguments)
{
  EXPECT_EQ(SplitCommandLine("/L=JP \"a b\" c"), (std::vector<std::string>{"/L=JP", "a b", "c"}));
  EXPECT_EQ(SplitCommandLine("  one\t\ttwo  "), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(SplitCommandLine("x\"y z\"w"), (std::vector<std::string>{"xy zw"}));
  EXPECT_EQ(SplitCommandLine("\"\""), (std::vector<std::string>{""}));
  EXPECT_TRUE(SplitCommandLine("").empty());
  EXPECT_EQ(SplitCommandLine("1 2 3 4 5 6 7 8 9 10 11"),
            (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_EQ(SplitCommandLine("a b c", 2), (std::vector<std::string>{"a", "b"}));
}

TEST(VMKsub, DigitTextsAndVersions)
{
  EXPECT_TRUE(IsDigitText("0123", false, false));
  EXPECT_FALSE(IsDigitText("", true, true));
  EXPECT_FALSE(IsDigitText("-1", false, false));
  EXPECT_TRUE(IsDigitText("-1.5", true, true));
  EXPECT_FALSE(IsDigitText("1.5", true, false));
  EXPECT_FALSE(IsDigitText("1 ", true, true));

  EXPECT_EQ(MajorMinorVersion("1.03.0023"), "1.03");
  EXPECT_EQ(MajorMinorVersion("2.0"), "2.0");
  EXPECT_EQ(MajorMinorVersion("1.2.3.4"), "1.2");
  EXPECT_EQ(MajorMinorVersion("7"), "7");
}

TEST(VMKsub, IPv4AddressesOfProjectors)
{
  struct Case
  {
    char const *Text;
    bool Valid;
  } const cases[] = {
      {"", true},          {"192.0.2.20", true},  {"0.1.2.3", false},        {"10.0.0.255", false},
      {"10.0.0", false},   {"10.0.0.1.5", false}, {"10.a.0.1", false},       {"127.0.0.1", false},
      {"127.0.0.2", true}, {"10.256.0.1", false}, {"223.255.255.254", true}, {"224.0.0.1", false},
      {"10..0.1", false},  {"10.0.0.", false},    {" 10.0.0.1", false},      {"10.0.0.0001", false},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(IsValidIPv4(c.Text), c.Valid) << c.Text;
  }
}

TEST(VMKglobal, BusyMarksOnlyTheOuterTarget)
{
  test::Application();
  ScriptedFormServices services;
  services.Pointer.Pointer = kvx::forms::BusyPointer::Arrow;
  QWidget form;
  QPushButton button(&form);
  BeginBusy(&form);
  EXPECT_EQ(services.Pointer.Pointer, kvx::forms::BusyPointer::Hourglass);
  EXPECT_FALSE(form.isEnabled());
  BeginBusy(&button); // the hourglass already shows: nothing changes
  EXPECT_TRUE(button.isEnabledTo(&form));
  EndBusy(&form);
  EXPECT_TRUE(form.isEnabled());
  EXPECT_EQ(services.Pointer.Pointer, kvx::forms::BusyPointer::Arrow);
  EndBusy(&button); // not busy: nothing happens
  EXPECT_EQ(services.Pointer.Pointer, kvx::forms::BusyPointer::Arrow);
}
