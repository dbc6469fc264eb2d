// kvx::helmlink::ProjectorLink keeps every projector connection of the
// process and runs the exchanges of the command functions over the
// communication library: the connection table (at most 2048), the function
// result and connect log time of every handle, the tuning values per
// connection type, the one frame and one reply buffer, the send-and-wait
// machinery with resends, and the reconnection of LAN connections that
// broke or went silent. One exchange runs at a time (the caller holds the
// library's lock); while it waits it runs the pump hook.
//
//   ProjectorLink link(std::move(wire), clock);
//   int h = link.Open(1, "127.0.0.2", "7142", 1);
//   int result = link.SendCommand(h, CmdPowerOn, nullptr, 0, -1, true);
#ifndef kvxProjectorLink_h
#define kvxProjectorLink_h

#include "kvxHelmlinkClock.h"
#include "kvxHelmwire.h"
#include "kvxProjectorReplies.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace helmlink
{
// The data bytes of one reply, as it came: offsets past what the reply
// carried read as 0.
class ReplyData
{
public:
  ReplyData() = default;
  ReplyData(std::uint8_t const *frame, int length);
  int Byte(int n) const { return n >= 0 && n < Size() ? m_Data[n] : 0; }
  int LE16(int n) const { return Byte(n) | (Byte(n + 1) << 8); }
  std::int32_t LE32(int n) const
  {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(LE16(n)) |
                                     (static_cast<std::uint32_t>(LE16(n + 2)) << 16));
  }
  int Size() const { return static_cast<int>(m_Data.size()); }
  std::uint8_t const *Data() const { return m_Data.data(); }

private:
  std::vector<std::uint8_t> m_Data;
};

class ProjectorLink
{
public:
  ProjectorLink(std::unique_ptr<helmwire::Helmwire> wire, HelmlinkClock *clock);

  static constexpr int MaxConnections = helmwire::MaxHandles;
  static constexpr int AllHandles = -1;
  static constexpr int LastOpened = 10000;

  // Connections.
  int Open(int type, char const *address, char const *second, int wait);
  int CheckOpenStatus(int handle);
  int Close(int handle);
  int LineControl(int handle, int state, int onCode, int offCode);
  // True when the handle is a LAN connection (for -1: the first one opened).
  bool IsLan(int handle) const;
  // The connection type of a handle in the table, or -1.
  int TypeOf(int handle) const;
  bool IsPendingLan(int handle) const { return handle >= 0 && handle == m_PendingHandle; }
  std::string const &PendingAddress() const { return m_PendingAddress; }
  int PendingPort() const { return m_PendingPort; }
  void ForgetPending() { m_PendingHandle = -1; }
  // A new connect of the pending LAN connection; false when it does not
  // report in progress.
  bool RetryConnect(int handle);

  // Tuning.
  int SetAckTimeout(int ms);
  int SetAckTimeoutAndResendCount(int type, int ms, int count);
  int SetResendCounter(int count);
  int SetLanRecovery(int tries, int waitMs);
  int AckTimeout(int type) const { return m_AckTimeout[type]; }
  int ResendCount(int type) const { return m_Resend[type]; }
  int RecoveryWaitMs() const { return m_RecoveryWait; }

  // Per handle.
  int FunctionResult(int handle) const;
  int ConnectLogTime(int handle) const;
  int LastSocketError(int handle);
  // Every handle's function result (for a refused handle -1).
  void SetAllResults(int code);
  // The function result of every handle of the last exchange.
  void SetSelectedResults(int code);

  // Exchanges. `timeoutMs` -1 is the type's acknowledgement time-out; without
  // `wait` the frame is sent and no reply is waited for.
  int SendCommand(int handle, int number, std::uint8_t const *data, int length, int timeoutMs,
                  bool wait);
  // A frame the caller built: with the reply test (expected IDs from its
  // first two bytes) and resends, or, with `receiveWaitMs` 0 or more, sent
  // once and ended by the first data received (second receive operation).
  int SendWhole(int handle, std::uint8_t const *frame, int length, int receiveWaitMs, bool wait);
  // Waits for one more reply to a table command without sending.
  int ReceiveOnly(int number, int timeoutMs);

  // The last reply accepted by the last exchange (its whole frame).
  std::uint8_t const *Reply() const { return m_Reply.data(); }
  int ReplyCount() const { return m_ReplyCount; }
  ReplyData LastReply() const { return ReplyData(m_Reply.data(), m_ReplyCount); }

  helmwire::Helmwire &Wire() { return *m_Wire; }
  HelmlinkClock &Clock() { return *m_Clock; }
  int NowTick() const;
  // Runs while the library waits; nothing by default.
  void SetPumpHook(std::function<void()> hook) { m_Pump = std::move(hook); }
  void Pump() const
  {
    if (m_Pump)
    {
      m_Pump();
    }
  }

  // Count-down timers: 0 reply wait, 1 LAN command budget, 2 connect budget
  // of the pending LAN connection, 3 connect dialog delay, 4 connect retry.
  void StartTimer(int timer, int ms);
  bool TimerExpired(int timer) const;

private:
  struct Entry
  {
    int Handle;
    int Type;
    bool Closed;
  };

  Entry *Find(int handle);
  Entry const *Find(int handle) const;
  bool InRange(int handle) const { return handle >= 0 && handle < MaxConnections; }
  int Select(int handle);
  int Exchange(int handle, int timeoutMs, bool wait, bool resend);
  void LanExchange(int handle, int timeoutMs, bool wait);
  bool SendFrame(int handle);
  int Receive(int timeoutMs, std::vector<int> const &waiting);
  bool Reconnect(int handle, bool timedOut);
  int FirstFailure() const;

  std::unique_ptr<helmwire::Helmwire> m_Wire;
  HelmlinkClock *m_Clock;
  std::function<void()> m_Pump;

  std::vector<Entry> m_Table;
  std::array<int, MaxConnections> m_Results;
  std::array<int, MaxConnections> m_LogTimes{};
  std::array<int, 4> m_AckTimeout{1000, 1000, 1000, 1000};
  std::array<int, 4> m_Resend{2, 1, 5, 2};
  int m_RecoveryTries = 3;
  int m_RecoveryWait = 500;

  int m_PendingHandle = -1;
  std::string m_PendingAddress;
  int m_PendingPort = 0;

  std::array<std::uint8_t, 4104> m_Frame{};
  std::array<std::uint8_t, 4104> m_Reply{};
  std::array<std::uint8_t, 4104> m_Received{};
  int m_FrameLength = 0;
  int m_ReplyCount = 0;
  std::vector<int> m_Selected;
  ExpectedReply m_Expected{};
  bool m_ReplyTest = true;
  int m_ReceiveWait = -1;
  std::array<std::int64_t, 5> m_Timers{};
};

// The LAN address as the library passes it on: a dotted text of four numbers
// 0 to 255 (an empty part is 0) is rewritten without leading zeros; any
// other text stays as given.
std::string NormaliseLanAddress(std::string const &text);
} // namespace helmlink
} // namespace kvx

#endif
