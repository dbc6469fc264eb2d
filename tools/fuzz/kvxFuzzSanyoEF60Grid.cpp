// Fuzz target: the Sanyo EF60 warp file (its "[Grid]" section), read for the
// grid's size and corners and written out as the grid the Silicon Optix
// helpers take.
// Links: kvxControl
#include "kvxFuzzSupport.h"
#include "kvxSanyoEF60WarpEngine.h"
#include "kvxSmartPointer.h"

#include <string>

namespace
{
// Reaches the grid file the engine otherwise writes only on the way to the
// unit.
class Engine : public kvx::SanyoEF60WarpEngine
{
public:
  static Engine *New() { return new Engine; }
  int WriteGridInto(std::string const &output)
  {
    m_GridFile = output;
    return WriteGridFile();
  }
  int Columns() const { return m_GridColumns; }
  int Rows() const { return m_GridRows; }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "SanyoProjector-reverse0.spw");
  auto engine = kvx::SmartPointer<Engine>::Take(Engine::New());
  if (engine->SetFileName(file.c_str()) != 0)
  {
    kvx::fuzz::Fail("the warp file's name was refused");
  }
  kvx::Vector2 corners[4];
  if (engine->GetCorners(corners) != 0)
  {
    return 0;
  }
  if (engine->Columns() < 0 || engine->Rows() < 0)
  {
    kvx::fuzz::Fail("a grid size below zero");
  }
  engine->WriteGridInto(kvx::fuzz::File("grid.txt"));
  return 0;
}
