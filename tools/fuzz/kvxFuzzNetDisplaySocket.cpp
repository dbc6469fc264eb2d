// Fuzz target: the socket protocol of the cluster display program's stand-in
// as a client sends it over one connection: commands, numbers, texts and
// blocks of any length and value. Inputs that begin a remote call ('K') are
// left out: those calls may start programs.
// Links: kvxNetDisplayPeer kvxPlatformRemoting
#include "kvxFuzzServeConnection.h"
#include "kvxFuzzSupport.h"
#include "kvxNetDisplayPeer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace
{
kvx::NetDisplayPeer &Peer()
{
  static std::unique_ptr<kvx::NetDisplayPeer> peer = []
  {
    kvx::NetDisplayPeer::Options options;
    options.Root = kvx::fuzz::File("netdisplay/");
    options.Width = 64;
    options.Height = 48;
    std::filesystem::create_directories(options.Root);
    auto made = std::make_unique<kvx::NetDisplayPeer>(options);
    std::string error;
    if (!made->Start(error))
    {
      std::fprintf(stderr, "kvxFuzzNetDisplaySocket: %s\n", error.c_str());
      std::abort();
    }
    return made;
  }();
  return *peer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  if (size > 0 && data[0] == 'K')
  {
    return 0;
  }
  kvx::fuzz::WriteInput(data, size);
  if (char const *fault = kvx::fuzz::ServeConnection(Peer().GetPort(), data, size))
  {
    kvx::fuzz::Fail(fault);
  }
  return 0;
}
