// kvx::CommunicationBase is the byte transport through which drivers talk to
// projectors, camera mounts and warp engines: the settings every transport
// shares (port name, time-outs, the names that error texts carry), a growable
// receive buffer, and the rule that turns a transport error into a code with
// a custom text "<device>: <specifier> : <text>". Concrete transports (local
// and boxed serial ports, TCP sockets) implement Open, Close and the two data
// operations; drivers only see the public operations below.
//
//   port->SetPortName("COM3");
//   port->SetDeviceNameForErrorMessages("Barco SIM5 Projector");
//   int err = port->SendData(command, length);
//   if (!err) err = port->ReceiveData(4); // then GetReceivedBuffer()/GetNumBytesReceived()
#ifndef kvxCommunicationBase_h
#define kvxCommunicationBase_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class CommunicationBase : public Object
{
public:
  kvxTypeMacro(CommunicationBase, Object);

  // Parameters cannot be set by name: always 1 (KVX_FAILURE).
  virtual int SetParameter(std::string const &name, std::string const &value);
  // The shared settings: time-out, step, port name, device name (the
  // connection specifier defaults to the port name). 0 when usable.
  virtual int AreParametersSet();
  virtual int Open() = 0;
  virtual int Close() = 0;
  virtual int IsOpen() { return m_IsOpen ? 1 : 0; }

  void SetDeviceNameForErrorMessages(std::string const &name)
  {
    m_DeviceNameForErrorMessages = name;
  }
  std::string GetDeviceNameForErrorMessages() const { return m_DeviceNameForErrorMessages; }
  void SetConnectionSpecifierForErrorMessages(std::string const &specifier)
  {
    m_ConnectionSpecifierForErrorMessages = specifier;
  }
  std::string GetConnectionSpecifierForErrorMessages() const
  {
    return m_ConnectionSpecifierForErrorMessages;
  }
  void SetPortName(std::string const &name) { m_PortName = name; }
  std::string GetPortName() const { return m_PortName; }
  void SetTimeOutInMilliSeconds(int const &ms) { m_TimeOutInMilliSeconds = ms; }
  int GetTimeOutInMilliSeconds() const { return m_TimeOutInMilliSeconds; }
  void SetTimeOutStepInMilliSeconds(int const &ms) { m_TimeOutStepInMilliSeconds = ms; }
  int GetTimeOutStepInMilliSeconds() const { return m_TimeOutStepInMilliSeconds; }
  void SetInterCharGapMsec(int const &ms) { m_InterCharGapMsec = ms; }
  int GetInterCharGapMsec() const { return m_InterCharGapMsec; }

  int GetNumBytesReceived() const { return m_NumBytesReceived; }
  unsigned char const *GetReceivedBuffer() const { return m_ReceivedBuffer; }
  int GetReceivedBufferSize() const { return m_ReceivedBufferSize; }
  // Forgets the bytes held, so the next TryToReceiveMoreBytes holds only
  // what it receives.
  void ClearReceivedBytes() { m_NumBytesReceived = 0; }

  int SendData(unsigned char const *bytes, int const &count);
  // Receives up to the buffer size, or up to `count` bytes, replacing what
  // the buffer held.
  int ReceiveData();
  int ReceiveData(int const &count);
  // Sends, then sleeps `ms` whatever the send gave, and returns the send's result.
  int SendDataAndWait(unsigned char const *bytes, int const &count, unsigned long const &ms);
  // One more receive whose bytes follow those already held; on failure the
  // held bytes stay as they were.
  int TryToReceiveMoreBytes();

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // Room for a composed error text, terminator included; longer texts are cut.
  static constexpr int ErrorTextSize = 1024;

protected:
  CommunicationBase();
  ~CommunicationBase() override;

  virtual int SendDataInternal(unsigned char const *bytes, int const &count) = 0;
  // Up to `count` fresh bytes at the start of the buffer and their count; 0,
  // 144 when nothing arrived, or the transport's code.
  virtual int ReceiveDataInternal(int const &count) = 0;

  // A new buffer of `size` bytes; the old content is not kept.
  void ResizeReceivedBuffer(int const &size);
  // "<device>: <specifier> : <text>" (the code's own message for an empty
  // text) as the custom text; the code with its custom-text flag.
  int GenerateErrorMessage(int const &code, std::string const &text);

  std::string m_DeviceNameForErrorMessages;
  std::string m_ConnectionSpecifierForErrorMessages;
  std::string m_PortName;
  bool m_IsOpen = false;
  int m_NumBytesReceived = 0;
  unsigned char *m_ReceivedBuffer = nullptr;
  int m_TimeOutInMilliSeconds = 2000;
  int m_TimeOutStepInMilliSeconds = 10;
  int m_InterCharGapMsec = 0;
  int m_ReceivedBufferSize = 256;

private:
  kvxNoCopyMacro(CommunicationBase);
};
} // namespace kvx

#endif
