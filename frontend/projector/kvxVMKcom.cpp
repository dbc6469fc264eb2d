#include "kvxVMKcom.h"

#include "kvxHelmlinkBinding.h"
#include "kvxResultCodes.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxVMKcheck.h"
#include "kvxVMKsub.h"

#include <QCoreApplication>

namespace kvx
{
namespace frontend
{
namespace
{
constexpr size_t BufferSize = 4103;
// The library's pass-through writes up to this much of a reply.
constexpr size_t ReplyBufferSize = 4104;

std::vector<uint8_t> &Reply()
{
  static std::vector<uint8_t> buffer(ReplyBufferSize, 0);
  return buffer;
}

int32_t &ReplyCount()
{
  static int32_t count = 0;
  return count;
}

std::function<void()> &SearchHost()
{
  static std::function<void()> host;
  return host;
}

// The box of a projector failure, unless the binding has told already.
void Report(int16_t kind, int32_t code)
{
  if (code != HelmlinkMissing)
  {
    ShowProjectorError(kind, code);
  }
}

void ProcessMessages()
{
  if (QCoreApplication::instance() != nullptr)
  {
    QCoreApplication::processEvents();
  }
}

uint8_t ReplyByte(size_t index)
{
  return index < Reply().size() ? Reply()[index] : 0;
}

// Puts the hex frame (with "cs" at its end) into the send buffer.
void PutHex(std::string const &hex)
{
  SendLength() = HexTextToBytes(SendBuffer(), 0, hex);
}

void PutBytes(std::vector<uint8_t> const &bytes)
{
  std::copy(bytes.begin(), bytes.end(), SendBuffer().begin());
  SendLength() = int16_t(bytes.size());
}

// The frame of the send buffer through the pass-through function.
int32_t SendDirect()
{
  std::fill(Reply().begin(), Reply().end(), uint8_t(0));
  int replyLength = 0;
  int const result = Helmlink::AnyCommand(Settings().Handle, SendBuffer().data(), SendLength(),
                                          Reply().data(), &replyLength);
  ReplyCount() = replyLength;
  return result;
}

// A query sent directly; the box of kind 4 on failure.
int32_t Query(std::string const &hex)
{
  PutHex(hex);
  int32_t const result = SendDirect();
  if (result < 0)
  {
    Report(ErrorKindCommand, result);
  }
  return result;
}

// The box of a failed frame (a lost connection is closed too); the result.
int32_t ReportFailure(int32_t result)
{
  if (result == code::ProjectorErrorReply)
  {
    Report(ErrorKindCommand, result);
  }
  else if (result == code::ProjectorNoReply)
  {
    Report(ErrorKindCommand, result);
    Disconnect();
  }
  else if (result < 0)
  {
    Report(ErrorKindDefault, 1);
  }
  return result;
}

// What the checked commands make of their result.
bool CheckedOutcome(int32_t result, bool alreadyReportedIsOwn)
{
  if (result == code::ProjectorReinit)
  {
    Settings().ReinitRequested = true;
    return false;
  }
  if (result == AlreadyReported && alreadyReportedIsOwn)
  {
    return false;
  }
  return ReportFailure(result) >= 0;
}

// Whether any gain of the item, subs 0 to last, is set: 0, or the code of
// the first read that fails after its box of kind 4. A refused time-out
// finds nothing.
int32_t AnyGainSet(int32_t timeOut, int item, int last, bool &found)
{
  found = false;
  if (!SetAckTimeout(timeOut))
  {
    return 0;
  }
  for (int sub = 0; sub <= last; ++sub)
  {
    uint16_t value = 0, o5 = 0, o6 = 0;
    int o7 = 0;
    int32_t const result = Helmlink::GetGain(Settings().Handle, item, sub, &value, &o5, &o6, &o7);
    if (result < 0)
    {
      Report(ErrorKindCommand, result);
      return result;
    }
    found = found || value != 0;
  }
  return 0;
}

std::string TwoHex(int32_t value)
{
  static char const digits[] = "0123456789ABCDEF";
  uint8_t const byte = uint8_t(value & 0xFF);
  return std::string{digits[byte >> 4], digits[byte & 15]};
}

// The running state, or a negative code after its box.
int32_t RunningState(int32_t timeOut, int &state)
{
  if (!SetAckTimeout(timeOut))
  {
    return -1;
  }
  int o2 = 0, o3 = 0, o4 = 0;
  int32_t const result = Helmlink::GetRunningStatus(Settings().Handle, &state, &o2, &o3, &o4);
  if (result < 0)
  {
    Report(ErrorKindCommand, result);
    if (result == code::ProjectorNoReply)
    {
      Disconnect();
    }
    return AlreadyReported;
  }
  return 0;
}

// A projector that is not on: the probe decides whether the operator is
// told to switch it on.
void ReportNotOn()
{
  if (ReadCorrectionModeIfConnected(false))
  {
    Report(ErrorKindDefault, 3);
  }
}
} // namespace

std::vector<uint8_t> &SendBuffer()
{
  static std::vector<uint8_t> buffer(BufferSize, 0);
  return buffer;
}

int16_t &SendLength()
{
  static int16_t length = 0;
  return length;
}

std::vector<uint8_t> const &ReplyBuffer()
{
  return Reply();
}

int32_t ReplyLength()
{
  return ReplyCount();
}

void SetProjectorSearchHost(std::function<void()> host)
{
  SearchHost() = std::move(host);
}

bool Connect()
{
  SettingsRecord &s = Settings();
  if (s.DemoMode == 1)
  {
    return false;
  }
  if (s.ConnectionKind == 1 && s.CurrentAddress.empty())
  {
    if (SearchHost())
    {
      SearchHost()();
    }
    if (s.CurrentAddress.empty())
    {
      return false;
    }
  }
  if (!OpenConnection())
  {
    return false;
  }
  s.IsConnected = true;
  return true;
}

bool OpenConnection()
{
  SettingsRecord &s = Settings();
  std::string first;
  std::string second;
  int type = 0;
  if (s.ConnectionKind == 1)
  {
    type = 1;
    first = s.CurrentAddress;
    second = s.CurrentPort;
  }
  else if (s.ConnectionKind == 2)
  {
    type = 2;
    first = "USB" + std::to_string(s.UsbPortNumber + 1);
  }
  else
  {
    static char const *const speeds[] = {"4800", "9600", "19200"};
    first = "COM" + std::to_string(s.SerialPortNumber + 1);
    second = s.SerialSpeedChoice >= 0 && s.SerialSpeedChoice <= 2 ? speeds[s.SerialSpeedChoice]
                                                                  : "38400";
  }
  // Zero-terminated texts of at most 16 characters.
  std::vector<uint8_t> text1(17, 0);
  std::vector<uint8_t> text2(17, 0);
  TextToBytes(text1, first);
  TextToBytes(text2, second);
  int const result = Helmlink::CommDevOpen(type, reinterpret_cast<char const *>(text1.data()),
                                           reinterpret_cast<char const *>(text2.data()), 1);
  ProcessMessages();
  if (result < 0)
  {
    Report(ErrorKindOpen, result);
    return false;
  }
  s.Handle = result;
  return true;
}

void Disconnect()
{
  Helmlink::CommDevClose(Settings().Handle);
  Settings().IsConnected = false;
}

bool SetAckTimeout(int32_t timeOut)
{
  int32_t const result = Helmlink::CommDevSetAckTimeout(timeOut);
  if (result < 0)
  {
    Report(ErrorKindTimeOut, result);
    return false;
  }
  return true;
}

int32_t GetModelInformation(int32_t &a, int32_t &b, int32_t &c, int32_t &d)
{
  if (Query("00BF00000100cs") < 0)
  {
    return -1;
  }
  a = ReplyByte(7);
  b = ReplyByte(17);
  c = ReplyByte(18);
  d = ReplyByte(6);
  return 0;
}

int32_t GetPanelResolution(int32_t &width, int32_t &height)
{
  if (Query("01A1000000cs") < 0)
  {
    return -1;
  }
  width = ReplyByte(9) + 256 * ReplyByte(10);
  height = ReplyByte(11) + 256 * ReplyByte(12);
  return 0;
}

int32_t GetScreenType(int32_t &value)
{
  int32_t const result = Query("03B00000010Ccs");
  if (result < 0)
  {
    return result;
  }
  value = ReplyByte(6);
  return 0;
}

int32_t SetScreenType(int32_t value)
{
  int32_t const result = Query("03B10000020C" + TwoHex(value) + "cs");
  return result < 0 ? result : 0;
}

int32_t GetProjectorName(std::string &name)
{
  int32_t const result = Query("03B00000012Ccs");
  if (result < 0)
  {
    return result;
  }
  name = BytesToText(Reply(), 6);
  return 0;
}

int32_t GetInputTerminal(int32_t &terminal)
{
  int32_t const result = Query("00BF00000102cs");
  if (result < 0)
  {
    return result;
  }
  terminal = (int32_t(ReplyByte(9)) - 1) * 5 + ReplyByte(8);
  return 0;
}

int32_t SelectInputTerminal(int32_t terminal)
{
  int32_t const result = Query("020300000201" + TwoHex(terminal) + "cs");
  return result < 0 ? result : 0;
}

bool ReadCorrectionMode(bool checked)
{
  PutBytes({0x03, 0xB0, 0x00, 0x00, 0x01, 0xBE, 0x72});
  int32_t const result = checked ? SendChecked(Settings().AckTimeOut) : SendDirect();
  if (result == AlreadyReported || ReportFailure(result) < 0)
  {
    return false;
  }
  if (result == 0)
  {
    Settings().CorrectionModeValue = ReplyByte(6);
  }
  return true;
}

bool WriteCorrectionMode()
{
  SettingsRecord &s = Settings();
  s.ReinitRequested = false;
  uint8_t const value = uint8_t(s.CorrectionModeValue);
  PutBytes({0x03, 0xB1, 0x00, 0x00, 0x02, 0xBE, value, uint8_t((0x74 + value) % 256)});
  return CheckedOutcome(SendChecked(s.AckTimeOut), false);
}

bool SendCorrectionData(std::vector<uint8_t> const &block)
{
  SettingsRecord &s = Settings();
  s.ReinitRequested = false;
  size_t const m = block.size();
  if (m + 11 > size_t(MaximumFrameLength))
  {
    // The caller refuses such blocks before; never a frame the library
    // cannot take.
    return false;
  }
  std::vector<uint8_t> &frame = SendBuffer();
  std::fill(frame.begin(), frame.end(), uint8_t(0));
  frame[0] = 0x03;
  frame[1] = 0xC3;
  frame[2] = 0x00;
  PutInt16BigEndian(int16_t(m + 5), frame, 3);
  frame[5] = uint8_t(s.TransferMemory & 0xFF);
  frame[6] = 0x00;
  frame[7] = 0x00;
  PutInt16LittleEndian(int16_t(m), frame, 8);
  std::copy(block.begin(), block.end(), frame.begin() + 10);
  frame[10 + m] = SumBytes8(frame, 0, int16_t(m + 9));
  SendLength() = int16_t(m + 11);
  return CheckedOutcome(SendChecked(s.AckTimeOut), true);
}

bool ResetGeometricCorrection()
{
  PutBytes({0x03, 0x10, 0x00, 0x00, 0x05, 0x5A, 0x08, 0x00, 0x01, 0x00, 0x7B});
  return ReportFailure(SendChecked(Settings().AckTimeOut)) >= 0;
}

int32_t ReadSourceDisplay(bool &on)
{
  PutHex("03B000000105cs");
  int32_t const result = ReportFailure(SendDirect());
  if (result < 0)
  {
    return result;
  }
  uint8_t const byte = ReplyByte(6);
  if (byte == 0 || byte == 1)
  {
    on = byte == 1;
  }
  else
  {
    Report(ErrorKindCommand, result);
  }
  return result;
}

int32_t WriteSourceDisplay(bool on)
{
  PutHex(std::string("03B1000002050") + (on ? "1" : "0") + "cs");
  return ReportFailure(SendDirect());
}

int32_t SetPictureMute(bool on)
{
  if (on)
  {
    PutBytes({0x02, 0x10, 0x00, 0x00, 0x00, 0x12});
  }
  else
  {
    PutBytes({0x02, 0x11, 0x00, 0x00, 0x00, 0x13});
  }
  SendChecked(Settings().AckTimeOut);
  return 0;
}

int32_t SendChecked(int32_t timeOut)
{
  int state = 0;
  int32_t const result = RunningState(timeOut, state);
  if (result == -1)
  {
    return -1;
  }
  if (result != 0)
  {
    return AlreadyReported;
  }
  if (state == 4)
  {
    return SendDirect();
  }
  // The probe overwrites the send buffer; nothing of the frame is sent.
  ReportNotOn();
  return AlreadyReported;
}

bool IsPoweredOn(int32_t timeOut)
{
  int state = 0;
  if (RunningState(timeOut, state) != 0)
  {
    return false;
  }
  if (state == 4)
  {
    return true;
  }
  ReportNotOn();
  return false;
}

bool CheckPowerOn()
{
  return IsPoweredOn(Settings().AckTimeOut);
}

int32_t HasGeometricCorrection(int32_t timeOut, bool &found)
{
  return AnyGainSet(timeOut, 0x5A, 7, found);
}

int32_t HasKeystoneCorrection(int32_t timeOut, bool &found)
{
  return AnyGainSet(timeOut, 0x15, 1, found);
}

int32_t ScreenTypeDiffers(int32_t timeOut, bool &differs, int32_t expected)
{
  differs = false;
  if (!SetAckTimeout(timeOut))
  {
    return 0;
  }
  int32_t value = 0;
  int32_t const result = GetScreenType(value);
  if (result < 0)
  {
    return result;
  }
  differs = value != expected;
  return 0;
}

int32_t WriteScreenType(int32_t timeOut, int32_t value)
{
  if (!SetAckTimeout(timeOut))
  {
    return 0;
  }
  return SetScreenType(value);
}

bool ReadCorrectionModeIfConnected(bool checked)
{
  if (!Settings().IsConnected)
  {
    return false;
  }
  bool const read = ReadCorrectionMode(checked);
  if (!read)
  {
    Settings().CorrectionModeValue = 1;
  }
  return read;
}

bool WriteCorrectionModeIfConnected()
{
  return Settings().IsConnected && WriteCorrectionMode();
}

bool SendCorrectionDataIfConnected(std::vector<uint8_t> const &block)
{
  return Settings().IsConnected && SendCorrectionData(block);
}

bool ResetGeometricCorrectionIfConnected()
{
  return Settings().IsConnected && ResetGeometricCorrection();
}

bool SetPictureMuteIfConnected(bool on)
{
  return Settings().IsConnected && SetPictureMute(on) == 0;
}

int32_t SourceDisplayOn()
{
  return WriteSourceDisplay(true);
}

int32_t SourceDisplayOff()
{
  return WriteSourceDisplay(false);
}
} // namespace frontend
} // namespace kvx
