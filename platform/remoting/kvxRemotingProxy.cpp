#include "kvxRemotingProxy.h"

#include "kvxClock.h"
#include "kvxRemotingFrame.h"
#include "kvxRemotingStream.h"

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace remoting
{
Proxy::Proxy(std::string const &uri)
{
  std::string const scheme = "tcp://";
  if (uri.compare(0, scheme.size(), scheme) != 0)
  {
    return;
  }
  std::string::size_type const colon = uri.find(':', scheme.size());
  std::string::size_type const slash = uri.find('/', scheme.size());
  if (colon == std::string::npos || slash == std::string::npos || colon > slash)
  {
    return;
  }
  m_Address = uri.substr(scheme.size(), colon - scheme.size());
  std::string const port = uri.substr(colon + 1, slash - colon - 1);
  m_Object = uri.substr(slash + 1);
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ::isdigit) ||
      m_Address.empty() || m_Object.empty())
  {
    return;
  }
  m_Port = std::stoi(port);
  m_Valid = m_Port > 0 && m_Port <= 65535;
}

bool Proxy::Call(std::string const &method, Message const &arguments, Message &results,
                 std::string &error)
{
  m_RemoteFault = false;
  if (!m_Valid)
  {
    error = "Not a remote object address";
    return false;
  }
  Message call;
  call.AddText(m_Object).AddText(method);
  std::vector<uint8_t> frame(CallMark, CallMark + MarkSize);
  frame.resize(MarkSize + 4);
  std::vector<uint8_t> const &body = call.GetData();
  std::vector<uint8_t> const &args = arguments.GetData();
  PutWord(frame.data() + MarkSize, static_cast<uint32_t>(body.size() + args.size()));
  frame.insert(frame.end(), body.begin(), body.end());
  frame.insert(frame.end(), args.begin(), args.end());

  // The whole call shares one time budget.
  int64_t const start = Clock::Now();
  auto left = [&]
  { return static_cast<int>(std::max<int64_t>(0, m_TimeOut - (Clock::Now() - start))); };
  Stream stream;
  uint8_t head[MarkSize + 4];
  if (!stream.Connect(m_Address, m_Port, m_TimeOut, error) ||
      !stream.Write(frame.data(), frame.size(), left(), error) ||
      !stream.Read(head, sizeof head, left(), error))
  {
    return false;
  }
  uint32_t const length = GetWord(head + MarkSize);
  if (std::memcmp(head, AnswerMark, MarkSize) != 0 || length > MaxFrameSize)
  {
    error = "Not an answer of a remote object";
    return false;
  }
  std::vector<uint8_t> answer(length);
  if (length && !stream.Read(answer.data(), length, left(), error))
  {
    return false;
  }
  results.SetData(std::move(answer));
  bool succeeded = false;
  if (!results.ReadBool(succeeded))
  {
    error = "Not an answer of a remote object";
    return false;
  }
  if (!succeeded)
  {
    m_RemoteFault = true;
    if (!results.ReadText(error))
    {
      error = "The remote object failed";
    }
    return false;
  }
  return true;
}
} // namespace remoting
} // namespace kvx
