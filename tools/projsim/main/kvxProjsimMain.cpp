// kvx-projsim: simulated projectors of the projector maker on loopback
// addresses, or, with --client, one frame sent to a projector and its reply
// printed in hex, or, with --netlib, a projector of the kvxNetLib controls.
#include "kvxNetLibCommandLine.h"
#include "kvxSearchCommandLine.h"
#include "kvxSimulatorServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using kvx::projsim::Bytes;

namespace
{
volatile std::sig_atomic_t Stopped = 0;

void OnSignal(int)
{
  Stopped = 1;
}

int Usage()
{
  std::fprintf(stderr,
               "usage: kvx-projsim [--projectors N] [--address FIRST] [--port P] [--record FILE]\n"
               "                   [--print] [--standby] [--silent] [--refuse] [--reset-next N]\n"
               "                   [--error ID1ID2=E1,E2[,COUNT]]... [--next-errors E1,E2,N]\n"
               "                   [--name TEXT] [--model TEXT] [--panel WxH] [--kind K]\n"
               "       kvx-projsim --client ADDRESS[:PORT] HEXFRAME\n");
  std::fprintf(stderr, "       [--pictures FOLDER]   each projector keeps what it shows there\n");
  std::fprintf(stderr, "%s", kvx::projsim::SearchUsage);
  return 2;
}

bool Number(char const *text, int &value, int lowest, int highest)
{
  char *end = nullptr;
  long number = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || number < lowest || number > highest)
  {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

int Client(std::string target, char const *hex)
{
  int port = 7142;
  std::size_t colon = target.find(':');
  if (colon != std::string::npos)
  {
    if (!Number(target.c_str() + colon + 1, port, 1, 65535))
    {
      return Usage();
    }
    target.resize(colon);
  }
  Bytes frame;
  if (!kvx::projsim::FromHex(hex, frame) || frame.size() > 4101)
  {
    std::fprintf(stderr, "kvx-projsim: the frame must be 1 to 4101 bytes in hex\n");
    return 2;
  }
  Bytes reply;
  std::string error;
  if (!kvx::projsim::SendOneFrame(target, port, frame, 3000, reply, error))
  {
    std::fprintf(stderr, "kvx-projsim: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", kvx::projsim::ToHex(reply, " ").c_str());
  return 0;
}
} // namespace

int main(int argc, char **argv)
{
  if (kvx::projsim::IsNetLibCommandLine(argc, argv))
  {
    return kvx::projsim::RunNetLibSimulator(argc, argv);
  }
  if (argc == 4 && std::strcmp(argv[1], "--client") == 0)
  {
    return Client(argv[2], argv[3]);
  }
  kvx::projsim::SimulatorOptions options;
  bool standby = false;
  bool silent = false;
  bool refuse = false;
  int resets = 0;
  int kind = -1;
  int width = 0;
  int height = 0;
  int nextErrors[3] = {0, 0, 0};
  std::string name;
  std::string model;
  struct Error
  {
    int Id1, Id2, Err1, Err2, Count;
  };
  std::vector<Error> errors;
  kvx::projsim::SearchCommandLine search;
  for (int i = 1; i < argc; ++i)
  {
    std::string option = argv[i];
    char const *value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&]
    {
      ++i;
      return value != nullptr;
    };
    if (option == "--print")
    {
      options.Print = true;
    }
    else if (option == "--standby")
    {
      standby = true;
    }
    else if (option == "--silent")
    {
      silent = true;
    }
    else if (option == "--refuse")
    {
      refuse = true;
    }
    else if (option == "--projectors" && take() && Number(value, options.Projectors, 1, 250))
    {
    }
    else if (option == "--port" && take() && Number(value, options.Port, 1, 65535))
    {
    }
    else if (option == "--reset-next" && take() && Number(value, resets, 0, 1000000))
    {
    }
    else if (option == "--kind" && take() && Number(value, kind, 0, 255))
    {
    }
    else if (option == "--address" && take())
    {
      options.FirstAddress = value;
    }
    else if (option == "--record" && take())
    {
      options.RecordPath = value;
    }
    else if (option == "--pictures" && take())
    {
      options.PictureFolder = value;
    }
    else if (option == "--name" && take())
    {
      name = value;
    }
    else if (option == "--model" && take())
    {
      model = value;
    }
    else if (option == "--panel" && take() && std::sscanf(value, "%dx%d", &width, &height) == 2)
    {
    }
    else if (option == "--next-errors" && take() &&
             std::sscanf(value, "%i,%i,%i", &nextErrors[0], &nextErrors[1], &nextErrors[2]) == 3)
    {
    }
    else if (option == "--error" && take())
    {
      unsigned ids = 0;
      Error error{0, 0, 0, 0, -1};
      int fields = std::sscanf(value, "%4x=%i,%i,%i", &ids, &error.Err1, &error.Err2, &error.Count);
      if (fields < 3)
      {
        return Usage();
      }
      error.Id1 = static_cast<int>(ids >> 8);
      error.Id2 = static_cast<int>(ids & 0xFF);
      errors.push_back(error);
    }
    else if (!kvx::projsim::TakeSearchOption(option, value, i, search))
    {
      return Usage();
    }
  }

  kvx::projsim::SimulatorServer server(options);
  for (int p = 0; p < options.Projectors; ++p)
  {
    server.With(p,
                [&](kvx::projsim::SimulatedProjector &projector)
                {
                  projector.On = !standby;
                  projector.Silent = silent;
                  if (kind >= 0)
                  {
                    projector.Kind = kind;
                  }
                  if (width > 0 && height > 0)
                  {
                    projector.PanelWidth = width;
                    projector.PanelHeight = height;
                  }
                  if (!name.empty())
                  {
                    projector.Name = name;
                  }
                  if (!model.empty())
                  {
                    projector.Model = model;
                  }
                  for (Error const &error : errors)
                  {
                    projector.ScriptError(error.Id1, error.Id2, error.Err1, error.Err2,
                                          error.Count);
                  }
                  if (nextErrors[2] > 0)
                  {
                    projector.ScriptNextErrors(nextErrors[0], nextErrors[1], nextErrors[2]);
                  }
                });
    server.ResetNextFrames(p, resets);
    server.SetRefusing(p, refuse);
  }
  std::string error;
  if (!server.Start(&error))
  {
    std::fprintf(stderr, "kvx-projsim: %s\n", error.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  for (int p = 0; p < options.Projectors; ++p)
  {
    std::printf("serving %s:%d\n", server.Address(p).c_str(), server.Port());
  }
  auto searchAnswer =
      kvx::projsim::StartSearchAnswer(search, options.Projectors, options.FirstAddress);
  std::fflush(stdout);
  while (!Stopped)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.Stop();
  return 0;
}
