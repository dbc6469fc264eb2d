// kvx::helmlink::LogoTransfer stores a picture file as the projector's
// start-up logo: Init announces the file (size, blocks of 1024 bytes,
// format by extension, gated by the projector's kind and state), Send
// carries the blocks (one a call or all), waits for the projector to take
// each and compares the projector's 16-bit sum at the end. One logo transfer
// at a time for the process; a failure leaves the blocks sent so far, so the
// next Send goes on with the block that failed.
//
//   int blocks = logo.Init(link, handle, "/tmp/logo.png");
//   while (blocks > 0) blocks = logo.Send(link, 1);
#ifndef kvxLogoTransfer_h
#define kvxLogoTransfer_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace helmlink
{
class ProjectorLink;

class LogoTransfer
{
public:
  static constexpr int BlockSize = 1024;
  static constexpr int BlockTimeoutMs = 20000;
  static constexpr int MaxPolls = 30;

  int Init(ProjectorLink &link, int handle, char const *path);
  int Send(ProjectorLink &link, int oneBlock);
  int Authority(ProjectorLink &link, int handle, char const *text);

  // The format code of a file name's extension; -1 for none.
  static int FormatOf(std::string const &path);

private:
  enum State
  {
    Idle,
    Announced,
    Sending
  };
  State m_State = Idle;
  std::string m_Path;
  int m_Handle = -1;
  int m_Blocks = 0;
  int m_Sent = 0;
  std::uint16_t m_Sum = 0;
};
} // namespace helmlink
} // namespace kvx

#endif
