// Fuzz target: the Barco SIM5 warp-data file, read into its x and y tables;
// whatever the file holds, both tables come back whole.
// Links: kvxControl
#include "kvxBarcoSIM5WarpEngine.h"
#include "kvxFuzzSupport.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using Engine = kvx::BarcoSIM5WarpEngine;
  std::string const path = kvx::fuzz::WriteInput(data, size, "Barco-forward0.txt");
  Engine::Table x, y;
  if (Engine::ReadWarpFile(path.c_str(), x, y) != 0)
  {
    kvx::fuzz::Fail("a file that exists was not read");
  }
  std::size_t const entries = std::size_t(Engine::TableRows) * Engine::TableColumns;
  if (x.size() != entries || y.size() != entries)
  {
    kvx::fuzz::Fail("a table read is not 17 x 17");
  }
  return 0;
}
