// Support of the fuzz targets. Most readers take a file name, so each input
// is written to a file in a scratch folder of the process (removed at exit);
// the process log goes to that folder too and is emptied now and then, so a
// long run does not fill the disk.
//
//   extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
//   {
//     std::string const file = kvx::fuzz::WriteInput(data, size);
//     ... read `file` with the reader under test ...
//     return 0;
//   }
#ifndef kvxFuzzSupport_h
#define kvxFuzzSupport_h

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvx
{
namespace fuzz
{
// The scratch folder of the process, ending in '/'.
std::string const &Folder();

// Folder() + name.
std::string File(std::string const &name);

// Writes the bytes to Folder() + name (replacing it) and returns that path.
// Also keeps the log bounded: call it once per input.
std::string WriteInput(std::uint8_t const *data, std::size_t size,
                       std::string const &name = "input");
std::string WriteInput(std::string_view bytes, std::string const &name = "input");

// Reads a whole file as bytes ("" when missing).
std::string ReadFile(std::string const &path);

// Stops the run at once with a message on stderr (abort, so libFuzzer keeps
// the input): for a property a round-trip target finds broken.
[[noreturn]] void Fail(char const *what);

// Makes the scratch folder an installation (program folder "bin/", settings
// folder "HKT/Config", temporary root "temp") and initialises the libraries
// from it, once per process: for targets whose code reads settings or writes
// state files.
void InstallScratch();

// Splits an input into a leading selector byte and the rest, for targets that
// drive several calls from one input. The selector is 0 for an empty input.
struct Split
{
  unsigned Selector = 0;
  std::string_view Rest;
};
Split SplitSelector(std::uint8_t const *data, std::size_t size);
} // namespace fuzz
} // namespace kvx

#endif
