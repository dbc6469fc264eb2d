#include "kvxTemporaryFile.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <unistd.h>

TEST(TemporaryFile, EveryCallGetsANewFileBesideTheTarget)
{
  kvx::testing::ScratchDir dir;
  std::string const target = dir.File("points.txt");
  std::set<std::string> names;
  for (int i = 0; i < 20; ++i)
  {
    std::string temporary;
    int const fd = kvx::CreateTemporaryFileBeside(target, temporary);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
              std::filesystem::path(target).parent_path());
    EXPECT_EQ(temporary.rfind(target, 0), 0u) << "named after the target";
    names.insert(temporary);
  }
  EXPECT_EQ(names.size(), 20u);
  // A folder that does not exist gives no file.
  std::string temporary;
  EXPECT_FALSE(kvx::MakeTemporaryFileBeside(dir.File("no/such/points.txt"), temporary));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(kvx::MakeTemporaryFileBeside("", temporary));
}
