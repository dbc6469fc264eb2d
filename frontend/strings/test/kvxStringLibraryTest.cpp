#include "kvxStringLibrary.h"
#include "kvxTandemtrimTestSupport.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

using namespace kvx::frontend;

namespace
{
// Every string the front end asks for: captions, messages and the language
// settings of every form and workflow step.
int const g_FrontEndIds[] = {
    1,   5,   6,   8,   9,   10,  13,  21,  60,  74,  75,  105, 111, 112, 113, 114, 116,
    117, 118, 120, 121, 122, 123, 124, 125, 126, 127, 128, 133, 134, 135, 136, 137, 138,
    139, 140, 141, 142, 147, 148, 149, 150, 151, 153, 155, 156, 197, 199, 201, 202, 203,
    204, 206, 213, 225, 229, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243,
    247, 248, 249, 250, 251, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 265,
    266, 267, 269, 270, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 283, 284, 285,
    286, 287, 288, 289, 290, 291, 292, 293, 294, 295, 296, 400, 401, 402, 403, 500, 501};

std::map<int32_t, std::string> Catalog(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::string const text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<int32_t, std::string> strings;
  int bad = 0;
  EXPECT_TRUE(clsLoadString::ParseCatalog(text, strings, bad)) << path << ":" << bad;
  return strings;
}
} // namespace

TEST(StringCatalogs, TheEnglishCatalogHoldsEveryTextOfTheFrontEnd)
{
  test::CatalogInUse english(0);
  ASSERT_TRUE(english.Loaded);
  for (int id : g_FrontEndIds)
  {
    EXPECT_EQ(LoadResString(id).empty(), id == 291) << "string " << id;
  }
  std::map<int32_t, std::string> const texts = {
      {1, "Tandemtrim"},
      {111, "MS Sans Serif"},
      {112, "8"},
      {289, "18"},
      {290, "TandemtrimHelpE.chm"},
      {151, "&Open..."},
      {156, "E&xit"},
      {256, "With given ratio : (width : height)"},
      {150, "Do you want to initialize the editing data?"},
      {206, "Failed writing file."},
      {204, "There is not enough free disk space."},
      {149, "Failed to save the file."},
      {229, "The POINT correction data will be cleared because the POINT correction data count "
            "does not match. "},
      {243, " failed to start."},
      {279, "There are no projectors in the list.\nClick the button again after selecting the "
            "projectors."},
      {233, "already exists."},
      {234, "Do you want to replace it ?"},
      {400, "OFF"},
  };
  for (auto const &[id, text] : texts)
  {
    EXPECT_EQ(LoadResString(id), text) << "string " << id;
  }
  // The panel-size messages carry the placeholder their callers fill.
  for (int id : {294, 295, 296})
  {
    EXPECT_NE(LoadResString(id).find("[@]"), std::string::npos) << id;
  }
}

TEST(StringCatalogs, EveryCultureHoldsTheSameIdsAndOnlyTheLanguageSettingsDiffer)
{
  std::map<int32_t, std::string> const english = Catalog(KVX_CATALOG_DIR "/Tandemtrim.resources");
  std::map<int32_t, std::string> const japanese =
      Catalog(KVX_CATALOG_DIR "/ja-JP/Tandemtrim.resources");
  std::map<int32_t, std::string> const chinese =
      Catalog(KVX_CATALOG_DIR "/zh-CHS/Tandemtrim.resources");
  std::map<int32_t, std::string> const japaneseValues = {{1, "Tandemtrim"},
                                                         {111, "MS UI Gothic"},
                                                         {112, "9"},
                                                         {289, "14"},
                                                         {290, "TandemtrimHelpJ.chm"}};
  ASSERT_EQ(japanese.size(), english.size());
  EXPECT_EQ(chinese, english);
  for (auto const &[id, text] : english)
  {
    auto const special = japaneseValues.find(id);
    EXPECT_EQ(japanese.at(id), special == japaneseValues.end() ? text : special->second) << id;
  }
}

TEST(StringLibrary, TheCultureFolderFollowsTheLanguage)
{
  EXPECT_EQ(GetCultureFolder(0), "");
  EXPECT_EQ(GetCultureFolder(1), "ja-JP");
  EXPECT_EQ(GetCultureFolder(2), "zh-CHS");
  EXPECT_EQ(GetCultureFolder(7), "");
  EXPECT_EQ(StringLibraryPath(1), ProgramFolderPath("ja-JP/Tandemtrim.resources"));
  EXPECT_EQ(StringLibraryPath(5), ProgramFolderPath("Tandemtrim.resources"));
}

TEST(StringLibrary, JapaneseFormsGetTheFontOfTheJapaneseCatalog)
{
  test::Application();
  test::CatalogInUse japanese(1);
  ASSERT_TRUE(japanese.Loaded);
  QWidget form;
  auto *label = new QLabel("x", &form);
  ApplyFormFont(&form);
  EXPECT_EQ(label->font().family(), "MS UI Gothic");
  EXPECT_EQ(label->font().pointSize(), 9);
  EXPECT_FALSE(label->font().bold());
}

TEST(StringLibrary, EveryWidgetOfAFormGetsTheFontAndTimersAreLeftOut)
{
  test::Application();
  test::CatalogInUse english(0);
  QWidget form;
  auto *menus = new QMenuBar(&form);
  menus->addMenu("&File")->addAction("E&xit");
  auto *button = new QPushButton("Next...", &form);
  auto *nested = new QLabel("IP Address", button);
  new QTimer(&form);
  ApplyFormFont(&form);
  for (QWidget const *w : std::initializer_list<QWidget const *>{&form, menus, button, nested})
  {
    EXPECT_EQ(w->font().family(), "MS Sans Serif");
    EXPECT_EQ(w->font().pointSize(), 8);
  }
}

TEST(StringLibrary, ASizeThatIsNoNumberKeepsTheNewFontsSize)
{
  test::Application();
  test::ScratchFolder scratch;
  scratch.Write("Tandemtrim.resources", "111=Face\n112=big\n");
  auto library = std::make_unique<clsLoadString>();
  ASSERT_TRUE(library->LoadResDll(scratch.File("Tandemtrim.resources")));
  SetStringLibrary(std::move(library));
  QWidget form;
  ApplyFormFont(&form);
  EXPECT_EQ(form.font().family(), "Face");
  EXPECT_EQ(form.font().pointSize(), QFont().pointSize());
  SetControlFont(&form, 111, 18, true);
  EXPECT_EQ(form.font().pointSize(), 18);
  EXPECT_TRUE(form.font().bold());
  SetStringLibrary(nullptr);
}

TEST(clsLoadString, TextsAreCutToTheBufferLessOne)
{
  test::ScratchFolder scratch;
  std::string const long1500(1500, 'x');
  scratch.Write("c", "1=" + long1500 + "\n2=" + std::string(1023, 'y') +
                         "\n3=" + std::string(1024, 'z') + "\n4=\xE3\x81\x82\xE3\x81\x84\n");
  clsLoadString strings;
  EXPECT_EQ(strings.GetBufferSize(), 1024);
  ASSERT_TRUE(strings.LoadResDll(scratch.File("c")));
  EXPECT_EQ(strings.LoadResString(1), long1500.substr(0, 1023));
  EXPECT_EQ(strings.LoadResString(2).size(), 1023u);
  EXPECT_EQ(strings.LoadResString(3), std::string(1023, 'z'));
  strings.SetBufferSize(2);
  EXPECT_EQ(strings.LoadResString(4), "\xE3\x81\x82"); // characters, not bytes
  strings.SetBufferSize(1);
  EXPECT_EQ(strings.LoadResString(4), "");
}

TEST(clsLoadString, AFailedLoadKeepsTheCatalogHeldAndNothingFallsBack)
{
  test::ScratchFolder scratch;
  scratch.Write("good", "# comment\r\n\r\n7=Seven\\nlines \\\\ & more\r\n");
  scratch.Write("damaged", "8=Eight\nnine\n");
  scratch.Write("twice", "8=Eight\n8=Again\n");
  clsLoadString strings;
  EXPECT_EQ(strings.LoadResString(7), ""); // nothing loaded
  ASSERT_TRUE(strings.LoadResDll(scratch.File("good")));
  EXPECT_EQ(strings.LoadResString(7), "Seven\nlines \\ & more");
  EXPECT_EQ(strings.LoadResString(8), ""); // no such ID
  EXPECT_FALSE(strings.LoadResDll(scratch.File("damaged")));
  EXPECT_FALSE(strings.LoadResDll(scratch.File("twice")));
  // A culture whose folder is missing, as Chinese start-up without zh-CHS.
  EXPECT_FALSE(strings.LoadResDll(scratch.File("zh-CHS/Tandemtrim.resources")));
  EXPECT_EQ(strings.LoadResString(7), "Seven\nlines \\ & more");
  EXPECT_TRUE(strings.FreeResDll());
  EXPECT_EQ(strings.LoadResString(7), "");
}

TEST(StringLibrary, WithoutALibraryEveryLookupIsEmpty)
{
  SetStringLibrary(nullptr);
  EXPECT_EQ(LoadResString(1), "");
}
