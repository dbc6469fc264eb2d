// Fuzz target: the Image Anywhere engine's reverse warp grid and its tuning
// file. The first byte chooses: even, the input is the grid, read for its
// corners, transformed and tuned with a fixed tuning file; odd, the input is
// the tuning file, applied to a fixed grid.
// Links: kvxControl
#include "kvxFuzzSupport.h"
#include "kvxImageAnywhereWarpEngine.h"
#include "kvxSmartPointer.h"

#include <string>

namespace
{
// Reaches the transform, which the engine otherwise runs only on the way to
// the box.
class Engine : public kvx::ImageAnywhereWarpEngine
{
public:
  static Engine *New() { return new Engine; }
  int TransformInto(std::string const &output)
  {
    m_TransformedFile = output;
    return Transform();
  }
  void SetBaseName(std::string const &name) { m_BaseName = name; }
};

std::string const GoodGrid = "0 3 3 1024 768 1024 768 0 0 0 0\n"
                             "0 0\n511.5 0\n1023 0\n0 383.5\n511.5 383.5\n1023 383.5\n"
                             "0 767\n511.5 767\n1023 767\n";
std::string const GoodTuning = "# tuning\n2 2\n# A\n0 0.01\n0 0.02\n# B\n0.01 0\n0 0\n"
                               "# C\n0 0\n0.005 0.005\n# D\n0 0\n0 0\n";
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::Split const input = kvx::fuzz::SplitSelector(data, size);
  bool const tuningInput = (input.Selector & 1) != 0;
  std::string const grid =
      kvx::fuzz::WriteInput(tuningInput ? std::string_view(GoodGrid) : input.Rest, "grid.txt");
  std::string const tuning =
      kvx::fuzz::WriteInput(tuningInput ? input.Rest : std::string_view(GoodTuning), "tuning.txt");

  auto engine = kvx::SmartPointer<Engine>::Take(Engine::New());
  engine->SetBaseName("fuzz");
  if (engine->SetFileName(grid.c_str()) != 0)
  {
    kvx::fuzz::Fail("the grid's name was refused");
  }
  kvx::Vector2 corners[4];
  if (engine->GetCorners(corners) != 0)
  {
    return 0;
  }
  engine->TransformInto(kvx::fuzz::File("transformed.txt"));
  if (engine->TuneMeshInTextureSpace(tuning.c_str()) == 0)
  {
    engine->TransformInto(kvx::fuzz::File("transformed.txt"));
  }
  return 0;
}
