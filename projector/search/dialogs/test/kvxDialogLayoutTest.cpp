// Every dialog of the search library at its default size, in English and
// in Japanese, with projectors of the longest names listed: each visible
// widget lies inside its parent and shows its text whole.
#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxLayoutCheck.h"
#include "kvxListEditor.h"
#include "kvxProjectorLists.h"
#include "kvxSearchDialog.h"
#include "kvxSearchReplies.h"
#include "kvxSelectionDialog.h"
#include "kvxSelectionObject.h"
#include "kvxSettingDialog.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstring>

namespace kvx
{
namespace lanscout
{
namespace
{
// A search result of a projector with a 32-character name.
std::vector<uint8_t> LongResult(int host)
{
  std::vector<uint8_t> r(256, 0);
  SearchReplies::PutMagic(r.data());
  SearchReplies::Put32(r.data(), 20, 32);
  std::string const address = "192.168.100." + std::to_string(host);
  std::memcpy(r.data() + 32, address.data(), address.size());
  std::string const name = "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM" + std::to_string(10 + host);
  std::memcpy(r.data() + 96, name.data(), 32);
  r[91] = 1;
  return r;
}

class DialogLayoutTest : public ::testing::TestWithParam<int>
{
protected:
  void SetUp() override { LanscoutStrings::SetLanguage(GetParam()); }
  void TearDown() override { LanscoutStrings::SetLanguage(1); }

  static void Check(QWidget *dialog, std::string const &what)
  {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();
    for (std::string const &problem : forms::LayoutCheck::Problems(dialog))
      ADD_FAILURE() << what << ": " << problem;
    dialog->hide();
  }

  test::DialogScope scope;
};

TEST_P(DialogLayoutTest, TheSelectionDialogsShowEveryWidgetWhole)
{
  for (uint32_t options : {0u, 0x80u, 0x2000u, 0x4u})
  {
    void *handle = ConnectSelectCreate(options, nullptr, GetParam(), nullptr);
    auto *selection = static_cast<SelectionObject *>(handle);
    ASSERT_EQ(ConnectSelectStart(handle, [](int, int, void *, intptr_t, intptr_t) { return 0; }),
              1);
    for (int host = 1; host <= 3; ++host)
      selection->TakeResult(LongResult(host));
    Check(selection->Dialog(), "options " + std::to_string(options));
    ConnectSelectDestroy(handle);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_P(DialogLayoutTest, TheListDialogsShowEveryWidgetWhole)
{
  {
    SearchDialog search;
    for (int host = 1; host <= 3; ++host)
      search.TakeResult(LongResult(host));
    Check(&search, "search");
  }
  for (int list : {ProjectorLists::UserList, ProjectorLists::GroupList})
  {
    AddressInput address(list);
    Check(&address, "address " + std::to_string(list));
    SettingDialog setting(list, nullptr);
    Check(&setting, "setting " + std::to_string(list));
    ListEditor editor(list);
    Check(&editor, "list " + std::to_string(list));
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLayoutTest, ::testing::Values(1, 0),
                         [](::testing::TestParamInfo<int> const &info)
                         { return info.param == 0 ? "Japanese" : "English"; });
} // namespace
} // namespace lanscout
} // namespace kvx
