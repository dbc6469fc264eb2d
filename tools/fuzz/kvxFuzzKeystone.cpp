// Fuzz target: the keystone file, then the warp it gives mapped both ways.
// Links: kvxCommon
#include "kvxFuzzSupport.h"
#include "kvxKeystoneWarp.h"
#include "kvxSmartPointer.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  std::string const file = kvx::fuzz::WriteInput(data, size, "keystone.txt");
  auto warp = kvx::MakeNew<kvx::KeystoneWarp>();
  if (warp->Read(file.c_str()) != 0)
  {
    return 0;
  }
  warp->SetCameraCenterFromCameraSize(640, 480);
  warp->IsInitialized();
  for (double const p : {0.0, 1.0, -250.5, 1e6})
  {
    double u = 0, v = 0, x = 0, y = 0;
    warp->Forward(p, -p, u, v);
    warp->Invert(u, v, x, y);
    warp->InvertB(u, v, x, y);
    warp->ThreeDForward(p, p, 1.0, u, v);
    double X = 0, Y = 0, Z = 0;
    warp->GetRinvCamera(u, v, X, Y, Z);
  }
  std::ostringstream os;
  warp->Print(os);
  warp->Write(kvx::fuzz::File("keystone-out.txt").c_str());
  auto back = kvx::MakeNew<kvx::KeystoneWarp>();
  if (back->Read(kvx::fuzz::File("keystone-out.txt").c_str()) != 0)
  {
    kvx::fuzz::Fail("a keystone file the warp wrote does not read back");
  }
  return 0;
}
