// The process-wide side of the server links: the TCP ports of the
// serial-port server ("SerialServerPort") and the camera server
// ("CameraServerPort"), read once (a free port when unset); the error log of
// the links; finding and starting a server program of the binary folder.
// A server program counts as running when a process of this user runs an
// executable of that name (/proc/<pid>/exe).
//
//   kvx::TCPInit(0);
//   int err = kvx::CheckForServer(kvx::DirectoryInitializer::GetBinaryDirectoryName(),
//                                 "SerialPortsServer", kvx::GetSerialServerPort());
#ifndef kvxServerLinkUtil_h
#define kvxServerLinkUtil_h

#include <string>

namespace kvx
{
// One-time set-up for links of `kind` (0 serial-port server, 1 raw TCP, 2
// camera server): reads the server port of that kind when not yet known.
void TCPInit(int kind);
// A TCP port the platform reports free right now.
int GetFreeSocket();
int GetSerialServerPort();
int GetCameraServerPort();
// Forgets both ports, so the next link reads the settings again (tests).
void ResetServerPorts();

// Server program names by camera type: 0 "Null", 1 "QuorvaneCameraServer",
// 2 "PTZCamera".
char const *GetCameraServerProcessName(int cameraType);

// Starts the program `name` of `folder` with `port` as its only argument when
// no such process runs, and waits (once a second, at most 60 looks) for it
// to show. 0 when it runs; 147 when it cannot be started or never shows.
int CheckForServer(char const *folder, char const *name, int port);

// Whether a process of this user runs an executable named `name`; with a
// non-empty `folder`, only one run from that folder counts. `procRoot` is
// the process file system ("/proc/", or a test's copy).
bool IsServerProcessRunning(std::string const &name, std::string const &folder = "",
                            std::string const &procRoot = "/proc/");
// The process id of such a process, or -1.
int FindServerProcess(std::string const &name, std::string const &folder = "",
                      std::string const &procRoot = "/proc/");
// Replaces the check CheckForServer uses (null: the standard one). Tests
// restrict it to their own binary folder, so programs of other runs do not count.
void SetServerProcessCheck(bool (*check)(char const *name));

namespace logger
{
// One framed, time-stamped error line, also written to the console.
void log(char const *text);
} // namespace logger
} // namespace kvx

#endif
