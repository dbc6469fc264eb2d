// Fuzz target: the stacking data file and result file reader of the front
// end; a file that reads is written and must read back to the same grids,
// texts and numbers.
// Links: Tandemtrim
#include "kvxFuzzSupport.h"
#include "kvxScriptedFormServices.h"
#include "kvxvrtfile.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  using namespace kvx::frontend;
  static ScriptedFormServices services;
  services.Boxes.Shown.clear();
  std::string const file = kvx::fuzz::WriteInput(data, size, "input.vrxs");
  StackData() = StackDataRecord();
  if (ReadStackFile(file) != 0)
  {
    return 0;
  }
  ReadStackConnections(file);
  CheckStackMaster();
  std::vector<float> xs, ys;
  for (int16_t n = 0; n <= 5; ++n)
  {
    LoadStackProjector(n, xs, ys);
    StackMatchesRow("10.0.0.1", "", n);
  }
  StackDataRecord const read = StackData();
  std::string const out = kvx::fuzz::File("output.vrxs");
  if (WriteStackFile(out) != 0)
  {
    kvx::fuzz::Fail("stack data that was read cannot be written");
  }
  if (ReadStackFile(out) != 0 || StackData().ProjectorCount != read.ProjectorCount)
  {
    kvx::fuzz::Fail("written stack data does not read back");
  }
  for (int k = 0; k < read.ProjectorCount; ++k)
  {
    StackProjector const &a = read.Projectors[size_t(k)];
    StackProjector const &b = StackData().Projectors[size_t(k)];
    if (a.Columns != b.Columns || a.Rows != b.Rows || a.InputWidth != b.InputWidth ||
        a.InputHeight != b.InputHeight || a.PointXText != b.PointXText ||
        a.PointYText != b.PointYText || a.PointX != b.PointX || a.PointY != b.PointY)
    {
      kvx::fuzz::Fail("written stack data reads back different");
    }
  }
  return 0;
}
