// What the two JVC drivers (RS1 and DLA-RS20) share: the command frames of
// the JVC RS-232C protocol ("!" or "?", unit 89 01, two command letters,
// data, 0A), the acknowledgement check of a reply, and the visual check that
// drives the overall contrast to both ends of its range and back.
//
//   if (int err = kvx::jvc::CheckReply(reply, count)) return err;   // 137 unless 06 first
//   bool on = kvx::jvc::LampReplySaysOn(reply, count);              // byte 11 is "1"
#ifndef kvxJVCProtocol_h
#define kvxJVCProtocol_h

namespace kvx
{
class ProjectorConnection;

namespace jvc
{
// Null-terminated commands (none holds a zero byte).
extern char const MessageOn[8];
extern char const MessageOff[8];
extern char const MessageLampStatus[7];
extern char const MessageRemoteMenuButton[11];
extern char const MessageRemoteLeftArrow[11];
extern char const MessageRemoteRightArrow[11];
extern char const MessageRemoteUpArrow[11];
extern char const MessageRemoteDownArrow[11];
extern char const MessageRemoteEnterButton[11];
extern char const MessageRemoteExitButton[11];
extern char const MessageRemoteInfoButton[11];
extern char const MessageRemoteCTempButton[11];
extern char const MessageRemoteNaturalButton[11];
extern char const MessageRemoteBrightUp[11];
extern char const MessageRemoteBrightDown[11];
extern char const MessageRemoteContrastUp[11];
extern char const MessageRemoteContrastDown[11];

// The serial line of both projectors.
constexpr int Baud = 19200;
constexpr int DataBits = 8;
constexpr float StopBits = 1.0f;
constexpr char const *Parity = "None";

// 0 when the reply begins with the acknowledgement 06, else 137 (also for
// an empty reply).
int CheckReply(unsigned char const *reply, int count);
// Where the power query's reply carries the lamp state.
constexpr int LampStatePosition = 11;
// Overall contrast to its minimum, its maximum (100 ms each) and back to the
// value it had, through the base's gain operations on all channels.
int VisualVerify(ProjectorConnection &projector);
} // namespace jvc
} // namespace kvx

#endif
