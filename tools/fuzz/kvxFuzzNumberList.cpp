// Fuzz target: the number-list readers of every type and the grid block in
// text and binary form. The first byte picks the reader.
// Links: kvxCommon
#include "kvxFuzzSupport.h"
#include "kvxIOBase.h"
#include "kvxOutputNumbers.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"

#include <cmath>
#include <memory>
#include <sstream>

namespace
{
template <class T> void Check(int result, T *values, int count)
{
  std::unique_ptr<T[]> owned(values);
  if (result == 0 && (!values || count <= 0))
  {
    kvx::fuzz::Fail("a list read with 0 hands out no values");
  }
  if (result != 0 && values)
  {
    kvx::fuzz::Fail("a refused list hands out an array");
  }
  if constexpr (std::is_floating_point_v<T>)
  {
    for (int i = 0; result == 0 && i < count; ++i)
    {
      if (!std::isfinite(values[i]))
      {
        kvx::fuzz::Fail("a list read with 0 holds a value that is not finite");
      }
    }
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::Split const in = kvx::fuzz::SplitSelector(data, size);
  std::string const file = kvx::fuzz::WriteInput(in.Rest, "list.txt");
  int count = 0;
  switch (in.Selector % 8)
  {
  case 0:
  {
    int *v = nullptr;
    int const r = kvx::OutputNumbers::InputIntFile(file.c_str(), &v, count);
    Check(r, v, count);
    break;
  }
  case 1:
  {
    float *v = nullptr;
    int const r = kvx::OutputNumbers::InputFloatFile(file.c_str(), &v, count);
    Check(r, v, count);
    break;
  }
  case 2:
  {
    double *v = nullptr;
    int const r = kvx::OutputNumbers::InputDoubleFile(file.c_str(), &v, count);
    Check(r, v, count);
    break;
  }
  case 3:
  {
    bool *v = nullptr;
    int const r = kvx::OutputNumbers::InputBoolFile(file.c_str(), &v, count);
    Check(r, v, count);
    break;
  }
  case 4:
  {
    kvx::Vector2 *v = nullptr;
    int const r = kvx::OutputNumbers::InputVector2File(file.c_str(), &v, count);
    std::unique_ptr<kvx::Vector2[]> owned(v);
    if (r == 0 && !v)
    {
      kvx::fuzz::Fail("a point list read with 0 hands out no points");
    }
    break;
  }
  case 5:
  {
    kvx::Vector2 points[4];
    kvx::OutputNumbers::ReadVectorArrayOfKnownLength(file.c_str(), points, 4);
    break;
  }
  default:
  {
    // A grid block, text (6) or binary (7).
    std::istringstream stream{std::string(in.Rest)};
    auto grid = kvx::MakeNew<kvx::RectilinearGrid>();
    if (kvx::IOBase::ReadRectilinearGrid(&stream, "GRID", in.Selector % 8 == 7, *grid) == 0)
    {
      long long const points = static_cast<long long>(grid->GetNumx()) * grid->GetNumy();
      if (grid->GetNumx() < 0 || grid->GetNumy() < 0 || points > kvx::IOBase::MaxGridPoints ||
          !std::isfinite(grid->GetSpacex()) || !std::isfinite(grid->GetOffsety()))
      {
        kvx::fuzz::Fail("a grid block read with 0 holds what no grid can");
      }
      grid->GetNumPoints();
      grid->GetNumRectangularRegions();
      grid->GetLastPointx();
      grid->GetLastPointy();
    }
    break;
  }
  }
  return 0;
}
