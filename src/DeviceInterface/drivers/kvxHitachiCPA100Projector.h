// kvx::HitachiCPA100Projector drives a Hitachi CP-A100 projector over TCP
// with its 13-byte command packets. The projector only steps its values up
// and down, so the driver keeps the last known brightness and contrasts and
// reaches a wanted value by single steps, asking the projector only for a
// value it does not know. SetDefaults puts brightness and contrast at 27,
// custom gamma with eight fixed points, user colour temperature and every
// colour contrast at 27.
//
//   kvx::HitachiCPA100Projector *hitachi = kvx::HitachiCPA100Projector::New();
//   int err = hitachi->InitializeProjector(address, factory); // port "HitachiCPA100PortNumber"
//   if (!err) err = hitachi->SetOverallContrast(20);
//   hitachi->Release();
#ifndef kvxHitachiCPA100Projector_h
#define kvxHitachiCPA100Projector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class HitachiCPA100Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(HitachiCPA100Projector, ProjectorConnection);
  kvxNewMacro(HitachiCPA100Projector);

  static constexpr int PacketLength = 13;
  // The unknown value.
  static constexpr int Unset = -1;

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  int InitializeProjector(char *address, CommunicationBase *(*factory)(std::string)) override;
  int SetDefaults() override;
  int ShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
  int UnShutterProjector() override { return KVX_NOT_IMPLEMENTED; }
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
  // 1 for a channel outside 0..2.
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  // The last known values (Unset when not known).
  int GetStoredOverallBrightness() const { return m_OverallBrightness; }
  int GetStoredOverallContrast() const { return m_OverallContrast; }
  int GetStoredPerColorContrast(int channel) const { return m_PerColorContrast[channel]; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ProjectorConnection::PrintSelf(os, indent);
  }

protected:
  HitachiCPA100Projector();
  ~HitachiCPA100Projector() override;

  // The transport must be TCP (else 143); its port is the setting
  // "HitachiCPA100PortNumber" (23 unless set).
  int InitializeCommunicationParameters();
  // One exchange: the packet out, `replyLength` bytes back into `reply`
  // (one extra receive when short); closes the transport after a complete
  // reply. 139 without a transport, 137 for a short reply.
  int SendCommand(unsigned char const *packet, int length, unsigned char *reply,
                  int replyLength) const;
  // Drives a gamma point to `target` from the value it reports.
  int SetValue(signed char target, unsigned char const *get, unsigned char const *increase,
               unsigned char const *decrease) const;
  int SetGammaAndColorTemp();
  // One run of steps toward `target` with `packet`; every step is sent even
  // after one failed, which leaves the stored value unknown.
  int SetOverallContrastHelper(unsigned char const *packet, int const &length, unsigned char *reply,
                               int const &replyLength, int const &target);
  int SetPerColorContrastHelper(unsigned char const *packet, int const &length,
                                unsigned char *reply, int const &replyLength, int const &target,
                                int const &channel);
  // Asks the projector with a get packet; value = reply byte 1 - 96.
  int Query(unsigned char const *packet, int &value) const;

  CommunicationBase *m_Communication = nullptr;
  int m_OverallBrightness = Unset;
  int m_OverallContrast = Unset;
  int m_PerColorContrast[3] = {Unset, Unset, Unset};
  unsigned char m_CommandHeader[5] = {0xBE, 0xEF, 0x03, 0x06, 0x00};

private:
  kvxNoCopyMacro(HitachiCPA100Projector);
};
} // namespace kvx

#endif
