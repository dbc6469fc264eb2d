// kvx::NetworkComponentDisplay is the screen of one other computer inside an
// array display: requests go to the owner's working connector with the
// computer's network address and the component's offsets.
//
//   auto *remote = kvx::NetworkComponentDisplay::New();
//   remote->SetDisplay(networkDisplay);
//   remote->SetDNSAddress(list->GetNthComputerAddress(1)); // the list's string
//   remote->SetBitmapOffsets(0, 0);
#ifndef kvxNetworkComponentDisplay_h
#define kvxNetworkComponentDisplay_h

#include "kvxComponentDisplay.h"

namespace kvx
{
class NetworkComponentDisplay : public ComponentDisplay
{
public:
  kvxTypeMacro(NetworkComponentDisplay, ComponentDisplay);
  kvxNewMacro(NetworkComponentDisplay);

  // Not copied: the computer list owns the string.
  void SetDNSAddress(char const *address) { m_DNSAddress = address; }
  char const *GetDNSAddress() const { return m_DNSAddress; }

  // Without a connector: 102 (logged).
  int Clear() override;
  void DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                unsigned char const *const color) override;
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const color,
               int const &size) override;
  // The picture of (x1 - x0) x (y1 - y0) goes to the offsets.
  int PushBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;
  // The whole remote screen, which must have the rectangle's size.
  int PullBytes(unsigned const &x0, unsigned const &y0, unsigned const &x1, unsigned const &y1,
                void *pixels) override;

protected:
  NetworkComponentDisplay() = default;
  ~NetworkComponentDisplay() override = default;

  char const *m_DNSAddress = nullptr;

private:
  kvxNoCopyMacro(NetworkComponentDisplay);
};
} // namespace kvx

#endif
