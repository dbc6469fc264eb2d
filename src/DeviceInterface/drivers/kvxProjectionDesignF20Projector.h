// kvx::ProjectionDesignF20Projector drives a projectiondesign F20 over TCP
// (the setting "ProjectionDesignF20PortNumber", 1025 unless set) with its
// ASCII commands: a colon, four letters, a blank, an operand and CR
// (":POWR A1\r"), "?" as operand asking for the value. The answer ends in LF
// and carries its value from the 11th character; a '!' there means "not
// now", retried after 500 ms. Every successful command closes the
// connection; the next one opens it again.
//
//   auto *f20 = kvx::ProjectionDesignF20Projector::New();
//   f20->InitializeProjector(address, factory);   // a TCP transport
//   f20->SetPerColorContrast(2, 120);              // ":CBLU A120\r"
#ifndef kvxProjectionDesignF20Projector_h
#define kvxProjectionDesignF20Projector_h

#include "kvxProjectorConnection.h"

namespace kvx
{
class ProjectionDesignF20Projector : public ProjectorConnection
{
public:
  kvxTypeMacro(ProjectionDesignF20Projector, ProjectorConnection);
  kvxNewMacro(ProjectionDesignF20Projector);

  bool CanUseCommunicationClasses() override { return true; }
  void GetName(wchar_t *const name) override;
  using ProjectorConnection::InitializeProjector;
  // Makes the transport on the first call only; every call checks the lamp
  // and switches it on when off.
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
  // Channels 0 red, 1 green, 2 blue; others 1.
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &value) override;
  int SetOverallBrightness(int const &value) override;
  int GetOverallBrightnessRange(int &minimum, int &maximum) override;
  int GetPerColorBrightness(int const &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetPerColorBrightness(int const &, int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightnessRange(int const &, int &, int &) override { return KVX_NOT_IMPLEMENTED; }

  CommunicationBase *GetCommunication() const { return m_Communication; }

protected:
  ProjectionDesignF20Projector();
  ~ProjectionDesignF20Projector() override;

  // Sets the TCP port; 143 for a transport that is not TCP.
  int InitializeCommunicationParameters();
  // One command with up to five tries; `reply` gets the whole answer.
  int AsciiCommand(char const *command, std::string &reply);

private:
  // The decimal number from the answer's 11th character; 137 for an answer
  // too short to hold it.
  int Query(char const *command, int &value);

  CommunicationBase *m_Communication = nullptr;

  kvxNoCopyMacro(ProjectionDesignF20Projector);
};
} // namespace kvx

#endif
