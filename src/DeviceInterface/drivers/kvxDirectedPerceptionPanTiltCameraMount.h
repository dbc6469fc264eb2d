// kvx::DirectedPerceptionPanTiltCameraMount points a camera with a Directed
// Perception pan-tilt unit on a serial port. The unit takes short text
// commands separated by blanks and answers each accepted one with a line
// holding "*". Angles are hundredths of a degree; the unit counts steps and
// reports its resolution in seconds of arc per step (divided by 36 here).
// The port is borrowed: its creator sets its line and releases it.
//
//   kvx::DirectedPerceptionPanTiltCameraMount *mount =
//   kvx::DirectedPerceptionPanTiltCameraMount::New(); int err = mount->Initialize(port); // limits
//   and resolutions if (!err) err = mount->PositionCamera(1500, -300, 0); mount->Release();
#ifndef kvxDirectedPerceptionPanTiltCameraMount_h
#define kvxDirectedPerceptionPanTiltCameraMount_h

#include "kvxPanTiltZoom.h"

namespace kvx
{
class DirectedPerceptionPanTiltCameraMount : public PanTiltZoom
{
public:
  kvxTypeMacro(DirectedPerceptionPanTiltCameraMount, PanTiltZoom);
  kvxNewMacro(DirectedPerceptionPanTiltCameraMount);

  static constexpr int SendBufferSize = 256;
  // The most reply bytes one receive takes.
  static constexpr int ReplySize = 254;

  int Initialize() override { return KVX_UNSUPPORTED_FUNCTION_CALL; }
  // Once it succeeded, further calls only take the new port.
  int Initialize(SerialPortCommunication *port) override;
  // Until Initialize succeeded, the four operations below give 192 and send
  // nothing.
  int Calibrate() override;
  int CheckAlive() override;
  int PositionCamera(int pan, int tilt, int zoom) override;
  int GetPosition(PTZParms *parms) override;
  int GetTiltMinimum() override { return m_TiltMinimum; }
  int GetTiltMaximum() override { return m_TiltMaximum; }
  int GetPanMinimum() override { return m_PanMinimum; }
  int GetPanMaximum() override { return m_PanMaximum; }
  float GetPanResolution() override { return m_PanResolution; }
  float GetTiltResolution() override { return m_TiltResolution; }
  bool GetWaitsForCompletion() override { return m_WaitsForCompletion; }

protected:
  DirectedPerceptionPanTiltCameraMount();
  ~DirectedPerceptionPanTiltCameraMount() override;

  void SetPanResolution(float const &r) { m_PanResolution = r; }
  void SetTiltResolution(float const &r) { m_TiltResolution = r; }
  void SetWaitsForCompletion(bool const &b) { m_WaitsForCompletion = b; }

  // Sends `text` (through the send buffer), logged when asked.
  int Send(char const *text, bool log);
  // One receive into `reply` as text; the port's code.
  int Receive(std::string &reply);
  // Waits for "*" after "A ": up to `passes` passes of one receive and one
  // retry each.
  int AwaitCompletion(int passes, char const *timeoutText, char const *invalidText);
  // Reads one position step count of a "PP " or "TP " reply.
  int ReadPosition(char const *command, char const *timeoutText, float resolution, int &value);
  int NotInitialized() const;

  SerialPortCommunication *m_SerialPort = nullptr;
  char *m_SendBuffer = nullptr;
  int m_TiltMinimum = 0;
  int m_TiltMaximum = 0;
  int m_PanMinimum = 0;
  int m_PanMaximum = 0;
  float m_PanResolution = 0.0f;
  float m_TiltResolution = 0.0f;
  bool m_WaitsForCompletion = false;
  bool m_Initialized = false;

private:
  kvxNoCopyMacro(DirectedPerceptionPanTiltCameraMount);
};
} // namespace kvx

#endif
