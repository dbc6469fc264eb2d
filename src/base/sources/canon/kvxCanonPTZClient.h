// kvx::CanonPTZClient drives a pan-tilt-zoom camera that a camera-server
// program serves: it aims the camera, sets focus, backlight and shutter speed,
// asks the server for a JPEG picture and reads back the position. Each
// operation is one text line (the command code and its arguments joined by
// commas) sent with SendAndWait over a kvx::InterfaceToCameraServer link.
// Pictures come from TakeJpeg, not from Update.
//
//   client->SetServer(link);
//   if (int err = client->Initialize()) return err;     // opens the server
//   client->PositionCamera(10, -5, 3);                   // sends "7,10,-5,3"
//
// Text arguments must not contain commas or line ends (they would split or
// end the line); a malformed reply gives KVX_INVALID_SERVER_RESPONSE.
#ifndef kvxCanonPTZClient_h
#define kvxCanonPTZClient_h

#include "kvxCamera.h"

namespace kvx
{
class InterfaceToCameraServer;

class CanonPTZClient : public Camera
{
public:
  kvxTypeMacro(CanonPTZClient, Camera);
  kvxNewMacro(CanonPTZClient);

  static constexpr int BufferSize = 512;
  // Room of each position field, terminator included.
  static constexpr int FieldSize = 16;

  void SetServer(InterfaceToCameraServer *link);
  InterfaceToCameraServer *GetServer() const { return m_Server; }

  int Initialize() override;
  int Initialized();
  int GetCameraType(int &type);
  int CheckAlive() override;
  int Attach(char const *text);
  int TakeJpeg(char const *text);
  int PositionCamera(int pan, int tilt, int zoom) override;
  int SetShutterSpeed(int value);
  int GetFocus(int &focus);
  int SetCameraFocus(int a, int b);
  int SetBacklight(int value);
  int GetBacklight(int &value);
  int Reboot();
  int Configure(char const *a, char const *b, char const *c);
  int GetPosition(PTZParms *parms) override;

  std::wstring GetActualCameraName() override { return L"Canon Pan Tilt Zoom Camera"; }
  int GetColorOrder() override { return 2; }
  int SetISOSpeed(int) override { return KVX_FAILURE; }
  int IncreaseGain() override { return KVX_FAILURE; }
  int DecreaseGain() override { return KVX_FAILURE; }
  int GetISOSpeed() override { return KVX_FAILURE; }
  int IncreaseISOSpeed() override { return KVX_FAILURE; }
  int DecreaseISOSpeed() override { return KVX_FAILURE; }
  int Update() override { return KVX_FAILURE; }
  void SetDesiredCameraName(char const *const) override {}

  // The last reply.
  char const *GetReply() const { return m_Reply; }

protected:
  CanonPTZClient();
  ~CanonPTZClient() override;

  // Formats the line into the command buffer and sends it.
  template <class... A> int Send(char const *format, A... args);
  // Sends and reads one number from the reply into `out` (-1 on failure).
  int SendAndReadInt(int code, int &out);
  // True when `text` may stand as one argument.
  static bool IsPlainArgument(char const *text);

  InterfaceToCameraServer *m_Server = nullptr;
  char m_Reply[BufferSize];
  char m_Command[BufferSize];

private:
  kvxNoCopyMacro(CanonPTZClient);
};
} // namespace kvx

#endif
