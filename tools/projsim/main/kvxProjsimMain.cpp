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
#include <vector>

using kvx::projsim::Bytes;

namespace
{
volatile std::sig_atomic_t Stopped = 0;

void OnSignal(int)
{
  Stopped = 1;
}

void Usage(std::FILE *to)
{
  std::fprintf(to,
               "usage: kvx-projsim [--projectors N] [--address FIRST] [--port P] [--record FILE]\n"
               "                   [--print] [--standby] [--silent] [--refuse] [--reset-next N]\n"
               "                   [--error ID1ID2=E1,E2[,COUNT]]... [--next-errors E1,E2,N]\n"
               "                   [--name TEXT] [--model TEXT] [--panel WxH] [--kind K]\n"
               "                   [--max-connections N] [--idle-timeout SECONDS]\n"
               "       kvx-projsim --client ADDRESS[:PORT] HEXFRAME\n"
               "       kvx-projsim --netlib [--address A] [--port P] [--model F3|iVision20] [--silent]\n"
               "       kvx-projsim --help\n");
  std::fprintf(to, "       [--pictures FOLDER]   each projector keeps what it shows there\n");
  std::fprintf(to, "%s", kvx::projsim::SearchUsage);
  std::fprintf(to, "Projector n (from 1) is named \"PROJECTOR n\" in every reply unless --name\n"
                   "is given. At most --max-connections (256) connections are served at once;\n"
                   "one idle for --idle-timeout (600 s), or 5 s mid-frame or with its replies\n"
                   "unread, is closed.\n");
}

// A bad argument, named; exit status 2.
int Bad(std::string const &what)
{
  std::fprintf(stderr, "kvx-projsim: bad argument: %s\n", what.c_str());
  std::fprintf(stderr, "kvx-projsim --help lists the options.\n");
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
      return Bad("--client " + target + " (the port must be 1 to 65535)");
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
  for (int i = 1; i < argc; ++i)
  {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
    {
      Usage(stdout);
      return 0;
    }
  }
  if (kvx::projsim::IsNetLibCommandLine(argc, argv))
  {
    return kvx::projsim::RunNetLibSimulator(argc, argv);
  }
  if (argc > 1 && std::strcmp(argv[1], "--client") == 0)
  {
    return argc == 4 ? Client(argv[2], argv[3]) : Bad("--client needs ADDRESS[:PORT] HEXFRAME");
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
  int idleSeconds = options.IdleTimeoutMs / 1000;
  for (int i = 1; i < argc; ++i)
  {
    std::string option = argv[i];
    char const *value = i + 1 < argc ? argv[i + 1] : nullptr;
    // The option with its value, as the message names it.
    std::string given = option + (value ? std::string(" ") + value : std::string());
    struct Numeric
    {
      char const *Name;
      int *Value;
      int Lowest, Highest;
    } const numbers[] = {
        {"--projectors", &options.Projectors, 1, 250},
        {"--port", &options.Port, 1, 65535},
        {"--reset-next", &resets, 0, 1000000},
        {"--kind", &kind, 0, 255},
        {"--max-connections", &options.MaxConnections, 1, 4096},
        {"--idle-timeout", &idleSeconds, 1, 86400},
    };
    struct Text
    {
      char const *Name;
      std::string *Value;
    } const texts[] = {{"--address", &options.FirstAddress},
                       {"--record", &options.RecordPath},
                       {"--pictures", &options.PictureFolder},
                       {"--name", &name},
                       {"--model", &model}};
    bool known = false;
    for (Numeric const &n : numbers)
    {
      if (option == n.Name)
      {
        if (!value || !Number(value, *n.Value, n.Lowest, n.Highest))
        {
          return Bad(given + " (a number from " + std::to_string(n.Lowest) + " to " +
                     std::to_string(n.Highest) + ")");
        }
        ++i;
        known = true;
      }
    }
    for (Text const &t : texts)
    {
      if (option == t.Name)
      {
        if (!value)
        {
          return Bad(option + " needs a value");
        }
        *t.Value = value;
        ++i;
        known = true;
      }
    }
    if (known)
    {
      continue;
    }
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
    else if (option == "--panel")
    {
      char tail = 0;
      if (!value || std::sscanf(value, "%dx%d%c", &width, &height, &tail) != 2 || width < 1 ||
          height < 1 || width > 8192 || height > 8192)
      {
        return Bad(given + " (WIDTHxHEIGHT, each 1 to 8192)");
      }
      ++i;
    }
    else if (option == "--next-errors")
    {
      if (!value ||
          std::sscanf(value, "%i,%i,%i", &nextErrors[0], &nextErrors[1], &nextErrors[2]) != 3)
      {
        return Bad(given + " (E1,E2,N)");
      }
      ++i;
    }
    else if (option == "--error")
    {
      unsigned ids = 0;
      Error error{0, 0, 0, 0, -1};
      if (!value ||
          std::sscanf(value, "%4x=%i,%i,%i", &ids, &error.Err1, &error.Err2, &error.Count) < 3)
      {
        return Bad(given + " (ID1ID2=E1,E2[,COUNT])");
      }
      ++i;
      error.Id1 = static_cast<int>(ids >> 8);
      error.Id2 = static_cast<int>(ids & 0xFF);
      errors.push_back(error);
    }
    else if (!kvx::projsim::TakeSearchOption(option, value, i, search))
    {
      return Bad(search.Bad ? given : option);
    }
  }
  options.IdleTimeoutMs = idleSeconds * 1000;
  // One name per projector, in the search reply and the control replies alike.
  std::vector<std::string> names;
  for (int p = 0; p < options.Projectors; ++p)
  {
    names.push_back(name.empty() ? "PROJECTOR " + std::to_string(p + 1) : name);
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
                  projector.Name = names[static_cast<std::size_t>(p)];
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
      kvx::projsim::StartSearchAnswer(search, options.Projectors, options.FirstAddress, names);
  std::fflush(stdout);
  while (!Stopped)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.Stop();
  return 0;
}
