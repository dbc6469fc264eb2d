#include "kvxFuzzSupport.h"

#include "kvxClassInitializer.h"
#include "kvxOutputFile.h"
#include "kvxTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kvx
{
namespace fuzz
{
namespace
{
// Inputs between two clean-ups of the log.
constexpr unsigned LogRounds = 1024;

struct State
{
  testing::ScratchDir Dir;
  std::string Log = Dir.File("debug.output");
  unsigned Inputs = 0;

  State()
  {
    OutputFile::Destroy();
    OutputFile::SetFileName(Log.c_str());
  }
  ~State()
  {
    OutputFile::Destroy();
    OutputFile::SetFileName("");
  }
};

State &Get()
{
  static State state;
  return state;
}

void KeepLogBounded(State &state)
{
  if (++state.Inputs % LogRounds != 0)
  {
    return;
  }
  OutputFile::Destroy();
  std::error_code ec;
  std::filesystem::remove(state.Log, ec);
  for (int n = 0; n < 10; ++n)
  {
    std::filesystem::remove(state.Log + "_" + std::to_string(n), ec);
  }
}
} // namespace

std::string const &Folder()
{
  return Get().Dir.Path();
}

std::string File(std::string const &name)
{
  return Folder() + name;
}

void InstallScratch()
{
  static bool const installed = []
  {
    std::filesystem::create_directories(File("bin"));
    std::filesystem::create_directories(File("HKT/Config"));
    setenv("KVX_TEMP_DIR", File("temp").c_str(), 1);
    ClassInitializer::InitializeFromDirectory(File("bin/").c_str());
    return true;
  }();
  (void)installed;
}

std::string WriteInput(std::uint8_t const *data, std::size_t size, std::string const &name)
{
  return WriteInput(std::string_view(reinterpret_cast<char const *>(data), size), name);
}

std::string WriteInput(std::string_view bytes, std::string const &name)
{
  State &state = Get();
  KeepLogBounded(state);
  std::string const path = state.Dir.File(name);
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f)
  {
    Fail("cannot write the input file");
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
  {
    Fail("cannot write the input file");
  }
  std::fclose(f);
  return path;
}

std::string ReadFile(std::string const &path)
{
  return testing::ReadFile(path);
}

void Fail(char const *what)
{
  std::fprintf(stderr, "fuzz target failed: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

Split SplitSelector(std::uint8_t const *data, std::size_t size)
{
  Split split;
  if (size > 0)
  {
    split.Selector = data[0];
    split.Rest = std::string_view(reinterpret_cast<char const *>(data) + 1, size - 1);
  }
  return split;
}
} // namespace fuzz
} // namespace kvx
