// kvx::helmwire::FakeHelmwire plays the communication library in-process for
// the tests, for every connection type (DDC/CI and USB included): channels
// that connect at once or after polls, or fail with a given state; a peer
// function that answers each frame sent with frames of its own (none:
// silence); send failures, receive errors and socket errors on demand; and a
// record of everything sent and of the DDC/CI wait times set.
//
//   kvx::helmwire::FakeHelmwire fake;
//   fake.Peer = [](int, Bytes const &frame) { return Frames{Reply(frame)}; };
//   ... the control library sends; fake.Channels[0].Sent holds the frames.
#ifndef kvxFakeHelmwire_h
#define kvxFakeHelmwire_h

#include "kvxHelmwire.h"

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvx
{
namespace helmwire
{
class FakeHelmwire : public Helmwire
{
public:
  using Bytes = std::vector<std::uint8_t>;
  using Frames = std::vector<Bytes>;

  struct Channel
  {
    int Type = 0;
    std::string Address;
    std::string Second;
    bool Connected = false;
    bool Connecting = false;
    int SocketError = 0;
    bool FailSend = false;
    // Given once by the next receive, instead of data.
    int ReceiveError = 0;
    std::vector<Bytes> Sent;
    std::deque<Bytes> Incoming;
    int Connects = 0;
    int Disconnects = 0;
  };

  int Open(int type, char const *address, char const *second) override;
  int Release(int handle) override;
  int Connect(int handle, int wait) override;
  int PollConnect(int handle) override;
  int Disconnect(int handle) override;
  int ActiveHandles(int *handles) override;
  int Send(int handle, std::uint8_t const *frame, int length) override;
  int SendResult(int handle) override;
  int Receive(int handle, int frames, std::uint8_t *buffer) override;
  int Receive2(int handle, int frames, std::uint8_t *buffer, int waitMs) override;
  int LastSocketError(int handle) override;
  void CancelConnect() override;
  void DiscardReceived(int handle) override;
  int LineControl(int handle, int code) override;
  int DdcCiSetWaitTime(int waitMs, int handle) override;

  // Answers a frame sent on a handle; what it returns arrives on that handle.
  std::function<Frames(int handle, Bytes const &frame)> Peer;
  // Open gives this instead of a handle when it is not -1 (-1001: no device).
  int OpenResult = -1;
  // Results of the connects and polls, in turn; when empty, 0 (connected).
  std::deque<int> ConnectResults;
  std::deque<int> PollResults;
  int DisconnectResult = 0;
  int ReleaseResult = 0;
  int LineResult = 0;
  // ActiveHandles gives this instead of the list when it is not 0.
  int ActiveResult = 0;

  std::map<int, Channel> Channels;
  std::vector<std::pair<int, int>> WaitTimes;
  std::vector<std::pair<int, int>> LineCodes;
  int Cancels = 0;
  int Discards = 0;

  // Every frame sent on any handle, in order.
  std::vector<std::pair<int, Bytes>> AllSent;

private:
  Channel *Find(int handle);
  std::map<int, int> m_SendResults;
};
} // namespace helmwire
} // namespace kvx

#endif
