// kvx::projsim::SimulatedProjector is one simulated projector of the
// projector maker: it takes whole request frames (checking the caller's
// checksum) and gives the reply frame, an error reply, or nothing. It
// answers the commands of the projector control library and the front
// end's own frames from a settable model (state, name, panel size, gains,
// input terminals, screen type, correction mode, counters), answers error
// replies that a test scripted per command or for the next n frames, and
// keeps the last correction-data block it was sent (03 C3) after checking
// its "TGD0" header, sizes and length.
//
//   kvx::projsim::SimulatedProjector projector;
//   projector.On = false;
//   std::vector<std::uint8_t> reply = projector.Handle(frame);
#ifndef kvxSimulatedProjector_h
#define kvxSimulatedProjector_h

#include "kvxCorrectionBlock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace projsim
{
using Bytes = std::vector<std::uint8_t>;

struct Gain
{
  int Value = 0;
  int Lower = 0;
  int Upper = 100;
  int Default = 50;
};

struct ScriptedError
{
  int Err1 = 0;
  int Err2 = 0;
  // Frames it still answers; -1 every one.
  int Count = 1;
};

// The picture the viewer holds (01 A2 header, 01 A3 blocks).
struct ViewerPicture
{
  std::string Name;
  int Size = 0;
  int Width = 0;
  int Height = 0;
  int BlockSize = 0;
  int Total = 0;
  Bytes Data;
  std::vector<bool> Got;
  // Block numbers in the order they came.
  std::vector<int> Blocks;
  bool Complete = false;
  bool Shown = false;
  // The sum of the bytes received, and what was wrong with the blocks.
  std::uint32_t Sum = 0;
  std::string Problem;
};

// The logo the projector received (01 80, 01 81, 01 82 blocks, 01 84 sum,
// 01 86 finish).
struct LogoPicture
{
  int Size = 0;
  int Blocks = 0;
  int Format = -1;
  Bytes Data;
  std::vector<int> Received; // block numbers in order
  bool Finished = false;
  std::string Problem;
  std::uint16_t Sum() const
  {
    unsigned sum = 0;
    for (std::uint8_t b : Data)
    {
      sum += b;
    }
    return static_cast<std::uint16_t>(sum);
  }
};

class SimulatedProjector
{
public:
  SimulatedProjector();

  // The reply to one whole frame; empty for none (a frame whose checksum is
  // wrong, or a frame while silent).
  Bytes Handle(Bytes const &frame);

  // Answers command `id1 id2` with the error reply (err1, err2), `count`
  // times (-1: always).
  void ScriptError(int id1, int id2, int err1, int err2, int count = 1);
  // Answers the next `count` frames, whatever they are, with an error reply.
  void ScriptNextErrors(int err1, int err2, int count);

  // The model.
  std::string Model = "VX-SIM";
  // The bytes the front end reads as its model information (00 BF {00}
  // reply bytes 7, 17, 18 and 6).
  int ModelA = 0x21;
  int ModelB = 0x04;
  int ModelC = 0x02;
  int ModelD = 0x01;
  int Kind = 1;      // K: byte 70 of 00 C0
  int StateByte = 1; // S: byte 0 of 00 C0
  bool On = true;
  bool Silent = false;
  std::string Name = "Projector";
  int PanelWidth = 1920;
  int PanelHeight = 1200;
  int InputTerminal = 1;
  std::vector<int> Terminals{1, 2, 6, 12};
  int ScreenType = 0;
  int CorrectionMode = 1;
  int SourceDisplay = 1;
  int SignalKind = 4;
  int HorizontalPolarity = 1;
  int VerticalPolarity = 0;
  bool PictureMute = false;
  bool SoundMute = false;
  bool OsdMute = false;
  std::map<std::pair<int, int>, Gain> Gains;
  // 03 8C: usage counters and the limit (0: none reported).
  std::int32_t Usage1 = 3600;
  std::int32_t Usage2 = 0;
  std::int32_t UsageLimit = 0;
  // 03 8A: the counters at 82, 86, 90, 94.
  std::int32_t Counters[4] = {1000, 2000, 3000, 4000};
  Bytes ErrorStatus = Bytes(12, 0);

  // The viewer: support, the picture, faults (the next n block replies
  // never come; the connection drops when block k arrives; every header is
  // answered "already held").
  bool ViewerSupported = true;
  ViewerPicture Viewer;
  int ViewerHeaders = 0;
  int SilentViewerBlocks = 0;
  int DropAtViewerBlock = -1;
  bool ViewerAlreadyHeld = false;
  // Writes the viewer's picture bytes to a file.
  bool SaveViewerPicture(std::string const &path) const;
  // The largest picture file a header may announce: four bytes a pixel of
  // the panel and 64 KB, more than any JPEG of that size needs.
  std::int64_t MaxViewerFile() const
  {
    return 4 * static_cast<std::int64_t>(PanelWidth) * PanelHeight + 65536;
  }
  // When set, every picture the viewer is asked to show is kept there (a new
  // file renamed over the old one), for the simulated cameras to photograph;
  // ShownPictures counts them.
  std::string ShownPicturePath;
  int ShownPictures = 0;
  // True once after a frame that should drop the connection.
  bool TakeDrop()
  {
    bool drop = m_Drop;
    m_Drop = false;
    return drop;
  }

  // The logo, its authority text, and faults: the announcement refused, the
  // next n block replies never come, the projector busy, polls answering
  // "not yet", the connection dropping when block k arrives.
  LogoPicture Logo;
  std::string LogoAuthority = "VYR";
  std::string LastAuthority;
  bool LogoRefused = false;
  int SilentLogoBlocks = 0;
  bool Busy = false;
  int LogoPollsPending = 0;
  int DropAtLogoBlock = -1;

  CorrectionBlock LastBlock;
  // Correction-data frames (03 C3) received.
  int BlocksReceived = 0;
  int Frames = 0;
  int ChecksumErrors = 0;

  static Bytes Reply(int id1, int id2, Bytes const &data);
  static Bytes ErrorReply(int id1, int id2, int err1, int err2);
  static std::uint8_t Checksum(std::uint8_t const *bytes, std::size_t count);

private:
  // The table of commands: each command's answer is one member below.
  Bytes Answer(int id1, int id2, Bytes const &data);
  Bytes BasicInformation() const;
  Bytes GainRead(int item, int second, bool thirdKind);
  void KeepBlock(Bytes const &data);

  Bytes Power(int id1, int id2, Bytes const &data);
  Bytes SelectInput(int id1, int id2, Bytes const &data);
  Bytes Mute(int id1, int id2, Bytes const &data);
  Bytes SetGain(int id1, int id2, Bytes const &data);
  Bytes Information(int id1, int id2, Bytes const &data);
  Bytes RunningState(int id1, int id2, Bytes const &data);
  Bytes ReadGain(int id1, int id2, Bytes const &data);
  Bytes ProjectorInformation(int id1, int id2, Bytes const &data);
  Bytes UsageCounters(int id1, int id2, Bytes const &data);
  Bytes SetProjectorName(int id1, int id2, Bytes const &data);
  Bytes SignalInformation(int id1, int id2, Bytes const &data);
  Bytes ErrorStatusReply(int id1, int id2, Bytes const &data);
  Bytes InformationBySelector(int id1, int id2, Bytes const &data);
  Bytes ModelInformation(int id1, int id2, Bytes const &data);
  Bytes LogoAnnounce(int id1, int id2, Bytes const &data);
  Bytes LogoFormat(int id1, int id2, Bytes const &data);
  Bytes LogoBlock(int id1, int id2, Bytes const &data);
  Bytes LogoPoll(int id1, int id2, Bytes const &data);
  Bytes LogoSum(int id1, int id2, Bytes const &data);
  Bytes LogoFinish(int id1, int id2, Bytes const &data);
  Bytes LogoAuthorityCheck(int id1, int id2, Bytes const &data);
  Bytes ViewerSupport(int id1, int id2, Bytes const &data);
  Bytes ViewerHeader(int id1, int id2, Bytes const &data);
  Bytes ViewerBlock(int id1, int id2, Bytes const &data);
  Bytes ViewerInformation(int id1, int id2, Bytes const &data);
  Bytes ReadSetting(int id1, int id2, Bytes const &data);
  Bytes WriteSetting(int id1, int id2, Bytes const &data);
  Bytes CorrectionData(int id1, int id2, Bytes const &data);
  Bytes TerminalList(int id1, int id2, Bytes const &data);
  Bytes TerminalName(int id1, int id2, Bytes const &data);
  Bytes UsageInformation(int id1, int id2, Bytes const &data);
  Bytes SourceNames(int id1, int id2, Bytes const &data);
  Bytes Accepted(int id1, int id2, Bytes const &data);
  Bytes SensorInformation(int id1, int id2, Bytes const &data);
  Bytes SensorPicture(int id1, int id2, Bytes const &data);
  Bytes LampTime(int id1, int id2, Bytes const &data);
  bool m_Drop = false;

  std::map<std::pair<int, int>, std::deque<ScriptedError>> m_Scripted;
  ScriptedError m_Next{0, 0, 0};
};
} // namespace projsim
} // namespace kvx

#endif
