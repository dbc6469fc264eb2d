// Fuzz target: the lens-warp file, then the warp it gives mapped both ways,
// resized, and written and read back: what was read writes back and reads
// again, and once its float model has been rounded through a write it writes
// the same file at every further round.
// Links: kvxCommon
#include "kvxFuzzSupport.h"
#include "kvxRadialLensWarp.h"
#include "kvxSmartPointer.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "lens.txt");
  auto lens = kvx::MakeNew<kvx::RadialLensWarp>();
  if (lens->Read(file.c_str()) != 0)
  {
    return 0;
  }
  lens->IsInitialized();
  for (float const p : {0.0f, 1.0f, 319.5f, -1e6f})
  {
    float u = 0, v = 0, x = 0, y = 0;
    lens->Forward(p, p / 2, u, v);
    lens->Invert(u, v, x, y);
    lens->InvertB(u, v, x, y);
  }
  double params[6];
  lens->GetParameters(params);
  std::ostringstream os;
  lens->Print(os);
  std::string const out = kvx::fuzz::File("lens-out.txt");
  std::string const again = kvx::fuzz::File("lens-again.txt");
  auto back = kvx::MakeNew<kvx::RadialLensWarp>();
  auto third = kvx::MakeNew<kvx::RadialLensWarp>();
  if (lens->Write(out.c_str()) != 0 || back->Read(out.c_str()) != 0)
  {
    kvx::fuzz::Fail("a lens warp that was read does not write back and read again");
  }
  if (back->Write(again.c_str()) != 0 || third->Read(again.c_str()) != 0 ||
      third->Write(out.c_str()) != 0 || kvx::fuzz::ReadFile(out) != kvx::fuzz::ReadFile(again))
  {
    kvx::fuzz::Fail("a lens warp read back writes another file");
  }
  lens->SetCameraDimensions(640, 480);
  lens->SetCameraDimensions(1, 1);
  return 0;
}
