// The address widget both list dialogs embed: the range rule, the enabling
// that follows the choice, the octets shown before the end.
#include "kvxAddressRangeEdit.h"
#include "kvxAddressInput.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxProjectorLists.h"
#include "kvxSettingDialog.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace kvx
{
namespace lanscout
{
namespace
{
uint32_t Address(char const *dotted)
{
  in_addr a{};
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

TEST(AddressRangeEditTest, RangeEndTakesAnEndOctetNotBelowTheStart)
{
  struct Case
  {
    char const *Start;
    char const *EndOctet;
    char const *End; // "0.0.0.0": refused
  };
  Case const cases[] = {
      {"192.168.1.20", "20", "192.168.1.20"}, {"192.168.1.20", "255", "192.168.1.255"},
      {"192.168.1.20", "19", "0.0.0.0"},      {"192.168.1.20", "0", "0.0.0.0"},
      {"192.168.1.20", "256", "0.0.0.0"},     {"192.168.1.20", "", "0.0.0.0"},
      {"192.168.1.20", "0020", "0.0.0.0"},    {"255.255.255.1", "9", "0.0.0.0"},
      {"10.0.0.1", "1", "10.0.0.1"},
  };
  for (Case const &c : cases)
    EXPECT_EQ(RangeEnd(Address(c.Start), c.EndOctet), Address(c.End))
        << c.Start << " " << c.EndOctet;
}

TEST(AddressRangeEditTest, TheEndFollowsTheChoiceAndTheOctetsTheAddress)
{
  test::Application();
  AddressRangeEdit edit({"one", "range", "start", "end"});
  int choices = 0, addresses = 0;
  edit.OnChoice = [&] { ++choices; };
  edit.OnAddress = [&] { ++addresses; };
  edit.Single()->setChecked(true);
  edit.Watch();
  EXPECT_EQ(choices, 1);
  EXPECT_EQ(addresses, 1);
  EXPECT_FALSE(edit.EndOctet()->isEnabled());
  EXPECT_FALSE(edit.Octet(0)->isEnabled());
  edit.Range()->setChecked(true);
  EXPECT_TRUE(edit.EndOctet()->isEnabled());
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(edit.Octet(i)->isEnabled()) << i;
  edit.Address()->SetText("10.1.2.3");
  EXPECT_EQ(edit.Octet(0)->text(), "10");
  EXPECT_EQ(edit.Octet(1)->text(), "1");
  EXPECT_EQ(edit.Octet(2)->text(), "2");
  EXPECT_GE(addresses, 2);
  edit.Address()->SetText("10..2.3");
  EXPECT_EQ(edit.Octet(1)->text(), "");
  edit.Single()->setChecked(true);
  EXPECT_FALSE(edit.EndOctet()->isEnabled());
  EXPECT_GE(choices, 3);
}

TEST(AddressRangeEditTest, BothDialogsEmbedTheOneWidget)
{
  test::DialogScope scope;
  AddressInput input(ProjectorLists::UserList);
  SettingDialog setting(ProjectorLists::UserList, nullptr);
  for (QWidget *dialog : {static_cast<QWidget *>(&input), static_cast<QWidget *>(&setting)})
  {
    auto *edit =
        dynamic_cast<AddressRangeEdit *>(dialog == &input ? input.AddressEdit()->parentWidget()
                                                          : setting.AddressEdit()->parentWidget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget(), dialog);
  }
  // Each with its own captions.
  EXPECT_EQ(input.RangeButton()->text(), "Search specifying range");
  EXPECT_EQ(setting.RangeButton()->text(), "Specify range");
}
} // namespace
} // namespace lanscout
} // namespace kvx
