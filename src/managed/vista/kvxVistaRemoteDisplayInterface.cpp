#include "kvxVistaRemoteDisplayInterface.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"
#include "kvxFTPClient.h"
#include "kvxImageWriter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvx
{
namespace
{
// Poll step while an answer is awaited (ms).
constexpr int ReceivePollStep = 20;

std::string PictureFile()
{
  return std::string(DirectoryInitializer::GetTempDirectoryName()) + "temp.bmp";
}
} // namespace

void VistaRemoteDisplayInterface::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
}

int VistaRemoteDisplayInterface::SplitDNSAddress(char const *address, std::string &host,
                                                 std::string &number)
{
  size_t const length = address ? std::strlen(address) : 0;
  if (length < 2 || address[length - 2] != ':')
  {
    kvxErrorMacro(<< "Expected a : in DNS address string");
    return KVX_FAILURE;
  }
  host.assign(address, length - 2);
  number.assign(address + length - 1, 1);
  return KVX_SUCCESS;
}

int VistaRemoteDisplayInterface::SendAndReceiveResponse(char const *address, char const *command,
                                                        std::string &answer)
{
  answer.clear();
  bool fake = false;
  ClassInitializer::Get("FakeVistaSpyder", fake, false, false, true);
  if (fake)
  {
    return KVX_SUCCESS;
  }
  std::string host, number;
  if (SplitDNSAddress(address, host, number))
  {
    return KVX_FAILURE;
  }
  std::string text = std::string("spyder    ") + command + " " + number;
  int port = 11116;
  ClassInitializer::Get("VistaSpyderCommandPort", port, 11116, 1, 65535);

  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo *found = nullptr;
  int const lookup = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (lookup != 0 || !found)
  {
    kvxErrorMacro(<< "Could not connect to Vista: " << ::gai_strerror(lookup));
    return KVX_FAILURE;
  }
  sockaddr_in processor = *reinterpret_cast<sockaddr_in *>(found->ai_addr);
  ::freeaddrinfo(found);
  processor.sin_port = htons(static_cast<uint16_t>(port));
  int const fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
  {
    kvxErrorMacro(<< "Could not connect to Vista: " << std::strerror(errno));
    return KVX_FAILURE;
  }

  // The four blanks after the word are sent as zero bytes.
  std::memset(&text[6], 0, 4);
  bool answered = false;
  if (::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr *>(&processor),
               sizeof processor) == static_cast<ssize_t>(text.size()))
  {
    int64_t const start = Clock::Now();
    while (!answered)
    {
      char buffer[2048];
      sockaddr_in sender{};
      socklen_t length = sizeof sender;
      ssize_t const n = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr *>(&sender), &length);
      if (n >= 0)
      {
        // Only the processor's own host answers for it.
        if (sender.sin_addr.s_addr == processor.sin_addr.s_addr)
        {
          answer.assign(buffer, static_cast<size_t>(n));
          answered = true;
        }
        continue;
      }
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
      {
        break;
      }
      if (Clock::Now() - start >= ReceiveTimeOut)
      {
        break;
      }
      Clock::SleepFor(ReceivePollStep);
    }
  }
  ::close(fd);
  if (answered && answer == "0")
  {
    return KVX_SUCCESS;
  }
  return ErrorHelper::ErrorWithCustomMessage(KVX_NO_RESPONSE_ON_SOCKET, answer.c_str());
}

int VistaRemoteDisplayInterface::StartDisplayOnRemoteComputer(char const *)
{
  if (m_RemoteScreenType != VirtualScreen)
  {
    kvxWarningMacro(<< "Vista remote display interfaces only support "
                    << "VirtualScreen remote screen types, ignoring RemoteScreenType "
                    << "initialization flag: " << static_cast<int>(m_RemoteScreenType) << ".");
  }
  return KVX_SUCCESS;
}

int VistaRemoteDisplayInterface::SendClearDisplayToRemoteComputer(char const *address)
{
  std::string answer;
  if (SendAndReceiveResponse(address, "CSO", answer))
  {
    kvxErrorMacro(<< "Vista command failed: " << answer);
  }
  return KVX_SUCCESS;
}

int VistaRemoteDisplayInterface::SendBitmapToDisplayOnRemoteComputer(
    Data2D<unsigned char, 3> *image, char const *address, int, int, int, int)
{
  std::string const file = PictureFile();
  // An unwritten picture must not be uploaded: the processor would show the
  // previous one.
  if (int const err = ImageWriter::Write(file.c_str(), image))
  {
    return err;
  }
  std::string host, number;
  if (SplitDNSAddress(address, host, number))
  {
    return KVX_FAILURE;
  }
  std::string login;
  ClassInitializer::Get("VistaSpyderFTPLogin", login, std::string());
  if (int const err = FTPClient::UploadFile(host.c_str(), file.c_str(), "Images/temp.bmp",
                                            login.c_str(), login.c_str(), 1, 1))
  {
    return err;
  }
  std::string answer;
  if (SendAndReceiveResponse(address, "CSO", answer))
  {
    kvxErrorMacro(<< "Vista command failed: " << answer);
  }
  int const shown = SendAndReceiveResponse(address, "LSO temp.bmp", answer);
  if (shown)
  {
    kvxErrorMacro(<< "Vista command failed: " << answer);
  }
  Clock::SleepFor(ShowWait);
  return shown;
}

int VistaRemoteDisplayInterface::GetWidthHeightOfDisplayOnRemoteComputer(char const *, int &width,
                                                                         int &height)
{
  ClassInitializer::Get("VistaDisplayWidth", width, 1024, 800, 400000);
  ClassInitializer::Get("VistaDisplayHeight", height, 768, 600, 300000);
  return KVX_SUCCESS;
}

} // namespace kvx
