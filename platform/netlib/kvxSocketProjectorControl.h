// kvx::netlib::SocketProjectorControl is a kvxNetLib projector control that
// reaches its projector over TCP: one text line out and one text line back
// per operation (docs/netlib-protocol.md gives the lines). Initialize
// connects and asks the projector for its model, which must be the
// control's; a send waits a bounded time for the reply. A connection that
// broke is made again, with the same check, before the next request.
//
//   kvx::netlib::ProjectionDesignF3ProjectorControl control;   // model "F3"
//   if (control.Initialize("192.168.0.50:7350"))
//   {
//     control.m_Operation.SetGetRedColorTemp();
//     if (control.OperationSend() == 0) use(control.m_Result.m_value);
//     control.m_Operation.Reset();
//   }
#ifndef kvxSocketProjectorControl_h
#define kvxSocketProjectorControl_h

#include "kvxProjectionDesignProjectorControlBase.h"

#include <string>

namespace kvx
{
namespace netlib
{
class SocketProjectorControl : public ProjectionDesignProjectorControlBase
{
public:
  // The port when the address names none.
  static constexpr int DefaultPort = 7350;
  // Results of OperationSend besides 0 and the projector's own refusal
  // codes (1 and up).
  static constexpr int NotPrepared = -1;  // no operation, bad text, or no address
  static constexpr int NotConnected = -2; // no connection could be made or written
  static constexpr int NoReply = -3;      // no whole reply in time
  static constexpr int BadReply = -4;     // a reply that is not the protocol's

  explicit SocketProjectorControl(std::string model);
  ~SocketProjectorControl() override;

  // `address` is "host" or "host:port".
  bool Initialize(std::string address) override;
  int OperationSend() override;
  void ShutterOpen() override;
  void ShutterClose() override;

  // Milliseconds for the connect and for each reply.
  void SetTimeouts(int connectMs, int replyMs);
  // The model this control accepts ("F3", "iVision20").
  std::string const &GetModel() const { return m_Model; }
  // The result of the last shutter command (as OperationSend).
  int GetShutterResult() const { return m_ShutterResult; }

private:
  bool Connect();
  void Close();
  // One request line, one reply line; `answer` gets the text after "OK".
  int Exchange(std::string const &request, std::string &answer);
  int ExchangeOnce(std::string const &request, std::string &answer);
  int ReadLine(std::string &line);

  std::string m_Model;
  std::string m_Host;
  int m_Port = DefaultPort;
  int m_Socket = -1;
  int m_ConnectMs = 2000;
  int m_ReplyMs = 2000;
  int m_ShutterResult = 0;
  std::string m_Pending; // bytes read past the last reply line

  SocketProjectorControl(SocketProjectorControl const &) = delete;
  SocketProjectorControl &operator=(SocketProjectorControl const &) = delete;
};
} // namespace netlib
} // namespace kvx

#endif
