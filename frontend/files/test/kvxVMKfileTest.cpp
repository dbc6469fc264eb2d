#include "kvxVMKfile.h"
#include "kvxScriptedFormServices.h"
#include "kvxTandemtrimTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/stat.h>

using namespace kvx::frontend;
using kvx::forms::MessageBoxes;
using kvx::forms::ScriptedFileDialogs;

namespace
{
struct FileFixture : ::testing::Test
{
  test::ScratchFolder Scratch;
  test::CatalogInUse English;
  ScriptedFormServices Services;
  int64_t Free = 1 << 20;
  int Writes = 0;

  FileFixture()
  {
    SetFreeSpaceQuery([this](std::string const &) { return Free; });
  }
  ~FileFixture() override { SetFreeSpaceQuery(nullptr); }

  bool Save(std::string const &name, bool succeeds = true)
  {
    return SaveFileByType(Scratch.File(name), "ini",
                          [&](std::ostream &out)
                          {
                            ++Writes;
                            out << "[Settings]\r\nFilePath=/data\r\n";
                            return succeeds;
                          });
  }

  std::vector<std::string> Texts() const
  {
    std::vector<std::string> texts;
    for (auto const &box : Services.Boxes.Shown)
    {
      texts.push_back(box.Text);
    }
    return texts;
  }

  bool Exists(std::string const &name) const
  {
    struct stat st;
    return ::lstat(Scratch.File(name).c_str(), &st) == 0;
  }
};
} // namespace

TEST_F(FileFixture, SaveWritesTheFileThroughTheWriter)
{
  Scratch.Write("Tandemtrim.ini", std::string(5000, 'o'));
  EXPECT_TRUE(Save("Tandemtrim.ini"));
  EXPECT_EQ(Scratch.Read("Tandemtrim.ini"), "[Settings]\r\nFilePath=/data\r\n");
  EXPECT_TRUE(Save("New.ini"));
  EXPECT_TRUE(Exists("New.ini"));
  EXPECT_TRUE(Services.Boxes.Shown.empty());
  EXPECT_FALSE(SaveFileByType(Scratch.File("x.vrxs"), "vrxs", [](std::ostream &) { return true; }));
  EXPECT_FALSE(Exists("x.vrxs"));
}

TEST_F(FileFixture, AReadOnlyFileIsRefusedAndLeftUnchanged)
{
  Scratch.Write("Tandemtrim.ini", "old");
  ASSERT_EQ(::chmod(Scratch.File("Tandemtrim.ini").c_str(), 0444), 0);
  EXPECT_FALSE(Save("Tandemtrim.ini"));
  EXPECT_EQ(Scratch.Read("Tandemtrim.ini"), "old");
  EXPECT_EQ(Writes, 0);
  ASSERT_EQ(Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(Services.Boxes.Shown[0].Text, "Failed writing file.");
  EXPECT_EQ(Services.Boxes.Shown[0].Title, "Tandemtrim");
  EXPECT_EQ(Services.Boxes.Shown[0].Style, 16);

  // A folder or a symbolic link at the path is refused the same way.
  ASSERT_EQ(::mkdir(Scratch.File("folder.ini").c_str(), 0755), 0);
  ASSERT_EQ(::symlink(Scratch.File("New.ini").c_str(), Scratch.File("link.ini").c_str()), 0);
  EXPECT_FALSE(Save("folder.ini"));
  EXPECT_FALSE(Save("link.ini"));
  EXPECT_FALSE(Exists("New.ini"));
  EXPECT_EQ(Texts(), (std::vector<std::string>(3, "Failed writing file.")));
}

TEST_F(FileFixture, TheSaveNeedsTwoKilobytesFree)
{
  Scratch.Write("Tandemtrim.ini", "old");
  Free = 2047;
  EXPECT_FALSE(Save("Tandemtrim.ini"));
  EXPECT_FALSE(Save("Created.ini"));
  EXPECT_EQ(Scratch.Read("Tandemtrim.ini"), "old");
  EXPECT_FALSE(Exists("Created.ini")); // the failed save takes its file away
  EXPECT_EQ(Texts(), (std::vector<std::string>(2, "There is not enough free disk space.")));
  Free = 2048;
  EXPECT_TRUE(Save("Tandemtrim.ini"));
  EXPECT_EQ(Services.Boxes.Shown.size(), 2u);
}

TEST_F(FileFixture, AWriterThatFailsLeavesNoFileTheSaveCreated)
{
  Scratch.Write("Tandemtrim.ini", "old");
  EXPECT_FALSE(Save("Tandemtrim.ini", false));
  EXPECT_EQ(Scratch.Read("Tandemtrim.ini"), "old");
  EXPECT_FALSE(Save("Created.ini", false));
  EXPECT_FALSE(Exists("Created.ini"));
  EXPECT_FALSE(Save("missing/Tandemtrim.ini"));
  EXPECT_EQ(Texts(), (std::vector<std::string>(3, "Failed to save the file.")));
}

TEST(VMKfile, ExtensionsAndPathParts)
{
  struct Case
  {
    char const *Path;
    char const *Result;
  } const cases[] = {
      {"/data/run", "/data/run.vrxs"},
      {"/data/run.VRXS", "/data/run.vrxs"},
      {"/data/plan.txt", "/data/plan.txt.vrxs"},
      {"/data.d/run", "/data.d/run.vrxs"},
      {"PLAN.VRXS", "PLAN.vrxs"},
      {"/data/.vrxs", "/data/.vrxs.vrxs"},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(EnsureExtension(c.Path, "vrxs"), c.Result) << c.Path;
  }
  EXPECT_EQ(FileNamePart("run.vrxs"), "run.vrxs");
  EXPECT_EQ(DirectoryPart("run.vrxs"), "");
  EXPECT_EQ(DirectoryPart(""), "");
  EXPECT_EQ(FileNamePart("/data/run.vrxs"), "run.vrxs");
  EXPECT_EQ(DirectoryPart("/data/run.vrxs"), "/data/");
}

TEST_F(FileFixture, AnExistingFileAnsweredNoReopensTheSaveDialog)
{
  Scratch.Write("run.vrxs", "stack");
  kvx::forms::FileDialog dialog;
  dialog.Filter = StackFileFilter;
  dialog.FileName = "*.vrxs";
  Services.Dialogs.Answers = {Scratch.File("run.VRXS"), ScriptedFileDialogs::Cancel};
  Services.Boxes.Answers = {MessageBoxes::AnswerNo};
  EXPECT_EQ(ShowSaveDialog(dialog, "", "vrxs"), "");
  ASSERT_EQ(Services.Dialogs.Shown.size(), 2u);
  EXPECT_EQ(Services.Dialogs.Shown[0].FileName, "*.vrxs");
  EXPECT_EQ(Services.Dialogs.Shown[1].FileName, Scratch.File("run.VRXS"));
  ASSERT_EQ(Services.Boxes.Shown.size(), 1u);
  EXPECT_EQ(Services.Boxes.Shown[0].Text,
            Scratch.File("run.vrxs") + " already exists.\r\nDo you want to replace it ?");
  EXPECT_EQ(Services.Boxes.Shown[0].Style, 52);

  // Yes takes the file; a new name is taken without a question.
  Services.Dialogs.Answers = {Scratch.File("run"), Scratch.File("fresh")};
  Services.Boxes.Answers = {MessageBoxes::AnswerYes};
  EXPECT_EQ(ShowSaveDialog(dialog, "", "vrxs"), Scratch.File("run.vrxs"));
  EXPECT_EQ(ShowSaveDialog(dialog, "", "vrxs"), Scratch.File("fresh.vrxs"));
  EXPECT_EQ(Services.Boxes.Shown.size(), 2u);
}

TEST_F(FileFixture, DialogsStartInTheirFolderOrTheDefaultOne)
{
  kvx::forms::FileDialog dialog;
  dialog.FileName = "*.vrxs";
  Services.Dialogs.Answers = {Scratch.File("a.vrxs")};
  EXPECT_EQ(ShowOpenDialog(dialog, ""), Scratch.File("a.vrxs"));
  std::string const folder = Scratch.File("data/Vyr Projector Toolchest/Tandemtrim/");
  EXPECT_EQ(Services.Dialogs.Shown[0].InitDir, folder);
  EXPECT_EQ(Services.Dialogs.Shown[0].FileName, "");
  struct stat st;
  EXPECT_EQ(::stat(folder.c_str(), &st), 0); // created for the dialog

  dialog.InitDir = "";
  dialog.FileName = "/elsewhere/b.vrxs";
  EXPECT_EQ(ShowOpenDialog(dialog, ""), ""); // cancelled
  EXPECT_EQ(Services.Dialogs.Shown[1].InitDir, "/elsewhere/");
  dialog.InitDir = "/kept/";
  EXPECT_EQ(ShowSaveDialog(dialog, "name", "vrxs"), "");
  EXPECT_EQ(Services.Dialogs.Shown[2].InitDir, "/kept/");
  EXPECT_EQ(Services.Dialogs.Shown[2].FileName, "name");
}

TEST(VMKfile, FreeSpaceComesFromTheFileSystemUnlessReplaced)
{
  test::ScratchFolder scratch;
  EXPECT_GT(FreeSpaceOf(scratch.File("Tandemtrim.ini")), 2048);
  EXPECT_LT(FreeSpaceOf("/no/such/folder/Tandemtrim.ini"), 0);
  SetFreeSpaceQuery([](std::string const &) { return int64_t(7); });
  EXPECT_EQ(FreeSpaceOf(scratch.File("Tandemtrim.ini")), 7);
  SetFreeSpaceQuery(nullptr);
  EXPECT_EQ(SaveTypeRequirement("ini"), 2048);
  EXPECT_LT(SaveTypeRequirement("vrxs"), 0);
}
