#include "kvxNetLibCommandLine.h"

#include "kvxNetLibSimulatorServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace kvx
{
namespace projsim
{
namespace
{
volatile std::sig_atomic_t Stopped = 0;

void OnSignal(int)
{
  Stopped = 1;
}

int Usage()
{
  std::fprintf(stderr, "usage: kvx-projsim --netlib [--address A] [--port P] "
                       "[--model F3|iVision20] [--silent]\n");
  return 2;
}
} // namespace

bool IsNetLibCommandLine(int argc, char **argv)
{
  return argc >= 2 && std::strcmp(argv[1], "--netlib") == 0;
}

int RunNetLibSimulator(int argc, char **argv)
{
  std::string address = "127.0.0.1";
  int port = 7350;
  std::string model = "F3";
  bool silent = false;
  for (int i = 2; i < argc; ++i)
  {
    std::string const option = argv[i];
    char const *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (option == "--silent")
    {
      silent = true;
      continue;
    }
    if (!value)
    {
      return Usage();
    }
    ++i;
    if (option == "--address")
    {
      address = value;
    }
    else if (option == "--model" &&
             (std::strcmp(value, "F3") == 0 || std::strcmp(value, "iVision20") == 0))
    {
      model = value;
    }
    else if (option == "--port")
    {
      char *end = nullptr;
      long p = std::strtol(value, &end, 10);
      if (end == value || *end != '\0' || p < 0 || p > 65535)
      {
        return Usage();
      }
      port = static_cast<int>(p);
    }
    else
    {
      return Usage();
    }
  }
  NetLibSimulatorServer server{NetLibProjector(model)};
  server.SetSilent(silent);
  std::string error;
  if (!server.Start(address, port, &error))
  {
    std::fprintf(stderr, "kvx-projsim: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("serving %s %s:%d\n", model.c_str(), address.c_str(), server.Port());
  std::fflush(stdout);
  while (!Stopped)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.Stop();
  return 0;
}
} // namespace projsim
} // namespace kvx
