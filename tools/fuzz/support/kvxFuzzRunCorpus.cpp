// Stands in for libFuzzer's main in the normal build: passes every file
// argument, and every regular file of every folder argument (in name order),
// once to LLVMFuzzerTestOneInput. Arguments that start with '-' are libFuzzer
// options and are skipped, so a libFuzzer command line also works here.
//
//   kvxFuzzDataFile tools/fuzz/corpus/DataFile
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace
{
std::vector<std::filesystem::path> Inputs(int argc, char **argv, bool &ok)
{
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i)
  {
    std::string const arg = argv[i];
    if (arg.empty() || arg[0] == '-')
    {
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec))
    {
      std::vector<std::filesystem::path> found;
      for (auto const &entry : std::filesystem::directory_iterator(arg, ec))
      {
        if (entry.is_regular_file())
        {
          found.push_back(entry.path());
        }
      }
      std::sort(found.begin(), found.end());
      files.insert(files.end(), found.begin(), found.end());
    }
    else if (std::filesystem::is_regular_file(arg, ec))
    {
      files.emplace_back(arg);
    }
    else
    {
      std::fprintf(stderr, "no such file or folder: %s\n", arg.c_str());
      ok = false;
    }
  }
  return files;
}
} // namespace

int main(int argc, char **argv)
{
  if (LLVMFuzzerInitialize)
  {
    LLVMFuzzerInitialize(&argc, &argv);
  }
  bool ok = true;
  std::vector<std::filesystem::path> const files = Inputs(argc, argv, ok);
  if (!ok || files.empty())
  {
    std::fprintf(stderr, "usage: %s <file or corpus folder>... (at least one input)\n", argv[0]);
    return 1;
  }
  for (std::filesystem::path const &file : files)
  {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> const bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<std::uint8_t const *>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs run\n", files.size());
  return 0;
}
