// Fuzz target: the projector control library fed with projector replies.
// The first byte chooses the command function (low five bits) and the
// connection type (bits 5 and 6: serial, LAN, USB, DDC/CI); the rest is the
// projector's side, a byte stream of chunks (kvxFuzzProjectorStream.h), one
// chunk more after each frame sent, then silence, cut into frames by the
// communication library's own assembler. Every frame also goes through the
// reply test against the frame it answers. Waits run on a fake clock that
// takes no real time.
// Links: HelmlinkObjects kvxPlatformHelmwire kvxPlatformHelmview
#include "kvxFakeHelmwire.h"
#include "kvxFuzzProjectorStream.h"
#include "kvxFuzzSupport.h"
#include "kvxHelmlink.h"
#include "kvxHelmlinkClock.h"
#include "kvxHelmlinkProcess.h"
#include "kvxProjectorReplies.h"

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void RunCommand(int function, int h)
{
  int o[8] = {};
  std::uint16_t w[4] = {};
  char text[PJ_SOURCE_TEXT_SIZE] = {};
  char a4[PJ_TEXT_SIZE] = {}, a5[PJ_TEXT_SIZE] = {}, a6[PJ_TEXT_SIZE] = {};
  std::uint8_t r1[PJ_SOURCE_RECORD_SIZE] = {}, r2[PJ_SOURCE_RECORD_SIZE] = {};
  std::vector<std::uint8_t> buffer(PJ_REPLY_BUFFER_SIZE);
  std::uint8_t const frame[] = {0x00, 0xC0, 0x00, 0x00, 0x00, 0xC0};
  switch (function)
  {
  case 0:
    PJSetPower(h, 1);
    break;
  case 1:
    PJSetInput(h, 6);
    break;
  case 2:
    PJSetGain(h, 0x10, 0, 0, 5);
    break;
  case 3:
    PJGetStatus(h, &o[0], &o[1], &o[2], &o[3], &o[4]);
    break;
  case 4:
    PJGetRunningStatus(h, &o[0], &o[1], &o[2], &o[3]);
    break;
  case 5:
    PJGetGain(h, 0x10, 0, &w[0], &w[1], &w[2], &o[0]);
    break;
  case 6:
    PJGetGain2(h, 0x10, 0, &w[0], &w[1], &w[2], &o[0], &o[1], &w[3]);
    break;
  case 7:
    PJGetHourMeter(h, &o[0], &o[1], &o[2], &o[3], &o[4]);
    break;
  case 8:
    PJGetSourceInformation(h, text, r1, r2, &o[0], &o[1], &o[2], &o[3]);
    break;
  case 9:
    PJGetSourceInformation2(h, 1, text, a4, a5, a6);
    break;
  case 10:
    PJGetErrorStatus(h, buffer.data());
    break;
  case 11:
    PJGetPjSettingInformation(h, buffer.data());
    break;
  case 12:
    PJGetInputTerminalInformation(h, buffer.data());
    break;
  case 13:
    PJGetInputTerminalName(h, 1, 2, buffer.data());
    break;
  case 14:
    PJGetUsageInformation(h, &o[0], &o[1], &o[2], &o[3], &o[4], &o[5]);
    break;
  case 15:
    PJGetProjectorName(h, a4);
    break;
  case 16:
    PJSetProjectorName(h, "name");
    break;
  case 17:
    PJSetViewerControl(h, 1);
    break;
  case 18:
    PJGetImageSensorInformation(h, buffer.data());
    break;
  case 19:
    PJGetImageSensorPicture(h, 0, &w[0], &w[1], buffer.data());
    break;
  case 20:
    PJGetLampTimeInformation(h, 1, &o[0], &o[1], &o[2]);
    break;
  case 21:
    PJGetTestPatternInformation(h, &o[0]);
    break;
  case 22:
    PJAnyCommand(h, frame, sizeof frame, buffer.data(), &o[0]);
    break;
  default:
    PJAnyCommandEx(h, frame, sizeof frame, buffer.data(), &o[0], 10);
    break;
  }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const *data, std::size_t size)
{
  if (size < 1)
  {
    return 0;
  }
  auto stream = std::make_shared<kvx::fuzz::ProjectorStream>(data + 1, size - 1);
  static kvx::helmlink::HelmlinkFakeClock clock;
  clock.RealSliceUs = 0;
  clock.SliceMs = 250;
  auto fake = std::make_unique<kvx::helmwire::FakeHelmwire>();
  fake->Peer = [stream](int, Bytes const &frame)
  {
    kvx::helmwire::FakeHelmwire::Frames replies = stream->Answer();
    for (Bytes const &reply : replies)
    {
      kvx::helmlink::TestReply(reply.data(), static_cast<int>(reply.size()),
                               {static_cast<std::uint8_t>(frame[0] | 0x20), frame[1]});
    }
    return replies;
  };
  kvx::helmlink::HelmlinkProcess::Reset(std::move(fake), &clock);
  int type = (data[0] >> 5) & 0x03;
  int handle = PJCommDevOpen(type, type == 1 ? "127.0.0.2" : "port", "7142", 1);
  PJSetLanRecoveryParameter(1, 0);
  RunCommand(data[0] & 0x1F, handle);
  kvx::helmlink::HelmlinkProcess::Reset(std::make_unique<kvx::helmwire::FakeHelmwire>(), &clock);
  return 0;
}
