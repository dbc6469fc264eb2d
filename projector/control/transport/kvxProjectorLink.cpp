#include "kvxProjectorLink.h"

#include "kvxHelmlinkResultCodes.h"
#include "kvxProjectorCommandTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kvx
{
namespace helmlink
{
using helmwire::SocketErrorRefused;
using helmwire::SocketErrorReset;
using helmwire::StateInProgress;

namespace
{
constexpr int LanType = 1;
constexpr int ReconnectPollMs = 250;

bool RecoverableSocketError(int error)
{
  return error == SocketErrorReset || error == SocketErrorRefused;
}
} // namespace

ReplyData::ReplyData(std::uint8_t const *frame, int length)
{
  // The data run from byte 5 to the checksum; a short frame carries none.
  if (frame && length > 6)
  {
    m_Data.assign(frame + 5, frame + length - 1);
  }
}

std::string NormaliseLanAddress(std::string const &text)
{
  if (text.empty() || text.size() > 255 ||
      text.find_first_not_of("0123456789.") != std::string::npos ||
      std::count(text.begin(), text.end(), '.') != 3)
  {
    return text;
  }
  std::string result;
  std::size_t start = 0;
  for (int part = 0; part < 4; ++part)
  {
    std::size_t end = text.find('.', start);
    std::string digits = text.substr(start, end == std::string::npos ? end : end - start);
    // Long runs of zeros are still small numbers; anything over 255 is not.
    std::size_t first = digits.find_first_not_of('0');
    std::string significant = first == std::string::npos ? "" : digits.substr(first);
    if (significant.size() > 3)
    {
      return text;
    }
    int value = significant.empty() ? 0 : std::atoi(significant.c_str());
    if (value > 255)
    {
      return text;
    }
    result += (part ? "." : "") + std::to_string(value);
    start = end + 1;
  }
  return result;
}

ProjectorLink::ProjectorLink(std::unique_ptr<helmwire::Helmwire> wire, HelmlinkClock *clock)
    : m_Wire(std::move(wire)), m_Clock(clock)
{
  m_Results.fill(code::NoConnection);
}

int ProjectorLink::NowTick() const
{
  // A tick count as the platform's: milliseconds, wrapping in 32 bits.
  return static_cast<int>(static_cast<std::uint32_t>(m_Clock->NowMs()));
}

void ProjectorLink::StartTimer(int timer, int ms)
{
  m_Timers[timer] = m_Clock->NowMs() + ms;
}

bool ProjectorLink::TimerExpired(int timer) const
{
  return m_Clock->NowMs() >= m_Timers[timer];
}

ProjectorLink::Entry *ProjectorLink::Find(int handle)
{
  for (Entry &entry : m_Table)
  {
    if (entry.Handle == handle)
    {
      return &entry;
    }
  }
  return nullptr;
}

ProjectorLink::Entry const *ProjectorLink::Find(int handle) const
{
  return const_cast<ProjectorLink *>(this)->Find(handle);
}

bool ProjectorLink::IsLan(int handle) const
{
  if (handle == AllHandles)
  {
    return !m_Table.empty() && m_Table.front().Type == LanType;
  }
  Entry const *entry = Find(handle);
  return entry && entry->Type == LanType;
}

int ProjectorLink::TypeOf(int handle) const
{
  Entry const *entry = Find(handle);
  return entry ? entry->Type : -1;
}

int ProjectorLink::Open(int type, char const *address, char const *second, int wait)
{
  if (type < 0 || type > 3)
  {
    return code::BadConnectionType;
  }
  for (Entry const &entry : m_Table)
  {
    if (entry.Closed)
    {
      m_Wire->Release(entry.Handle);
    }
  }
  std::erase_if(m_Table, [](Entry const &entry) { return entry.Closed; });
  if (!address || !second || std::strlen(address) >= 256 ||
      static_cast<int>(m_Table.size()) >= MaxConnections)
  {
    return code::BadArgument;
  }
  std::string text = type == LanType ? NormaliseLanAddress(address) : std::string(address);
  int handle = m_Wire->Open(type, text.c_str(), second);
  if (!InRange(handle))
  {
    // The open gives the negative of a state, which would read as a handle.
    return TransportCode(handle <= -1000 ? -handle : handle);
  }
  m_Table.push_back({handle, type, false});
  int state = m_Wire->Connect(handle, wait);
  if (state == 0)
  {
    m_Results[handle] = 0;
    m_LogTimes[handle] = NowTick();
    return handle;
  }
  if (state == StateInProgress && !wait)
  {
    m_LogTimes[handle] = NowTick();
    m_Results[handle] = code::Failure;
    if (type == LanType)
    {
      m_PendingHandle = handle;
      m_PendingAddress = text;
      m_PendingPort = std::atoi(second);
      StartTimer(2, (m_Resend[LanType] + 1) * m_AckTimeout[LanType]);
      StartTimer(4, m_RecoveryWait);
    }
    return handle;
  }
  m_LogTimes[handle] = 0;
  Find(handle)->Closed = true;
  return TransportCode(state);
}

int ProjectorLink::CheckOpenStatus(int handle)
{
  int state = m_Wire->PollConnect(handle);
  if (state == 0)
  {
    if (InRange(handle))
    {
      m_Results[handle] = 0;
    }
    return 0;
  }
  if (state == StateInProgress)
  {
    if (handle != m_PendingHandle || !TimerExpired(2))
    {
      return code::Failure;
    }
    // The pending connection's budget is spent: a connect that never
    // completes ends as timed out rather than in progress for ever.
    m_Wire->Disconnect(handle);
    m_PendingHandle = -1;
    state = helmwire::StateTimedOut;
  }
  if (InRange(handle))
  {
    m_Results[handle] = code::NoConnection;
  }
  if (Entry *entry = Find(handle))
  {
    entry->Closed = true;
  }
  return TransportCode(state);
}

bool ProjectorLink::RetryConnect(int handle)
{
  if (Entry *entry = Find(handle))
  {
    entry->Closed = false;
  }
  m_Wire->Disconnect(handle);
  return m_Wire->Connect(handle, 0) == StateInProgress;
}

int ProjectorLink::Close(int handle)
{
  if (handle == m_PendingHandle)
  {
    m_PendingHandle = -1;
  }
  if (m_Wire->PollConnect(handle) == StateInProgress)
  {
    m_Wire->CancelConnect();
  }
  int disconnected = m_Wire->Disconnect(handle);
  int released = m_Wire->Release(handle);
  std::erase_if(m_Table, [handle](Entry const &entry) { return entry.Handle == handle; });
  if (InRange(handle))
  {
    m_Results[handle] = code::NoConnection;
  }
  if (disconnected == 0)
  {
    return released == 0 ? code::Success : code::CloseFailed;
  }
  if (disconnected == -1 || disconnected == -2)
  {
    return code::Failure;
  }
  return disconnected == -3 ? code::NoConnection : code::CloseFailed;
}

int ProjectorLink::LineControl(int handle, int state, int onCode, int offCode)
{
  if (state != 0 && state != 1)
  {
    return code::BadArgument;
  }
  int result = m_Wire->LineControl(handle, state == 1 ? onCode : offCode);
  switch (result)
  {
  case -6:
    if (InRange(handle))
    {
      m_Results[handle] = code::LineError;
    }
    return code::LineError;
  case -4:
    return code::Failure;
  case -5:
  case -3:
  case -2:
  case -1:
    return code::NoConnection;
  default:
    if (InRange(handle))
    {
      m_Results[handle] = 0;
    }
    return 0;
  }
}

int ProjectorLink::SetAckTimeout(int ms)
{
  if (ms < 0)
  {
    return code::Failure;
  }
  m_AckTimeout.fill(ms);
  return 0;
}

int ProjectorLink::SetAckTimeoutAndResendCount(int type, int ms, int count)
{
  if (type < 0 || type > 3)
  {
    return code::Failure;
  }
  if (ms >= 0)
  {
    m_AckTimeout[type] = ms;
  }
  if (count >= 0)
  {
    m_Resend[type] = count;
  }
  return 0;
}

int ProjectorLink::SetResendCounter(int count)
{
  if (count < 0 || count > 99)
  {
    return code::Failure;
  }
  m_Resend.fill(count);
  return 0;
}

int ProjectorLink::SetLanRecovery(int tries, int waitMs)
{
  if (tries < 1 || tries > 99 || waitMs < 0)
  {
    return code::BadArgument;
  }
  m_RecoveryTries = tries;
  m_RecoveryWait = waitMs;
  return 0;
}

int ProjectorLink::FunctionResult(int handle) const
{
  return InRange(handle) ? m_Results[handle] : code::NoConnection;
}

int ProjectorLink::ConnectLogTime(int handle) const
{
  return InRange(handle) ? m_LogTimes[handle] : 0;
}

int ProjectorLink::LastSocketError(int handle)
{
  if (handle == AllHandles)
  {
    SetAllResults(code::NoConnection);
    return code::NoConnection;
  }
  if (handle == LastOpened)
  {
    if (m_Table.empty())
    {
      return code::NoConnection;
    }
    handle = m_Table.back().Handle;
  }
  return m_Wire->LastSocketError(handle);
}

void ProjectorLink::SetAllResults(int code)
{
  for (Entry const &entry : m_Table)
  {
    m_Results[entry.Handle] = code;
  }
}

void ProjectorLink::SetSelectedResults(int code)
{
  for (int handle : m_Selected)
  {
    m_Results[handle] = code;
  }
}

int ProjectorLink::Select(int handle)
{
  m_Selected.clear();
  std::vector<int> list(MaxConnections + 1);
  int count = m_Wire->ActiveHandles(list.data());
  if (count == 0 && handle != AllHandles)
  {
    // A connection still coming up may join the list shortly.
    for (int round = 0; round < 100; ++round)
    {
      if (m_Wire->PollConnect(handle) != StateInProgress)
      {
        // Connected, or no connection is coming up: no reason to wait on.
        count = m_Wire->ActiveHandles(list.data());
        break;
      }
      m_Clock->Sleep(50);
    }
  }
  if (count == 0)
  {
    return code::NoConnection;
  }
  if (count < 0)
  {
    return code::Failure;
  }
  if (count > MaxConnections)
  {
    return code::HandleListInconsistent;
  }
  list.resize(count);
  for (int entry : list)
  {
    if (!InRange(entry))
    {
      return code::HandleListInconsistent;
    }
  }
  if (handle == AllHandles)
  {
    m_Selected = list;
  }
  else if (std::find(list.begin(), list.end(), handle) != list.end())
  {
    m_Selected = {handle};
  }
  else
  {
    return code::NoConnection;
  }
  return static_cast<int>(m_Selected.size());
}

int ProjectorLink::SendCommand(int handle, int number, std::uint8_t const *data, int length,
                               int timeoutMs, bool wait)
{
  int frameLength =
      ProjectorCommandTable::BuildFrame(*m_Wire, number, data, length, m_Frame.data());
  if (frameLength < 0)
  {
    return frameLength;
  }
  ProjectorCommand const &command = ProjectorCommandTable::Get(number);
  m_Expected = {command.ReplyId1, command.ReplyId2};
  m_ReplyTest = true;
  m_ReceiveWait = -1;
  m_FrameLength = frameLength;
  return Exchange(handle, timeoutMs, wait, true);
}

int ProjectorLink::SendWhole(int handle, std::uint8_t const *frame, int length, int receiveWaitMs,
                             bool wait)
{
  if (!frame || length < 1 || length > ProjectorCommandTable::MaxFrameLength)
  {
    return code::BadArgument;
  }
  std::memcpy(m_Frame.data(), frame, length);
  m_FrameLength = length;
  m_Expected = {static_cast<std::uint8_t>(frame[0] | 0x20),
                static_cast<std::uint8_t>(length > 1 ? frame[1] : 0)};
  m_ReplyTest = receiveWaitMs < 0;
  m_ReceiveWait = receiveWaitMs;
  return Exchange(handle, -1, wait, receiveWaitMs < 0);
}

int ProjectorLink::ReceiveOnly(int number, int timeoutMs)
{
  ProjectorCommand const &command = ProjectorCommandTable::Get(number);
  m_Expected = {command.ReplyId1, command.ReplyId2};
  m_ReplyTest = true;
  m_ReceiveWait = -1;
  std::vector<int> waiting;
  for (int handle : m_Selected)
  {
    if (m_Results[handle] == 0)
    {
      waiting.push_back(handle);
    }
  }
  Receive(timeoutMs, waiting);
  return FirstFailure();
}

int ProjectorLink::FirstFailure() const
{
  for (int handle : m_Selected)
  {
    if (m_Results[handle] != 0)
    {
      return m_Results[handle];
    }
  }
  return 0;
}

int ProjectorLink::Exchange(int handle, int timeoutMs, bool wait, bool resend)
{
  m_ReplyCount = 0;
  int selected = Select(handle);
  if (selected <= 0)
  {
    return selected;
  }
  int now = NowTick();
  for (int h : m_Selected)
  {
    m_LogTimes[h] = now;
  }
  if (handle != AllHandles)
  {
    Entry const *entry = Find(handle);
    if (!entry)
    {
      return code::NoConnection;
    }
    int timeout = timeoutMs >= 0 ? timeoutMs : m_AckTimeout[entry->Type];
    if (m_ReceiveWait >= 0)
    {
      timeout = std::max(timeout, m_ReceiveWait);
    }
    if (entry->Type == LanType)
    {
      LanExchange(handle, timeout, wait);
    }
    else
    {
      int attempts = resend ? m_Resend[entry->Type] + 1 : 1;
      for (int attempt = 0; attempt < attempts; ++attempt)
      {
        if (attempt > 0)
        {
          // What came after the time-out belongs to no resend: a late or
          // broken reply must not be taken for the next one's.
          m_Wire->DiscardReceived(handle);
        }
        if (!SendFrame(handle) || !wait)
        {
          break;
        }
        if (Receive(timeout, m_Selected) != code::NoReply)
        {
          break;
        }
      }
    }
    return FirstFailure();
  }

  int timeout = std::max({timeoutMs, m_AckTimeout[0], m_AckTimeout[1], m_AckTimeout[2],
                          m_AckTimeout[3], m_ReceiveWait});
  int resends = resend ? std::max({m_Resend[0], m_Resend[1], m_Resend[2]}) : 0;
  if (SendFrame(AllHandles) && wait)
  {
    int result = Receive(timeout, m_Selected);
    for (int round = 0; result == code::NoReply && round < resends; ++round)
    {
      // Only the connections that stayed silent are asked again and waited
      // for; those that answered keep their reply.
      std::vector<int> again;
      for (int h : m_Selected)
      {
        if (m_Results[h] == code::NoReply)
        {
          m_Wire->DiscardReceived(h);
          int sent = m_Wire->Send(h, m_Frame.data(), m_FrameLength);
          m_Results[h] = sent == 0 ? code::Success : code::SendFailed;
          if (sent == 0)
          {
            again.push_back(h);
          }
        }
      }
      if (again.empty())
      {
        break;
      }
      result = Receive(timeout, again);
    }
  }
  return FirstFailure();
}

bool ProjectorLink::SendFrame(int handle)
{
  if (m_Wire->Send(handle, m_Frame.data(), m_FrameLength) == 0)
  {
    for (int h : m_Selected)
    {
      m_Results[h] = 0;
    }
    return true;
  }
  bool any = false;
  for (int h : m_Selected)
  {
    bool sent = m_Wire->SendResult(h) == 0;
    m_Results[h] = sent ? code::Success : code::SendFailed;
    any = any || sent;
  }
  return any;
}

int ProjectorLink::Receive(int timeoutMs, std::vector<int> const &waitFor)
{
  m_ReplyCount = 0;
  std::vector<int> waiting;
  for (int h : waitFor)
  {
    if (m_Results[h] == 0)
    {
      waiting.push_back(h);
    }
  }
  StartTimer(0, timeoutMs);
  for (;;)
  {
    for (std::size_t i = 0; i < waiting.size();)
    {
      int h = waiting[i];
      int count = m_ReceiveWait >= 0 ? m_Wire->Receive2(h, 1, m_Received.data(), m_ReceiveWait)
                                     : m_Wire->Receive(h, 1, m_Received.data());
      bool done = false;
      if (count > 0)
      {
        count = std::min(count, static_cast<int>(m_Received.size()));
        int verdict = m_ReplyTest ? TestReply(m_Received.data(), count, m_Expected) : 0;
        if (verdict != ReplyOther)
        {
          m_Results[h] = verdict;
          std::memcpy(m_Reply.data(), m_Received.data(), count);
          m_ReplyCount = count;
          m_Wire->DiscardReceived(h);
          done = true;
        }
      }
      else if (count < 0)
      {
        // The library's -1 and -4 are receive errors, -2 and -3 a broken connection.
        bool failed = count == -1 || count == -4;
        bool broken = count == -2 || count == -3;
        m_Results[h] = failed ? code::Failure : broken ? code::NoConnection : code::ReceiveFailed;
        done = true;
      }
      if (done)
      {
        waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(i));
      }
      else
      {
        ++i;
      }
    }
    if (waiting.empty())
    {
      return 0;
    }
    if (TimerExpired(0))
    {
      for (int h : waiting)
      {
        m_Results[h] = code::NoReply;
      }
      return code::NoReply;
    }
    Pump();
    m_Clock->Slice();
  }
}

void ProjectorLink::LanExchange(int handle, int timeoutMs, bool wait)
{
  // The budget of the whole command; a frame that is not resent (the Ex
  // pass-through) keeps the same budget for its recovery.
  StartTimer(1, (m_Resend[LanType] + 1) * timeoutMs);
  for (;;)
  {
    bool timedOut = false;
    if (SendFrame(handle))
    {
      if (!wait)
      {
        return;
      }
      int received = Receive(timeoutMs, m_Selected);
      int result = m_Results[handle];
      if (received == 0 && (result >= 0 || result <= code::ErrorReply))
      {
        return;
      }
      timedOut = received == code::NoReply;
    }
    for (int attempt = 0; attempt < m_RecoveryTries; ++attempt)
    {
      if (!Reconnect(handle, timedOut))
      {
        return;
      }
    }
  }
}

bool ProjectorLink::Reconnect(int handle, bool timedOut)
{
  if (!timedOut && !RecoverableSocketError(m_Wire->LastSocketError(handle)))
  {
    return false;
  }
  auto outOfBudget = [&]
  {
    if (m_Results[handle] == 0)
    {
      m_Results[handle] = code::NoReply;
    }
    return false;
  };
  if (TimerExpired(1))
  {
    return outOfBudget();
  }
  m_Wire->Disconnect(handle);
  m_Clock->Sleep(m_RecoveryWait);
  if (Entry *entry = Find(handle))
  {
    entry->Closed = false;
  }
  std::int64_t started = m_Clock->NowMs();
  m_Wire->Connect(handle, 0);
  for (;;)
  {
    int state = m_Wire->PollConnect(handle);
    if (state == 0)
    {
      return true;
    }
    if (state != StateInProgress)
    {
      if (!RecoverableSocketError(m_Wire->LastSocketError(handle)))
      {
        return false;
      }
      m_Wire->Disconnect(handle);
      while (m_Clock->NowMs() - started < m_RecoveryWait && !TimerExpired(1))
      {
        m_Clock->Sleep(100);
      }
      started = m_Clock->NowMs();
      m_Wire->Connect(handle, 0);
    }
    if (TimerExpired(1))
    {
      return outOfBudget();
    }
    Pump();
    m_Clock->Sleep(ReconnectPollMs);
  }
}
} // namespace helmlink
} // namespace kvx
