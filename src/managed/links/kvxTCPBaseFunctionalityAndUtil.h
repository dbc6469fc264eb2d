// kvx::TCPBaseFunctionalityAndUtil is one TCP connection of a server link:
// to the serial-port server (kind 0), to any TCP peer in raw mode (kind 1),
// or to the camera server (kind 2). Serial and camera links carry text
// frames, four hexadecimal digits of total length then the payload
// ("0009,17,4"); raw links carry plain bytes. Serial and raw links run one
// receive thread that fills a 2048-byte queue; a camera link reads each
// reply on the caller's thread. Every timed wait goes through kvx::Clock.
//
//   kvx::ManagedCommunicationForTCPOrSerialServer link(1);   // a derived link
//   link.Open(1, nullptr, 0, 0, nullptr, nullptr, 50, 10, "10.0.0.4", 4001);
//   link.SendData(bytes, n);  int got = link.ReadData(buffer, sizeof buffer, 2000);
#ifndef kvxTCPBaseFunctionalityAndUtil_h
#define kvxTCPBaseFunctionalityAndUtil_h

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kvx
{
class TCPBaseFunctionalityAndUtil
{
public:
  enum Kind
  {
    SerialServer = 0,
    RawTCP = 1,
    CameraServer = 2
  };

  static constexpr int MaximumFrame = 2046; // longest frame accepted, digits included
  static constexpr int QueueSize = 2048;
  static constexpr int BufferSize = 2052;
  static constexpr int ReplySize = 512; // camera reply buffers, terminator included

  explicit TCPBaseFunctionalityAndUtil(int kind);
  virtual ~TCPBaseFunctionalityAndUtil();
  TCPBaseFunctionalityAndUtil(TCPBaseFunctionalityAndUtil const &) = delete;
  TCPBaseFunctionalityAndUtil &operator=(TCPBaseFunctionalityAndUtil const &) = delete;

  int CheckForServer(char *folder, char *name, int port);
  // Camera links: one command frame, then its reply frame ("code,text"); the
  // reply text (at most ReplySize - 1 characters) lands in `reply`.
  int SendAndWait(char *command, int length, char *const reply);
  // The command frame alone; failures are ignored.
  int SendNoWait(char *command, int length);
  // One frame into the receive buffer: with both times above 0 waits at
  // most `timeOut` ms for its length field, looking every `pollTime` ms.
  bool ReceiveFromServer(int pollTime, int timeOut);
  bool ReceiveFromServer();
  // Raw links: one burst, ended by the inter-character gap.
  bool ReceiveFromPeer();

  // The link was opened and its receive thread still runs.
  bool IsOpen() const { return m_Open.load(); }
  // A connection is held.
  bool IsConnected() const { return m_Socket >= 0; }
  int GetCommType() const { return m_CommType; }
  int GetInterCharGapMsec() const { return m_InterCharGapMsec; }
  int GetCheckTime() const { return m_CheckTime; }
  char const *GetReceivedMessage() const { return m_RXMessage; }
  int GetReceivedLength() const { return m_RXLength; }

protected:
  // Connects to `address` (numeric IPv4) at `port`; false with the
  // platform's text in `error`.
  bool Connect(char const *address, int port, std::string &error);
  // Sends every byte; false with the platform's text in `error`.
  bool SendAll(char const *data, int count, std::string &error);
  // Bytes waiting on the socket.
  int Available() const;
  // Stops the receive thread and drops the connection.
  void CloseConnection();
  void StartReceiveThread();
  // The receive thread: frames or bursts into the queue until a read fails.
  void AsyncReceiveServer();
  // Appends to the queue, waiting for room while the link is open.
  void QueueBytes(unsigned char const *bytes, int count);
  // The reader on a camera link drops a connection the peer closed.
  void PeerClosed();

  int m_Socket = -1;
  char m_PortName[8] = {};
  char m_RXMessage[BufferSize] = {};
  unsigned char m_Buffer[BufferSize] = {};
  int m_RXLength = 0;
  std::thread m_ReceiveThread;
  int m_QueueLength = 0;
  int m_QueueTake = 0;
  int m_QueuePut = 0;
  unsigned char m_QueueBuffer[BufferSize] = {};
  bool m_MessageReceived = false; // guarded by m_Sync
  std::mutex m_Sync;
  std::condition_variable m_Changed;
  std::atomic<bool> m_Open{false};
  int m_TimeOut = 0;
  int m_CheckTime = 0;
  int m_InterCharGapMsec = 0;
  int m_CommType;
};
} // namespace kvx

#endif
