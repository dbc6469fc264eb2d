// Fuzz target: the camera server's command lines, one per input line: each is
// tokenized, then carried out by a link without a camera group (which never
// creates one) and by a link serving two simulated Canon cameras, pictures,
// releases and the group's closing and creation (5, 6, 17, 18) included.
// While the lines run, another thread asks the cameras' message processor to
// quit, as a closing group does, so a picture meets a quit. Time runs 500
// times faster than real time; at the end of each input the served group is
// made again when a quit or a closing ended it.
// Links: kvxSources kvxPlatformCameraSdk
#include "kvxCameraSdkSimulator.h"
#include "kvxCanonCommunicationsEDSDK2.h"
#include "kvxCanonMessageProcessor.h"
#include "kvxClock.h"
#include "kvxFuzzSupport.h"
#include "kvxInterfaceToCameraServer.h"
#include "kvxSmartPointer.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Real time, 500 times faster, for every thread.
class FastClock : public kvx::Clock
{
protected:
  int64_t DoNow() override
  {
    auto const us = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - m_Start)
                        .count();
    return 1000000 + us * Factor / 1000;
  }
  void DoSleepFor(int64_t ms) override
  {
    std::this_thread::sleep_for(std::chrono::microseconds((ms > 0 ? ms : 0) * 1000 / Factor));
  }
  bool DoWaitFor(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, int64_t ms,
                 std::function<bool()> const &done) override
  {
    return cv.wait_for(lock, std::chrono::microseconds((ms > 0 ? ms : 0) * 1000 / Factor), done);
  }

private:
  static constexpr int64_t Factor = 500;
  std::chrono::steady_clock::time_point const m_Start = std::chrono::steady_clock::now();
};

struct ServedGroup
{
  kvx::camerasdk::Simulator Sdk;
  kvx::SmartPointer<kvx::InterfaceToCameraServer> Link;
  kvx::Clock::Scope Time{std::make_shared<FastClock>()};

  ServedGroup()
  {
    kvx::fuzz::InstallScratch();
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
  std::thread quit([] { kvx::CanonCommunicationsEDSDK2::GetMessageProcessor()->Quit(); });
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
    // Every token must be a whole string inside the line (the sanitizer
    // reads each to its end).
    size_t tokenBytes = 0;
    for (int i = 0; i < alone->GetNumTokens() && i < kvx::InterfaceToCameraServer::MaximumTokens;
         ++i)
    {
      tokenBytes += std::strlen(alone->GetToken(i));
    }
    if (tokenBytes > line.size())
    {
      __builtin_trap();
    }
    int const code = alone->GetNumTokens() > 0
                         ? kvx::InterfaceToCameraServer::TokenToInt(alone->GetToken(0))
                         : 0;
    if (code != 17)
    {
      line = Line(text);
      alone->Dispatch(line.data());
    }
    line = Line(text);
    served.Link->Dispatch(line.data());
  }
  quit.join();
  if (!kvx::CanonCommunicationsEDSDK2::GetMessageProcessor()->IsRunning())
  {
    char close[] = "18,";
    char create[] = "17,2";
    served.Link->Dispatch(close);
    served.Link->Dispatch(create);
  }
  return 0;
}
