// kvx::SanyoEF60WarpEngine drives the warping unit built into a Sanyo EF60
// projector over a serial line. Its warp file (the "[Grid]" section of the
// projector maker's key-value layout, tenths of a pixel) becomes the unit's
// coefficient maps through the Silicon Optix helper programs; with blending,
// a horizontal and a vertical blend mask are built as well. All four go up as
// binary files with a 32-byte header; warping and blending are switched by
// text commands.
//
//   kvx::SanyoEF60WarpEngine *sanyo = kvx::SanyoEF60WarpEngine::New();
//   int err = sanyo->Initialize("/dev/ttyS0");
//   if (!err) err = sanyo->SetEngineIndex(0);   // <information>SanyoProjector-reverse0.spw
//   if (!err) err = sanyo->Update();             // maps (and masks) uploaded
//   if (!err) err = sanyo->WarpOn();
#ifndef kvxSanyoEF60WarpEngine_h
#define kvxSanyoEF60WarpEngine_h

#include "kvxWarpEngine.h"

#include <functional>
#include <string>
#include <vector>

namespace kvx
{
class DeprecatedSerialPort;

class SanyoEF60WarpEngine : public WarpEngine
{
public:
  kvxTypeMacro(SanyoEF60WarpEngine, WarpEngine);
  static SanyoEF60WarpEngine *New();

  int Initialize(char const *connection) override;
  int Disconnect() override;
  int SetEngineIndex(int index) override;
  // The unit's own state: 0 or 1; another number stores -1 and gives 1.
  int GetWarpingEnabled(int &on) override;
  int GetBlendingEnabled(int &on) override;
  int WarpOn() override;
  int WarpOff() override;
  int BlendOn() override;
  int BlendOff() override;
  int BlankOutput() override;
  int UnBlankOutput() override;
  int GetCorners(Vector2 corners[4]) override;
  // Left (0) or right (1) overlap columns; 1 for another direction.
  int SetOverlap(Vector2 quad[4], int direction) override;
  int Update() override;

  enum ReplyKind
  {
    NumberReply,
    TextReply
  };
  // Sends a command and reads the reply of its kind into `reply`; 0 or 1.
  int Exchange(char const *command, ReplyKind kind, std::string &reply);
  // The confirmation "TBIN", the 32-byte header, the file in 1024-byte
  // blocks, then the unit's "OK"; 0 or 1.
  int SendBinaryFile(std::string const &path);
  // The blend masks of the overlaps: "_Blend.h" and "_Blend.v".
  int CreateBlendMasks();
  // A ramp of n gamma-paired codes, rising or falling.
  static std::vector<unsigned char> Ramp(int n, bool falling);

  std::string const &GetBaseName() const { return m_BaseName; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  SanyoEF60WarpEngine();
  ~SanyoEF60WarpEngine() override;

  // Calls `entry` (column, row, coordinate 'x' or 'y', value) for every
  // "[Grid]" entry in file order; 0 or 1.
  int ScanGrid(std::function<void(int, int, char, int)> const &entry) const;
  int WriteGridFile() const;
  int CreateMaps();
  // Reads one reply of `kind` (CR LF cut off); 0 or 1.
  int ReadReply(ReplyKind kind, std::string &reply);
  int SwitchCommand(char const *command, char const *sendFailure, char const *refused);
  int AskState(char const *command, char const *invalid, char const *failure, int &on);
  int AskNumber(char const *command, int &value);

  DeprecatedSerialPort *m_SerialPort = nullptr;
  std::string m_BaseName;
  std::string m_GridFile;
  std::string m_WarpFileX;
  std::string m_WarpFileY;
  std::string m_BlendFileH;
  std::string m_BlendFileV;
  short m_InputResolutionCode = 0;
  short m_OutputResolutionCode = 0;
  int m_OutputSpacingX = 175;
  int m_OutputSpacingY = 175;
  Vector2 m_Corners[4];
  int m_BlendSelector = 1;
  int m_LeftOverlapFirst = -1;
  int m_LeftOverlapLast = -1;
  int m_RightOverlapFirst = -1;
  int m_RightOverlapLast = -1;

private:
  kvxNoCopyMacro(SanyoEF60WarpEngine);
};
} // namespace kvx

#endif
