#include "kvxFakeHelmwire.h"

#include <cstring>

namespace kvx
{
namespace helmwire
{
FakeHelmwire::Channel *FakeHelmwire::Find(int handle)
{
  auto found = Channels.find(handle);
  return found == Channels.end() ? nullptr : &found->second;
}

int FakeHelmwire::Open(int type, char const *address, char const *second)
{
  if (OpenResult != -1)
  {
    return OpenResult;
  }
  int handle = 0;
  while (Channels.count(handle))
  {
    ++handle;
  }
  if (handle >= MaxHandles)
  {
    return -StateOther;
  }
  Channel &channel = Channels[handle];
  channel.Type = type;
  channel.Address = address ? address : "";
  channel.Second = second ? second : "";
  return handle;
}

int FakeHelmwire::Release(int handle)
{
  Channels.erase(handle);
  return ReleaseResult;
}

int FakeHelmwire::Connect(int handle, int)
{
  Channel *channel = Find(handle);
  if (!channel)
  {
    return StateNoDevice;
  }
  ++channel->Connects;
  int result = 0;
  if (!ConnectResults.empty())
  {
    result = ConnectResults.front();
    ConnectResults.pop_front();
  }
  channel->Connected = result == 0;
  channel->Connecting = result == StateInProgress;
  return result;
}

int FakeHelmwire::PollConnect(int handle)
{
  Channel *channel = Find(handle);
  if (!channel)
  {
    return StateNoDevice;
  }
  if (channel->Connected)
  {
    return 0;
  }
  if (!channel->Connecting)
  {
    return StateBroken;
  }
  int result = 0;
  if (!PollResults.empty())
  {
    result = PollResults.front();
    PollResults.pop_front();
  }
  channel->Connected = result == 0;
  channel->Connecting = result == StateInProgress;
  return result;
}

int FakeHelmwire::Disconnect(int handle)
{
  if (Channel *channel = Find(handle))
  {
    ++channel->Disconnects;
    channel->Connected = false;
    channel->Connecting = false;
    channel->Incoming.clear();
  }
  return DisconnectResult;
}

int FakeHelmwire::ActiveHandles(int *handles)
{
  if (ActiveResult != 0)
  {
    return ActiveResult;
  }
  int count = 0;
  for (auto const &[handle, channel] : Channels)
  {
    if (channel.Connected || channel.Connecting)
    {
      handles[count++] = handle;
    }
  }
  return count;
}

int FakeHelmwire::Send(int handle, std::uint8_t const *frame, int length)
{
  int result = 0;
  bool any = false;
  for (auto &[h, channel] : Channels)
  {
    if ((handle != -1 && h != handle) || !channel.Connected)
    {
      continue;
    }
    any = true;
    if (channel.FailSend)
    {
      m_SendResults[h] = StateSendFailed;
      result = StateSendFailed;
      continue;
    }
    m_SendResults[h] = 0;
    Bytes bytes(frame, frame + length);
    channel.Sent.push_back(bytes);
    AllSent.push_back({h, bytes});
    if (Peer)
    {
      for (Bytes &reply : Peer(h, bytes))
      {
        channel.Incoming.push_back(std::move(reply));
      }
    }
  }
  return any ? result : StateSendFailed;
}

int FakeHelmwire::SendResult(int handle)
{
  auto found = m_SendResults.find(handle);
  return found == m_SendResults.end() ? StateSendFailed : found->second;
}

int FakeHelmwire::Receive(int handle, int, std::uint8_t *buffer)
{
  Channel *channel = Find(handle);
  if (!channel)
  {
    return -2;
  }
  if (channel->ReceiveError != 0)
  {
    int error = channel->ReceiveError;
    channel->ReceiveError = 0;
    return error;
  }
  if (channel->Incoming.empty())
  {
    return 0;
  }
  Bytes frame = std::move(channel->Incoming.front());
  channel->Incoming.pop_front();
  int length = static_cast<int>(std::min<std::size_t>(frame.size(), ReceiveBufferSize));
  std::memcpy(buffer, frame.data(), length);
  return length;
}

int FakeHelmwire::Receive2(int handle, int frames, std::uint8_t *buffer, int)
{
  return Receive(handle, frames, buffer);
}

int FakeHelmwire::LastSocketError(int handle)
{
  Channel *channel = Find(handle);
  return channel ? channel->SocketError : 0;
}

void FakeHelmwire::CancelConnect()
{
  ++Cancels;
}

void FakeHelmwire::DiscardReceived(int handle)
{
  ++Discards;
  if (Channel *channel = Find(handle))
  {
    channel->Incoming.clear();
  }
}

int FakeHelmwire::LineControl(int handle, int code)
{
  LineCodes.push_back({handle, code});
  return LineResult;
}

int FakeHelmwire::DdcCiSetWaitTime(int waitMs, int handle)
{
  WaitTimes.push_back({waitMs, handle});
  return 0;
}
} // namespace helmwire
} // namespace kvx
