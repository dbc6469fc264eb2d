// kvx::helmwire::HelmwireChannels is the real communication library: a table
// of up to 2048 channels, TCP (LAN) and termios serial ports. USB and DDC/CI
// devices are not available: their opens give 1001 (no such device), and
// DdcCiSetWaitTime succeeds doing nothing.
//
//   std::unique_ptr<kvx::helmwire::Helmwire> wire = kvx::helmwire::HelmwireChannels::Create();
#ifndef kvxHelmwireChannels_h
#define kvxHelmwireChannels_h

#include "kvxHelmwire.h"
#include "kvxWireChannel.h"

#include <array>
#include <memory>

namespace kvx
{
namespace helmwire
{
class HelmwireChannels : public Helmwire
{
public:
  static std::unique_ptr<Helmwire> Create();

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

private:
  WireChannel *Find(int handle) const;

  std::array<std::unique_ptr<WireChannel>, MaxHandles> m_Channels;
  std::array<int, MaxHandles> m_SendResults{};
};
} // namespace helmwire
} // namespace kvx

#endif
