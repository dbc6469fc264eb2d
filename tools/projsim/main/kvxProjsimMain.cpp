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
// An error reply the projectors give to a command, --error's value.
struct ScriptedError
{
  int Id1, Id2, Err1, Err2, Count;
};

// The simulator's command line: the server's options and how every
// projector starts.
struct CommandLine
{
  kvx::projsim::SimulatorOptions Options;
  bool Standby = false;
  bool Silent = false;
  bool Refuse = false;
  int Resets = 0;
  int Kind = -1;
  int Width = 0;
  int Height = 0;
  int NextErrors[3] = {0, 0, 0};
  int IdleSeconds = 0;
  std::string Name;
  std::string Model;
  std::vector<ScriptedError> Errors;
  kvx::projsim::SearchCommandLine Search;
};

// The options with a number or a text as their value. Sets `known` when the
// option is one of them; 0, or the exit status of a bad value.
int TakeValueOption(std::string const &option, char const *value, std::string const &given, int &i,
                    CommandLine &line, bool &known)
{
  struct Numeric
  {
    char const *Name;
    int *Value;
    int Lowest, Highest;
  } const numbers[] = {
      {"--projectors", &line.Options.Projectors, 1, 250},
      {"--port", &line.Options.Port, 1, 65535},
      {"--reset-next", &line.Resets, 0, 1000000},
      {"--kind", &line.Kind, 0, 255},
      {"--max-connections", &line.Options.MaxConnections, 1, 4096},
      {"--idle-timeout", &line.IdleSeconds, 1, 86400},
  };
  struct Text
  {
    char const *Name;
    std::string *Value;
  } const texts[] = {{"--address", &line.Options.FirstAddress},
                     {"--record", &line.Options.RecordPath},
                     {"--pictures", &line.Options.PictureFolder},
                     {"--name", &line.Name},
                     {"--model", &line.Model}};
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
  return 0;
}

// The options that script the projectors' panel and error replies. Sets
// `known` when the option is one of them; 0, or the exit status of a bad
// value.
int TakeScriptOption(std::string const &option, char const *value, std::string const &given, int &i,
                     CommandLine &line, bool &known)
{
  known = true;
  if (option == "--panel")
  {
    char tail = 0;
    if (!value || std::sscanf(value, "%dx%d%c", &line.Width, &line.Height, &tail) != 2 ||
        line.Width < 1 || line.Height < 1 || line.Width > 8192 || line.Height > 8192)
    {
      return Bad(given + " (WIDTHxHEIGHT, each 1 to 8192)");
    }
    ++i;
  }
  else if (option == "--next-errors")
  {
    if (!value || std::sscanf(value, "%i,%i,%i", &line.NextErrors[0], &line.NextErrors[1],
                              &line.NextErrors[2]) != 3)
    {
      return Bad(given + " (E1,E2,N)");
    }
    ++i;
  }
  else if (option == "--error")
  {
    unsigned ids = 0;
    ScriptedError error{0, 0, 0, 0, -1};
    if (!value ||
        std::sscanf(value, "%4x=%i,%i,%i", &ids, &error.Err1, &error.Err2, &error.Count) < 3)
    {
      return Bad(given + " (ID1ID2=E1,E2[,COUNT])");
    }
    ++i;
    error.Id1 = static_cast<int>(ids >> 8);
    error.Id2 = static_cast<int>(ids & 0xFF);
    line.Errors.push_back(error);
  }
  else
  {
    known = false;
  }
  return 0;
}

// Reads the serving command line into `line`; 0, or the exit status of a
// bad argument.
int Parse(int argc, char **argv, CommandLine &line)
{
  line.IdleSeconds = line.Options.IdleTimeoutMs / 1000;
  for (int i = 1; i < argc; ++i)
  {
    std::string option = argv[i];
    char const *value = i + 1 < argc ? argv[i + 1] : nullptr;
    // The option with its value, as the message names it.
    std::string given = option + (value ? std::string(" ") + value : std::string());
    bool known = false;
    if (int status = TakeValueOption(option, value, given, i, line, known); status != 0)
    {
      return status;
    }
    if (known)
    {
      continue;
    }
    if (option == "--print")
    {
      line.Options.Print = true;
    }
    else if (option == "--standby")
    {
      line.Standby = true;
    }
    else if (option == "--silent")
    {
      line.Silent = true;
    }
    else if (option == "--refuse")
    {
      line.Refuse = true;
    }
    else if (int status = TakeScriptOption(option, value, given, i, line, known); status != 0)
    {
      return status;
    }
    else if (!known && !kvx::projsim::TakeSearchOption(option, value, i, line.Search))
    {
      return Bad(line.Search.Bad ? given : option);
    }
  }
  line.Options.IdleTimeoutMs = line.IdleSeconds * 1000;
  return 0;
}

// Sets every projector up as the command line says.
void SetUp(kvx::projsim::SimulatorServer &server, CommandLine const &line,
           std::vector<std::string> const &names)
{
  for (int p = 0; p < line.Options.Projectors; ++p)
  {
    server.With(
        p,
        [&](kvx::projsim::SimulatedProjector &projector)
        {
          projector.On = !line.Standby;
          projector.Silent = line.Silent;
          if (line.Kind >= 0)
          {
            projector.Kind = line.Kind;
          }
          if (line.Width > 0 && line.Height > 0)
          {
            projector.PanelWidth = line.Width;
            projector.PanelHeight = line.Height;
          }
          projector.Name = names[static_cast<std::size_t>(p)];
          if (!line.Model.empty())
          {
            projector.Model = line.Model;
          }
          for (ScriptedError const &error : line.Errors)
          {
            projector.ScriptError(error.Id1, error.Id2, error.Err1, error.Err2, error.Count);
          }
          if (line.NextErrors[2] > 0)
          {
            projector.ScriptNextErrors(line.NextErrors[0], line.NextErrors[1], line.NextErrors[2]);
          }
        });
    server.ResetNextFrames(p, line.Resets);
    server.SetRefusing(p, line.Refuse);
  }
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
  CommandLine line;
  if (int status = Parse(argc, argv, line); status != 0)
  {
    return status;
  }
  kvx::projsim::SimulatorOptions const &options = line.Options;
  // One name per projector, in the search reply and the control replies alike.
  std::vector<std::string> names;
  for (int p = 0; p < options.Projectors; ++p)
  {
    names.push_back(line.Name.empty() ? "PROJECTOR " + std::to_string(p + 1) : line.Name);
  }

  kvx::projsim::SimulatorServer server(options);
  SetUp(server, line, names);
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
      kvx::projsim::StartSearchAnswer(line.Search, options.Projectors, options.FirstAddress, names);
  std::fflush(stdout);
  while (!Stopped)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  server.Stop();
  return 0;
}
