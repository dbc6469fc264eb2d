// The services that send no frames: the folder watch, the listing records
// and the file version text.
#include "kvxFolderListing.h"
#include "kvxHelmlinkTesting.h"
#include "kvxViewerPictures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace kvx
{
namespace helmlink
{
namespace
{
std::string Folder(std::string const &name)
{
  std::string path = testing::ScratchFile(name);
  ::mkdir(path.c_str(), 0700);
  return path;
}

void Touch(std::string const &path, std::size_t bytes)
{
  std::FILE *f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  for (std::size_t i = 0; i < bytes; ++i)
  {
    std::fputc('x', f);
  }
  std::fclose(f);
}

std::uint32_t At32(std::uint8_t const *record, int offset)
{
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
  {
    v = (v << 8) | record[offset + i];
  }
  return v;
}

bool WaitFor(int const &counter, int atLeast)
{
  for (int i = 0; i < 500; ++i)
  {
    if (std::atomic_ref<int const>(counter).load() >= atLeast)
    {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
} // namespace

class HelmlinkServicesTest : public testing::HelmlinkFixture
{
protected:
  void SetUp() override { UseFake(); }
};

TEST_F(HelmlinkServicesTest, WatchCountsChangesUntilStopped)
{
  std::string folder = Folder("watched");
  int counter = 0;
  EXPECT_EQ(PJNoticeDirectoryChange(0, folder.c_str(), 0, nullptr), -9);
  EXPECT_EQ(PJNoticeDirectoryChange(3, folder.c_str(), 0, &counter), -9);
  EXPECT_EQ(PJNoticeDirectoryChange(0, (folder + "/missing").c_str(), 0, &counter), -2);
  EXPECT_EQ(PJNoticeDirectoryChange(2, nullptr, 0, nullptr), 2);
  ASSERT_EQ(PJNoticeDirectoryChange(0, folder.c_str(), 0, &counter), 0);
  EXPECT_EQ(PJNoticeDirectoryChange(2, nullptr, 0, nullptr), 1);
  Touch(folder + "/new.txt", 10);
  EXPECT_TRUE(WaitFor(counter, 1));
  EXPECT_EQ(PJNoticeDirectoryChange(1, nullptr, 0, nullptr), 0);
  EXPECT_EQ(PJNoticeDirectoryChange(2, nullptr, 0, nullptr), 2);
  int stopped = counter;
  Touch(folder + "/after.txt", 10);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(counter, stopped);

  // With the subtree, a change in a subfolder counts too.
  std::string sub = folder + "/sub";
  ::mkdir(sub.c_str(), 0700);
  int deep = 0;
  ASSERT_EQ(PJNoticeDirectoryChange(0, folder.c_str(), 1, &deep), 0);
  Touch(sub + "/inner.txt", 3);
  EXPECT_TRUE(WaitFor(deep, 1));
  EXPECT_EQ(PJExitProcDll(), 0);
  EXPECT_EQ(PJNoticeDirectoryChange(2, nullptr, 0, nullptr), 2);
}

TEST_F(HelmlinkServicesTest, ListingRecordsFieldByField)
{
  std::string folder = Folder("listed");
  Touch(folder + "/a.txt", 1234);
  std::string longName(200, 'n');
  Touch(folder + "/" + longName, 0);
  ::mkdir((folder + "/child").c_str(), 0700);
  Touch(folder + "/.hidden", 5);
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 500}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/a.txt").c_str(), times, 0), 0);

  EXPECT_EQ(SearchFolderFiles(nullptr), -9);
  ASSERT_EQ(SearchFolderFiles((folder + "/").c_str()), 3);
  std::vector<FolderFileEntry> records(3);
  EXPECT_EQ(GetSearchFolderFiles(nullptr), -9);
  ASSERT_EQ(GetSearchFolderFiles(records.data()), 0);
  EXPECT_EQ(GetSearchFolderFiles(records.data()), -2);
  int seen = 0;
  for (FolderFileEntry const &entry : records)
  {
    std::uint8_t const *r = entry.Bytes;
    std::string name(reinterpret_cast<char const *>(r + 1));
    if (name == "a.txt")
    {
      ++seen;
      EXPECT_EQ(r[0], 1);
      EXPECT_EQ(At32(r, 264), 1234u);
      EXPECT_EQ(At32(r, 268), 0u);
      std::uint64_t fileTime = (std::uint64_t(At32(r, 296)) << 32) | At32(r, 292);
      EXPECT_EQ(fileTime, (1700000000ULL + 11644473600ULL) * 10000000ULL + 5);
      std::string text(reinterpret_cast<char const *>(r + 272));
      EXPECT_EQ(text.size(), 17u);
      EXPECT_EQ(text.substr(0, 3), "23/");
    }
    else if (name == "child")
    {
      ++seen;
      EXPECT_EQ(r[0], 0);
    }
    else if (name == longName)
    {
      ++seen;
      EXPECT_EQ(r[0], 1);
      EXPECT_EQ(At32(r, 264), 0u);
    }
  }
  EXPECT_EQ(seen, 3);
  EXPECT_EQ(SearchFolderFiles(Folder("empty").c_str()), -2);
  EXPECT_EQ(SearchFolderFiles((folder + "/none").c_str()), -2);
}

// The system's own files are the programs and libraries in the folder of the
// code that answers: the shipped library's folder for its export, the test
// program's for the same code built into it.
TEST_F(HelmlinkServicesTest, VersionTextOfTheSystemsOwnFiles)
{
  void *library = dlopen(KVX_HELMLINK_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto shipped =
      reinterpret_cast<int (*)(char const *, char *)>(dlsym(library, "PJGetFileVersion"));
  ASSERT_NE(shipped, nullptr);
  std::string other = testing::ScratchFile("plain.txt");
  Touch(other, 4);
  struct Case
  {
    char const *Name;
    int (*Version)(char const *, char *);
    char const *Path;
    int Result;
  } const cases[] = {
      {"the library itself", shipped, KVX_HELMLINK_LIBRARY, 0},
      {"the test program, outside the library's folder", shipped, "/proc/self/exe", -2},
      {"the test program itself", PJGetFileVersion, "/proc/self/exe", 0},
      {"the library, outside the test program's folder", PJGetFileVersion, KVX_HELMLINK_LIBRARY,
       -2},
      {"a text file", shipped, other.c_str(), -2},
      {"a program of the system", shipped, "/bin/sh", -2},
      {"no path", shipped, nullptr, -1},
  };
  for (Case const &c : cases)
  {
    char text[PJ_FILE_VERSION_SIZE] = {};
    EXPECT_EQ(c.Version(c.Path, text), c.Result) << c.Name;
    EXPECT_STREQ(text, c.Result == 0 ? KVX_PROJECT_VERSION : "") << c.Name;
  }
  EXPECT_EQ(shipped(KVX_HELMLINK_LIBRARY, nullptr), -1);
  dlclose(library);
}
} // namespace helmlink
} // namespace kvx
