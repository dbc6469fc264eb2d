// The reply routines of the Sanyo command set ("CF" sets, "CR" reads, ASCII
// with CR), one implementation for every driver that speaks it: the Eiki
// LC-X71 and the Sanyo serial drivers. Replies are "000" or "101" for an
// accepted set and "000 045\r" (status, value) for a read.
//
//   char command[32];
//   if (!kvx::sanyo::ExtendArguments("CF CONT ", command, 32)) port->SendData(100, command);
//   char reply[100] = {};
//   kvx::sanyo::GetResponse(port, 100, reply, 500);
//   int value; int err = kvx::sanyo::InterpretQueryResponse(reply, value);
#ifndef kvxSanyoReplyRoutines_h
#define kvxSanyoReplyRoutines_h

#include <cstdint>

namespace kvx
{
class DeprecatedSerialPort;

namespace sanyo
{
// Receives what has arrived, pauses `pauseMs`, then copies it into `buffer`;
// 1 (nothing copied) when more than `maximum` bytes came or there is no
// port, else 0.
int GetResponse(DeprecatedSerialPort *port, int maximum, char *buffer, int64_t pauseMs);
// "%s%03d\r" of the prefix and the value into `destination` (room for the
// prefix, three digits, CR and the terminator); 1 for no destination or
// prefix, or a value outside 0..999.
int ExtendArguments(char const *prefix, char *destination, int value);
// 0 when the reply begins with "000" or "101", else 1.
int CheckError(char const *reply);
// A reply with CR as its eighth character, read as "%3d %3d" with the first
// number 0, gives the second as the value; anything else 1, value untouched.
// The CR is replaced by a zero byte.
int InterpretQueryResponse(char *reply, int &value);
} // namespace sanyo
} // namespace kvx

#endif
