// The kvxNetLib projector mode of kvx-projsim: one simulated projector of the
// socket controls' protocol, served until SIGINT or SIGTERM.
//
//   kvx-projsim --netlib [--address 127.0.0.1] [--port 7350] [--model F3|iVision20] [--silent]
#ifndef kvxNetLibCommandLine_h
#define kvxNetLibCommandLine_h

namespace kvx
{
namespace projsim
{
// True when the command line asks for the kvxNetLib mode.
bool IsNetLibCommandLine(int argc, char **argv);
// Runs that mode; the program's exit status.
int RunNetLibSimulator(int argc, char **argv);
} // namespace projsim
} // namespace kvx

#endif
