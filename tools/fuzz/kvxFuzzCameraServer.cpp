// Fuzz target: the camera server's command lines, one per input line: each is
// tokenized, then carried out by a link without a camera group and by a link
// serving two simulated Canon cameras. The served link leaves out the
// commands that change its group or take pictures (5, 6, 17, 18), which the
// unit tests drive.
// Links: kvxSources kvxPlatformCameraSdk
#include "kvxCameraSdkSimulator.h"
#include "kvxFuzzSupport.h"
#include "kvxInterfaceToCameraServer.h"
#include "kvxSmartPointer.h"

#include <cstring>
#include <vector>

namespace
{
struct ServedGroup
{
  kvx::camerasdk::Simulator Sdk;
  kvx::SmartPointer<kvx::InterfaceToCameraServer> Link;

  ServedGroup()
  {
    kvx::camerasdk::SetCameraSdk(&Sdk);
    Sdk.AddCamera();
    Sdk.AddCamera();
    Link = kvx::MakeNew<kvx::InterfaceToCameraServer>();
    char create[] = "17,2";
    Link->Dispatch(create);
  }
};

// Kept to the end of the process: the message processor serves it.
ServedGroup &Served()
{
  static ServedGroup *group = new ServedGroup;
  return *group;
}

std::vector<char> Line(std::string_view text)
{
  std::vector<char> line(text.begin(), text.end());
  line.push_back('\0');
  return line;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  ServedGroup &served = Served();
  std::string_view rest(reinterpret_cast<char const *>(data), size);
  auto alone = kvx::MakeNew<kvx::InterfaceToCameraServer>();
  for (int n = 0; n < 32 && !rest.empty(); ++n)
  {
    size_t const end = std::min(rest.find('\n'), rest.size());
    std::string_view const text = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));

    std::vector<char> line = Line(text);
    if (alone->ParseCmd(line.data()) != 0)
    {
      continue;
    }
    for (int i = 0; i < alone->GetNumTokens() && i < kvx::InterfaceToCameraServer::MaximumTokens;
         ++i)
    {
      std::strlen(alone->GetToken(i));
    }
    int const code = alone->GetNumTokens() > 0
                         ? kvx::InterfaceToCameraServer::TokenToInt(alone->GetToken(0))
                         : 0;
    line = Line(text);
    alone->Dispatch(line.data());
    if (code != 5 && code != 6 && code != 17 && code != 18)
    {
      line = Line(text);
      served.Link->Dispatch(line.data());
    }
  }
  return 0;
}
