#include "kvxHelmwireChannels.h"

#include "kvxSerialChannel.h"
#include "kvxTcpChannel.h"

namespace kvx
{
namespace helmwire
{
std::unique_ptr<Helmwire> HelmwireChannels::Create()
{
  return std::unique_ptr<Helmwire>(new HelmwireChannels);
}

WireChannel *HelmwireChannels::Find(int handle) const
{
  if (handle < 0 || handle >= MaxHandles)
  {
    return nullptr;
  }
  return m_Channels[handle].get();
}

int HelmwireChannels::Open(int type, char const *address, char const *second)
{
  std::unique_ptr<WireChannel> channel;
  switch (type)
  {
  case Lan:
    channel = TcpChannel::Create(address, second);
    break;
  case Serial:
    channel = SerialChannel::Create(address, second);
    break;
  default:
    // No USB or DDC/CI device can be reached on this system.
    return -StateNoDevice;
  }
  if (!channel)
  {
    return -StateBadArgument;
  }
  for (int handle = 0; handle < MaxHandles; ++handle)
  {
    if (!m_Channels[handle])
    {
      m_Channels[handle] = std::move(channel);
      m_SendResults[handle] = 0;
      return handle;
    }
  }
  return -StateOther;
}

int HelmwireChannels::Release(int handle)
{
  if (!Find(handle))
  {
    return -1;
  }
  m_Channels[handle].reset();
  return 0;
}

int HelmwireChannels::Connect(int handle, int wait)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->Connect(wait != 0) : StateNoDevice;
}

int HelmwireChannels::PollConnect(int handle)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->PollConnect() : StateNoDevice;
}

int HelmwireChannels::Disconnect(int handle)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->Disconnect() : -3;
}

int HelmwireChannels::ActiveHandles(int *handles)
{
  int count = 0;
  for (int handle = 0; handle < MaxHandles; ++handle)
  {
    if (m_Channels[handle] && m_Channels[handle]->Active())
    {
      handles[count++] = handle;
    }
  }
  return count;
}

int HelmwireChannels::Send(int handle, std::uint8_t const *frame, int length)
{
  int result = 0;
  for (int h = 0; h < MaxHandles; ++h)
  {
    if ((handle == -1 || h == handle) && m_Channels[h] && m_Channels[h]->Active())
    {
      m_SendResults[h] = m_Channels[h]->Send(frame, length);
      if (m_SendResults[h] != 0)
      {
        result = m_SendResults[h];
      }
    }
  }
  if (handle != -1 && !Find(handle))
  {
    return StateSendFailed;
  }
  return result;
}

int HelmwireChannels::SendResult(int handle)
{
  return Find(handle) ? m_SendResults[handle] : StateSendFailed;
}

int HelmwireChannels::Receive(int handle, int, std::uint8_t *buffer)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->Receive(buffer, false, 0) : -2;
}

int HelmwireChannels::Receive2(int handle, int, std::uint8_t *buffer, int waitMs)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->Receive(buffer, true, waitMs) : -2;
}

int HelmwireChannels::LastSocketError(int handle)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->LastSocketError() : 0;
}

void HelmwireChannels::CancelConnect()
{
  for (auto &channel : m_Channels)
  {
    if (channel)
    {
      channel->CancelConnect();
    }
  }
}

void HelmwireChannels::DiscardReceived(int handle)
{
  if (WireChannel *channel = Find(handle))
  {
    channel->Discard();
  }
}

int HelmwireChannels::LineControl(int handle, int code)
{
  WireChannel *channel = Find(handle);
  return channel ? channel->LineControl(code) : -2;
}

int HelmwireChannels::DdcCiSetWaitTime(int, int)
{
  return 0;
}
} // namespace helmwire
} // namespace kvx
