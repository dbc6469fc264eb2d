// kvx::testing::OwnOutputFile names a file of this test process's own in a
// test output folder ("Shot.png" becomes "Shot.<pid>.png"): ctest runs a
// test on its own and again inside its program's whole run at the same
// time, and the two must never write, check or remove one file at once.
// PublishOutputFile then moves the checked file to the shared name, in one
// rename, so that the last run's picture is the one left to look at.
//
//   std::string const png = kvx::testing::OwnOutputFile(KVX_TEST_OUTPUT_DIR, "Window.png");
//   ... the child writes png, the test checks it ...
//   kvx::testing::PublishOutputFile(png, KVX_TEST_OUTPUT_DIR, "Window.png");
#ifndef kvxTestOutputFile_h
#define kvxTestOutputFile_h

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace kvx
{
namespace testing
{
inline std::string OwnOutputFile(std::string const &folder, std::string const &name)
{
  std::filesystem::create_directories(folder);
  std::filesystem::path const path(name);
  std::string const own =
      path.stem().string() + "." + std::to_string(::getpid()) + path.extension().string();
  std::filesystem::path const file = std::filesystem::path(folder) / own;
  std::error_code ignored;
  std::filesystem::remove(file, ignored);
  return file.string();
}

inline void PublishOutputFile(std::string const &own, std::string const &folder,
                              std::string const &name)
{
  std::error_code ignored;
  std::filesystem::rename(own, std::filesystem::path(folder) / name, ignored);
}

} // namespace testing
} // namespace kvx

#endif
