// The shipped variable file, generated into the key-value file that the
// settings store reads, changes nothing of kvx-calibrate's run: the store
// holds the same settings with and without it, and a whole run writes the
// same result files byte for byte.
#include "kvxAdvancedOptions.h"
#include "kvxClassInitializer.h"
#include "kvxImageTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The settings of the binding's two-projector run as its store reads them:
// kvx-calibrate's shipped ones, then the installation's.
std::string RunSettings()
{
  return kvx::testing::ReadFile(KVX_CALIBRATE_SETTINGS) + "\n" +
         kvx::testing::ReadFile(KVX_LEVEL2_SETTINGS);
}

// Generates "AdvancedOptions" in `config` as the front end does: the
// shipped variable file placed there, read and written back.
void Generate(std::string const &config)
{
  fs::copy_file(KVX_SHIPPED_ADVANCED_OPTIONS, config + "AdvancedOptionsDF.props",
                fs::copy_options::overwrite_existing);
  auto options = kvx::MakeNew<kvx::AdvancedOptions>();
  ASSERT_EQ(options->GetFileName(), config + "AdvancedOptionsDF.props");
  ASSERT_EQ(options->Read(), 0);
  ASSERT_EQ(options->Write(), 0);
  ASSERT_TRUE(fs::exists(config + "AdvancedOptions"));
}

// Everything the store answers: its printed lines, the keys the files give
// with the file of each one's last line, and the text value of each of
// those keys and of the variables of the shipped file.
struct Store
{
  int FilesRead = 0;
  std::string Printed;
  std::map<std::string, std::string> GivenBy;
  std::map<std::string, std::string> Values;
};

Store ReadStore(std::string const &binary, std::vector<std::string> const &names)
{
  Store store;
  store.FilesRead = kvx::ClassInitializer::InitializeFromDirectory(binary.c_str());
  std::ostringstream printed;
  kvx::ClassInitializer::PrintMe(printed);
  store.Printed = printed.str();
  std::vector<std::string> keys = names;
  for (kvx::ClassInitializer::GivenKey const &given : kvx::ClassInitializer::GetGivenKeys())
  {
    store.GivenBy[given.Key] = given.File;
    keys.push_back(given.Key);
  }
  for (std::string const &key : keys)
  {
    std::string value;
    int const found = kvx::ClassInitializer::Get(key.c_str(), value, "(none)");
    store.Values[key] = std::to_string(found) + " " + value;
  }
  return store;
}

// kvx-calibrate's exit code with `args` and the extra environment `env`;
// its output goes to `log`.
int RunCalibrate(std::vector<std::string> const &args,
                 std::vector<std::pair<std::string, std::string>> const &env,
                 std::string const &log)
{
  pid_t const pid = fork();
  if (pid == 0)
  {
    if (!std::freopen(log.c_str(), "w", stdout) || !std::freopen(log.c_str(), "a", stderr))
    {
      _exit(127);
    }
    for (auto const &[name, value] : env)
    {
      setenv(name.c_str(), value.c_str(), 1);
    }
    std::string program = KVX_CALIBRATE_PROGRAM;
    std::vector<std::string> copies(args);
    std::vector<char *> argv{program.data()};
    for (std::string &a : copies)
    {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
  {
    return WEXITSTATUS(status);
  }
  return -1;
}

// The result files a run left in `folder`, by name.
std::map<std::string, std::string> Results(fs::path const &folder)
{
  std::map<std::string, std::string> results;
  for (auto const &entry : fs::directory_iterator(folder))
  {
    if (entry.is_regular_file())
    {
      results[entry.path().filename().string()] = kvx::testing::ReadFile(entry.path().string());
    }
  }
  return results;
}
} // namespace

TEST(AdvancedOptions, TheShippedFileInTheRunsConfigurationChangesNoSetting)
{
  // bin/ and HKT/Config/ as kvx-calibrate lays out its working folder.
  kvx::testing::ScratchInstallation const install;
  std::string const config = install.Information() + "Config/";
  kvx::testing::WriteFile(config + "Initialization", RunSettings());
  std::vector<std::string> names;
  {
    auto shipped = kvx::MakeNew<kvx::AdvancedOptions>();
    shipped->SetFileName(KVX_SHIPPED_ADVANCED_OPTIONS);
    ASSERT_EQ(shipped->Read(), 0);
    for (unsigned n = 0; n < shipped->GetNumVariables(); ++n)
    {
      names.push_back(shipped->GetNthVariable(n).GetName());
    }
  }
  Store const without = ReadStore(install.Binary(), names);
  ASSERT_EQ(without.FilesRead, 1);
  ASSERT_FALSE(without.GivenBy.empty());

  Generate(config);
  Store const with = ReadStore(install.Binary(), names);
  EXPECT_EQ(with.FilesRead, 2) << "the generated file is read";
  EXPECT_EQ(with.Printed, without.Printed);
  EXPECT_EQ(with.GivenBy, without.GivenBy);
  EXPECT_EQ(with.Values, without.Values);
}

// Two whole calibrations: run by the test KVXWrapperTests.ShippedAdvancedOptionsRun
// (not under the sanitizers), skipped elsewhere.
TEST(AdvancedOptionsRun, TheShippedFileGivesTheSameResultFiles)
{
  if (!std::getenv("KVX_ADVANCED_OPTIONS_RUN"))
  {
    GTEST_SKIP() << "two whole calibrations; KVX_ADVANCED_OPTIONS_RUN=1 runs them";
  }
  kvx::testing::ScratchDir const scratch;
  std::string const generated = scratch.File("AdvancedOptions");
  {
    kvx::testing::ScratchInstallation const install;
    std::string const config = install.Information() + "Config/";
    Generate(config);
    fs::copy_file(config + "AdvancedOptions", generated);
  }

  fs::path const without = scratch.File("without");
  ASSERT_EQ(RunCalibrate({"--settings", KVX_LEVEL2_SETTINGS, without.string()}, {},
                         scratch.File("without.log")),
            0)
      << kvx::testing::ReadFile(scratch.File("without.log"));
  // The file goes into the configuration folder of the working folder once
  // the program has laid it out, before the run reads its settings.
  fs::path const with = scratch.File("with");
  std::string const placed = with.string() + "/kvx-calibrate.work/HKT/Config/AdvancedOptions";
  ASSERT_EQ(RunCalibrate({"--settings", KVX_LEVEL2_SETTINGS, with.string()},
                         {{"LD_PRELOAD", KVX_PLACE_ON_RESTART},
                          {"KVX_PLACE_SOURCE", generated},
                          {"KVX_PLACE_TARGET", placed}},
                         scratch.File("with.log")),
            0)
      << kvx::testing::ReadFile(scratch.File("with.log"));
  ASSERT_TRUE(fs::exists(placed)) << "the run read its settings beside the generated file";
  EXPECT_EQ(kvx::testing::ReadFile(placed), kvx::testing::ReadFile(generated));

  std::map<std::string, std::string> const before = Results(without);
  std::map<std::string, std::string> const after = Results(with);
  ASSERT_TRUE(before.count("StackingData.vrx")) << "the run wrote its result file";
  ASSERT_EQ(before.size(), after.size());
  for (auto const &[name, bytes] : before)
  {
    auto const other = after.find(name);
    ASSERT_NE(other, after.end()) << name;
    EXPECT_TRUE(other->second == bytes) << name << " differs";
  }
}
