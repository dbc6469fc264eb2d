// Fuzz target: the call frames of the remoting server as a client sends
// them over one connection ("KVXR", a length, the object, the method and
// the arguments), to a server whose handler reads every argument by the
// type it claims and answers them.
// Links: kvxPlatformRemoting
#include "kvxFuzzServeConnection.h"
#include "kvxFuzzSupport.h"
#include "kvxRemotingServer.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
bool Answer(kvx::remoting::Server::Call &call)
{
  kvx::remoting::Message &in = call.Arguments;
  kvx::remoting::Message &out = call.Results;
  while (!in.AtEnd())
  {
    std::int32_t i = 0;
    std::uint32_t u = 0;
    bool b = false;
    std::string text;
    std::vector<std::uint8_t> bytes;
    if (in.ReadInt(i))
    {
      out.AddInt(i);
    }
    else if (in.ReadUInt(u))
    {
      out.AddUInt(u);
    }
    else if (in.ReadBool(b))
    {
      out.AddBool(b);
    }
    else if (in.ReadText(text))
    {
      out.AddText(text);
    }
    else if (in.ReadBytes(bytes))
    {
      out.AddBytes(bytes);
    }
    else
    {
      call.Fault = "Bad arguments for " + call.Method;
      return false;
    }
  }
  return true;
}

kvx::remoting::Server &Server()
{
  static std::unique_ptr<kvx::remoting::Server> server = []
  {
    auto made = std::make_unique<kvx::remoting::Server>(Answer);
    std::string error;
    if (!made->Listen("127.0.0.1", 0, error))
    {
      std::fprintf(stderr, "kvxFuzzRemotingServer: %s\n", error.c_str());
      std::abort();
    }
    return made;
  }();
  return *server;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  kvx::fuzz::WriteInput(data, size);
  if (char const *fault = kvx::fuzz::ServeConnection(Server().GetPort(), data, size))
  {
    kvx::fuzz::Fail(fault);
  }
  return 0;
}
