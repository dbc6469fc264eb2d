// kvx::ProjectionDesignProjectorBase is the base of the drivers that reach
// their projector through a kvxNetLib control (the projectiondesign F3 and
// the Digital Projection iVision 20): every operation prepares one operation
// on the control, has it sent and reads its result. The calibration's gain
// is each channel's colour temperature here, not its contrast. A send the
// control does not answer with 0 gives 202, and a get then leaves its
// output as it was.
//
//   auto *f3 = kvx::F3Projector::New();
//   f3->InitializeProjector(address, factory);   // the factory is not used
//   f3->IncreaseGain(-1, 10);                     // every colour temperature up by 10
#ifndef kvxProjectionDesignProjectorBase_h
#define kvxProjectionDesignProjectorBase_h

#include "kvxProjectionDesignProjectorControlBase.h"
#include "kvxProjectorConnection.h"

#include <memory>

namespace kvx
{
class ProjectionDesignProjectorBase : public ProjectorConnection
{
public:
  kvxTypeMacro(ProjectionDesignProjectorBase, ProjectorConnection);

  using ProjectorConnection::InitializeProjector;
  // Connects the control to `address`; 1 when it cannot. The factory is not
  // called and the address not kept.
  int InitializeProjector(char *address, DeprecatedSerialPort *(*factory)(std::string)) override;
  // Power on, shutter open, colour temperature "Custom", no white boost,
  // gamma "Film1".
  int SetDefaults() override;
  // The shutter commands answer nothing: they give 202 unless the control
  // is connected (InitializeProjector succeeded), else 0.
  int ShutterProjector() override;
  int UnShutterProjector() override;
  int LightBulbOn() override;
  int LightBulbOff() override;
  int IsLightBulbOn(int &on) override;
  // A negative step gives 1; channel -1 steps 0, 1, 2 in turn and stops at
  // the first that would pass the range (those stepped stay stepped).
  int IncreaseGain(int const &channel, int const &step) override;
  int DecreaseGain(int const &channel, int const &step) override;
  // Channel -1: 0 (get) or nothing (set) without an exchange.
  int GetGain(int const &channel, int &value) override;
  int SetGain(int const &channel, int const &value) override;
  int SelectVideoInput(int) override { return KVX_NOT_IMPLEMENTED; }
  // Channels 0 red, 1 green, 2 blue; others 1 with nothing prepared.
  int GetColorTemp(int const &channel, int &value) override;
  int SetColorTemp(int const &channel, int const &value) override;
  int GetColorTempRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallContrast(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallContrast(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallContrastRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorContrast(int const &channel, int &value) override;
  int SetPerColorContrast(int const &channel, int const &value) override;
  int GetPerColorContrastRange(int const &channel, int &minimum, int &maximum) override;
  int GetOverallBrightness(int &) override { return KVX_NOT_IMPLEMENTED; }
  int SetOverallBrightness(int const &) override { return KVX_NOT_IMPLEMENTED; }
  int GetOverallBrightnessRange(int &, int &) override { return KVX_NOT_IMPLEMENTED; }
  int GetPerColorBrightness(int const &channel, int &value) override;
  int SetPerColorBrightness(int const &channel, int const &value) override;
  int GetPerColorBrightnessRange(int const &channel, int &minimum, int &maximum) override;

  // Replaces the control (the tests' fake projector).
  void SetControl(std::unique_ptr<netlib::ProjectionDesignProjectorControlBase> control)
  {
    m_Control = std::move(control);
    m_Connected = false;
  }
  netlib::ProjectionDesignProjectorControlBase *GetControl() const { return m_Control.get(); }

protected:
  ProjectionDesignProjectorBase() = default;
  ~ProjectionDesignProjectorBase() override = default;

  // Sends the prepared operation and clears it; 202 when the control did
  // not answer 0.
  int Send();
  // A get: `value` = the result's value after a good send, else untouched.
  int Read(int &value);

  std::unique_ptr<netlib::ProjectionDesignProjectorControlBase> m_Control;

private:
  // One step of every channel asked for; `sign` +1 increases, -1 decreases.
  int StepGain(int const &channel, int const &step, int sign);
  // 202 and the log line when the shutter command would go nowhere.
  int CheckConnected(char const *operation) const;

  bool m_Connected = false;

  kvxNoCopyMacro(ProjectionDesignProjectorBase);
};
} // namespace kvx

#endif
