// Fuzz target: the lens-warp file, then the warp it gives mapped both ways,
// resized, and written and read back.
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
  if (lens->Write(out.c_str()) == 0)
  {
    auto back = kvx::MakeNew<kvx::RadialLensWarp>();
    back->Read(out.c_str());
  }
  lens->SetCameraDimensions(640, 480);
  lens->SetCameraDimensions(1, 1);
  return 0;
}
