// Small helpers over POSIX TCP sockets shared by the managed sockets:
// connecting to a numeric IPv4 address, sending everything, and asking how
// many bytes wait.
#ifndef kvxSocketUtil_h
#define kvxSocketUtil_h

#include <string>

namespace kvx
{
namespace sockets
{
// A connected stream socket, or -1 with the platform's text in `error` (an
// address that is not numeric IPv4 fails the same way).
int ConnectTCP(std::string const &address, int port, std::string &error);
// Sends `count` bytes; the number sent, or -1 with the platform's text.
int SendAll(int fd, unsigned char const *bytes, int count, std::string &error);
// Bytes waiting to be read (0 when it cannot be asked).
int Available(int fd);
// Shuts both directions down and closes; true when the close succeeded.
bool ShutdownAndClose(int fd);
} // namespace sockets
} // namespace kvx

#endif
