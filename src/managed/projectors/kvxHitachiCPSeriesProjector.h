// kvx::HitachiCPSeriesProjector drives a Hitachi CP-series projector over the
// LAN with the projector's 13-byte packets on a managed TCP socket (the
// setting "HitachiCPPortNumber", 23 unless set). Values are never written
// directly: a change sends as many increment or decrement packets as the
// difference, and the driver caches what it read or stepped (-1: not read).
// The socket stays connected between commands; the defaults close it.
//
//   auto *hitachi = kvx::HitachiCPSeriesProjector::New();
//   hitachi->InitializeProjector(address, factory);   // the factory is not used
//   hitachi->SetOverallContrast(13);                   // from 10: three increments
#ifndef kvxHitachiCPSeriesProjector_h
#define kvxHitachiCPSeriesProjector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class TCPSocket;

class HitachiCPSeriesProjector : public ProjectorConnection
{
public:
  kvxTypeMacro(HitachiCPSeriesProjector, ProjectorConnection);
  kvxNewMacro(HitachiCPSeriesProjector);
  HitachiCPSeriesProjector();

  static constexpr int PacketLength = 13;
  static constexpr int ReplyLength = 10;
  // Get replies carry the value plus this offset in their second byte.
  static constexpr int ValueOffset = 96;

  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // Opens its own socket on `address` (the factory is not called), switches
  // the lamp on when off and reads every cached value (each read retried once).
  int InitializeProjector(char *address, DeprecatedSerialPort *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  // Waits 30 s (on) or 90 s (off) after the packet, whatever the answer.
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTemp(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetColorTemp(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetColorTempRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrast(int &value) override;
  int SetOverallContrast(int const &value) override;
  int GetOverallContrastRange(int &minimum, int &maximum) override;
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // Custom gamma, user colour temperature, then 3 for each channel's custom
  // colour temperature; the first failure stops it.
  int SetCustomGammaAndColorTemp();
  TCPSocket *GetSocket() const { return m_Socket; }

protected:
  ~HitachiCPSeriesProjector() override;

  // One exchange: the packet (after the header) out, the reply into `reply`.
  int SendCommand(unsigned char const *packet, int length, unsigned char *reply, int replyLength);
  // The stepping runs of the contrast setters: reads the value (through the
  // cache), steps towards `target`; a failed step leaves the cache at -1.
  int SetOverallContrastHelper(int const &target);
  int SetPerColorContrastHelper(int const &channel, int const &target);

  int m_Brightness = -1;
  int m_Contrast = -1;
  int m_ColorContrast[3] = {-1, -1, -1};
  unsigned char m_PacketHeader[5];
  TCPSocket *m_Socket = nullptr;

private:
  // A get packet's value; 137 for a reply too short to hold one.
  int ReadValue(unsigned char const *packet, int &value);
  // Sends `packet` |target - cache| times, the cache following each send.
  int StepCache(unsigned char const *up, unsigned char const *down, int const &target, int &cache);
  // Up to three runs of a stepping helper.
  template <class Run> int RunWithRetries(Run run, char const *retry2);

  int m_LastReplyLength = 0;

  kvxNoCopyMacro(HitachiCPSeriesProjector);
};
} // namespace kvx

#endif
