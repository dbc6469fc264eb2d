// The stand-in for the display program of a cluster computer: serves the
// remote display object and the socket protocol into a memory framebuffer
// until it receives SIGTERM or SIGINT.
//
//   kvxNetDisplay [--address 127.0.0.1] [--port N] [--root folder]
//                 [--width 1920] [--height 1080] [--version text]
//   kvxNetDisplay --help
//
// It binds 127.0.0.1 unless told otherwise: its calls carry no
// authentication and can start programs.
#include "kvxNetDisplayPeer.h"
#include "kvxNetDisplayService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
char const *const UsageText =
    "usage: kvxNetDisplay [--address A] [--port N] [--root FOLDER] [--width W] [--height H]\n"
    "                     [--version TEXT]\n";

int Help()
{
  std::printf("%s"
              "\n"
              "Serves the remote display object and the socket protocol of a cluster\n"
              "computer's display program into a memory framebuffer, until SIGTERM or\n"
              "SIGINT (Ctrl-C). Prints the port it listens on.\n"
              "\n"
              "  --address A     the address to bind (default 127.0.0.1: its calls carry no\n"
              "                  authentication and can start programs)\n"
              "  --port N        1-65535 (default %d; 0 takes a free port)\n"
              "  --root FOLDER   the only folder its file calls reach\n"
              "  --width W, --height H  the framebuffer (default 1920 x 1080)\n"
              "  --version TEXT  the version it reports\n"
              "\n"
              "Exit codes: 0 stopped by a signal; 1 it could not start; 2 bad arguments.\n",
              UsageText, kvx::remoting::NetDisplay::Port());
  return 0;
}

int Bad(std::string const &problem)
{
  std::fprintf(stderr, "kvxNetDisplay: %s\n%s", problem.c_str(), UsageText);
  return 2;
}

// A whole decimal number within [low, high].
bool Number(std::string const &text, long const &low, long const &high, int &value)
{
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
  {
    return false;
  }
  long const v = std::strtol(text.c_str(), nullptr, 10);
  if (v < low || v > high)
  {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}
} // namespace

int main(int argc, char **argv)
{
  kvx::NetDisplayPeer::Options options;
  options.Port = kvx::remoting::NetDisplay::Port();
  for (int i = 1; i < argc; ++i)
  {
    std::string const option = argv[i];
    if (option == "--help" || option == "-h")
    {
      return Help();
    }
    if (option != "--address" && option != "--port" && option != "--root" && option != "--width" &&
        option != "--height" && option != "--version")
    {
      return Bad("unknown argument '" + option + "'");
    }
    if (i + 1 >= argc)
    {
      return Bad(option + " needs a value");
    }
    std::string const value = argv[++i];
    if (option == "--address")
    {
      options.Address = value;
    }
    else if (option == "--port")
    {
      if (!Number(value, 0, 65535, options.Port))
      {
        return Bad("--port '" + value + "' is no port (0-65535)");
      }
    }
    else if (option == "--root")
    {
      options.Root = value;
    }
    else if (option == "--width" || option == "--height")
    {
      int &size = option == "--width" ? options.Width : options.Height;
      if (!Number(value, 1, 16384, size))
      {
        return Bad(option + " '" + value + "' is no size (1-16384)");
      }
    }
    else
    {
      options.Version = value;
    }
  }
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  kvx::NetDisplayPeer peer(options);
  std::string error;
  if (!peer.Start(error))
  {
    std::fprintf(stderr, "kvxNetDisplay: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d\n", peer.GetPort());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stop, &signal);
  peer.Stop();
  return 0;
}
