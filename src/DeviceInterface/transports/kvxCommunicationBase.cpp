#include "kvxCommunicationBase.h"

#include "kvxClock.h"
#include "kvxErrorHelper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kvx
{
CommunicationBase::CommunicationBase() : m_ReceivedBuffer(new unsigned char[256]()) {}

CommunicationBase::~CommunicationBase()
{
  if (m_IsOpen)
  {
    kvxErrorMacro(<< "Communication Port Open -- programmer error!");
  }
  delete[] m_ReceivedBuffer;
}

int CommunicationBase::SetParameter(std::string const &, std::string const &)
{
  return KVX_FAILURE;
}

int CommunicationBase::AreParametersSet()
{
  char text[64];
  if (m_TimeOutInMilliSeconds < 0)
  {
    std::snprintf(text, sizeof text, "Invalid TimeOut %d", m_TimeOutInMilliSeconds);
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  // The step only matters when there is a time-out to step through.
  if (m_TimeOutStepInMilliSeconds < 1 && m_TimeOutInMilliSeconds != 0)
  {
    std::snprintf(text, sizeof text, "Invalid TimeOutStep %d", m_TimeOutStepInMilliSeconds);
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  if (m_PortName.empty())
  {
    return GenerateErrorMessage(KVX_COMMUNICATION_PORT_NOT_SET, "");
  }
  if (m_DeviceNameForErrorMessages.empty())
  {
    return GenerateErrorMessage(KVX_COMMUNICATION_PARAMETERS_NOT_SET,
                                "DeviceName for error messages not set");
  }
  if (m_ConnectionSpecifierForErrorMessages.empty())
  {
    m_ConnectionSpecifierForErrorMessages = m_PortName;
  }
  return KVX_SUCCESS;
}

int CommunicationBase::SendData(unsigned char const *bytes, int const &count)
{
  return SendDataInternal(bytes, count);
}

int CommunicationBase::ReceiveData()
{
  return ReceiveDataInternal(m_ReceivedBufferSize);
}

int CommunicationBase::ReceiveData(int const &count)
{
  return ReceiveDataInternal(count);
}

int CommunicationBase::SendDataAndWait(unsigned char const *bytes, int const &count,
                                       unsigned long const &ms)
{
  int const result = SendDataInternal(bytes, count);
  Clock::SleepFor(static_cast<int64_t>(ms));
  return result;
}

int CommunicationBase::TryToReceiveMoreBytes()
{
  std::vector<unsigned char> const held(m_ReceivedBuffer, m_ReceivedBuffer + m_NumBytesReceived);
  int const result = ReceiveDataInternal(m_ReceivedBufferSize);
  int const old = static_cast<int>(held.size());
  if (result != KVX_SUCCESS)
  {
    if (m_ReceivedBufferSize < old)
    {
      ResizeReceivedBuffer(old);
    }
    std::copy(held.begin(), held.end(), m_ReceivedBuffer);
    m_NumBytesReceived = old;
    return result;
  }
  int const fresh = m_NumBytesReceived;
  std::vector<unsigned char> const received(m_ReceivedBuffer, m_ReceivedBuffer + fresh);
  int const total = old + fresh;
  if (total > m_ReceivedBufferSize)
  {
    ResizeReceivedBuffer(total);
  }
  std::copy(held.begin(), held.end(), m_ReceivedBuffer);
  std::copy(received.begin(), received.end(), m_ReceivedBuffer + old);
  m_NumBytesReceived = total;
  return KVX_SUCCESS;
}

void CommunicationBase::ResizeReceivedBuffer(int const &size)
{
  int const room = std::max(size, 1);
  delete[] m_ReceivedBuffer;
  m_ReceivedBuffer = new unsigned char[room]();
  m_ReceivedBufferSize = room;
  m_NumBytesReceived = std::min(m_NumBytesReceived, m_ReceivedBufferSize);
}

int CommunicationBase::GenerateErrorMessage(int const &code, std::string const &text)
{
  std::string const message = text.empty() ? ErrorHelper::GetErrorMessage(code) : text;
  char composed[ErrorTextSize];
  std::snprintf(composed, sizeof composed, "%s: %s : %s", m_DeviceNameForErrorMessages.c_str(),
                m_ConnectionSpecifierForErrorMessages.c_str(), message.c_str());
  return ErrorHelper::ErrorWithCustomMessage(code, composed);
}

void CommunicationBase::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "DeviceName: " << m_DeviceNameForErrorMessages << "\n";
  os << indent << "PortName: " << m_PortName << "\n";
  os << indent << "ConnectionSpecifier: " << m_ConnectionSpecifierForErrorMessages << "\n";
  os << indent << "IsOpen: " << m_IsOpen << "\n";
  os << indent << "NumBytesReceived: " << m_NumBytesReceived << "\n";
  PrintPointerField(os, indent, "ReceivedBuffer", m_ReceivedBuffer);
}
} // namespace kvx
