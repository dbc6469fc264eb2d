// kvx::helmlink::ProjectorCommandTable is the constant table of the 42
// commands that the library's own command functions send, and the builder of
// their frames: ID1, ID2, projector ID, model code with the high length bits,
// the low length bits, the data and the checksum (the low byte of the sum of
// every byte before it, asked of the communication library).
//
//   std::uint8_t frame[4104];
//   int length = ProjectorCommandTable::BuildFrame(wire, CmdSetInput, data, 2, frame);
#ifndef kvxProjectorCommandTable_h
#define kvxProjectorCommandTable_h

#include <cstdint>

namespace kvx
{
namespace helmwire
{
class Helmwire;
}
namespace helmlink
{
struct ProjectorCommand
{
  std::uint8_t Id1;
  std::uint8_t Id2;
  std::uint8_t ProjectorId;
  std::uint8_t ModelCode;
  std::uint8_t ReplyId1;
  std::uint8_t ReplyId2;
};

// The command numbers the command functions use.
enum CommandNumber
{
  CmdPowerOn = 0,
  CmdPowerOff = 1,
  CmdSetInput = 2,
  CmdPictureMuteOn = 3,
  CmdPictureMuteOff = 4,
  CmdSoundMuteOn = 5,
  CmdSoundMuteOff = 6,
  CmdOsdMuteOn = 7,
  CmdOsdMuteOff = 8,
  CmdSetGain = 9,
  CmdBasicInformation = 10,
  CmdGainRead2 = 11,
  CmdGainRead3 = 12,
  CmdProjectorInformation = 13,
  CmdUsageCounters = 14,
  CmdSignalInformation = 15,
  CmdErrorStatus = 16,
  CmdLogoSize = 17,
  CmdLogoFormat = 18,
  CmdLogoBlock = 19,
  CmdLogoSum = 20,
  CmdLogoBlockState = 21,
  CmdLogoFinish = 22,
  CmdRunningState = 23,
  CmdViewerSupport = 24,
  CmdViewerInformation = 25,
  CmdViewerHeader = 26,
  CmdViewerBlock = 27,
  CmdInformationBySelector = 28,
  CmdUsageInformation = 29,
  CmdInputTerminalInformation = 30,
  CmdInputTerminalName = 31,
  CmdSetProjectorName = 32,
  CmdGainRead3rdKind = 33,
  CmdSourceNames = 34,
  CmdLogoAuthority = 35,
  CmdViewerControl = 36,
  CmdImageSensorControl = 37,
  CmdImageSensorInformation = 38,
  CmdImageSensorPicture = 39,
  CmdLampTimeInformation = 40,
  CmdDdcCiInformation = 41
};

class ProjectorCommandTable
{
public:
  static constexpr int Count = 42;
  // One frame and one reply buffer of this size serve the whole process.
  static constexpr int BufferSize = 4104;
  static constexpr int MaxDataLength = 4095;
  static constexpr int MaxFrameLength = 4101;

  // The entry of a command number 0 to 41.
  static ProjectorCommand const &Get(int number);
  // Writes the command's frame with `length` data bytes into `frame` (room
  // for length + 6 bytes) and returns its length; -9 for a command number or
  // data length out of range.
  static int BuildFrame(helmwire::Helmwire &wire, int number, std::uint8_t const *data, int length,
                        std::uint8_t *frame);
};
} // namespace helmlink
} // namespace kvx

#endif
