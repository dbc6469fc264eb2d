// The stand-in for the display program of a cluster computer: serves the
// remote display object and the socket protocol into a memory framebuffer
// until it receives SIGTERM or SIGINT.
//
//   kvxNetDisplay [--address 127.0.0.1] [--port N] [--root folder]
//                 [--width 1920] [--height 1080] [--version text]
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

int main(int argc, char **argv)
{
  kvx::NetDisplayPeer::Options options;
  options.Port = kvx::remoting::NetDisplay::Port();
  for (int i = 1; i + 1 < argc; i += 2)
  {
    std::string const option = argv[i];
    std::string const value = argv[i + 1];
    if (option == "--address")
    {
      options.Address = value;
    }
    else if (option == "--port")
    {
      options.Port = std::atoi(value.c_str());
    }
    else if (option == "--root")
    {
      options.Root = value;
    }
    else if (option == "--width")
    {
      options.Width = std::atoi(value.c_str());
    }
    else if (option == "--height")
    {
      options.Height = std::atoi(value.c_str());
    }
    else if (option == "--version")
    {
      options.Version = value;
    }
    else
    {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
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
