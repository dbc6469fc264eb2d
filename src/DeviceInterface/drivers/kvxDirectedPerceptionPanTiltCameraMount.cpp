#include "kvxDirectedPerceptionPanTiltCameraMount.h"

#include "kvxClassInitializer.h"
#include "kvxInterfaceToCameraServer.h"
#include "kvxSerialPortCommunication.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kvx
{
DirectedPerceptionPanTiltCameraMount::DirectedPerceptionPanTiltCameraMount()
    : m_SendBuffer(new char[SendBufferSize]())
{
}

DirectedPerceptionPanTiltCameraMount::~DirectedPerceptionPanTiltCameraMount()
{
  delete[] m_SendBuffer;
}

int DirectedPerceptionPanTiltCameraMount::NotInitialized() const
{
  kvxErrorMacro(<< "The Directed Perception Pan-TiltCamera Mount is not initialized");
  return KVX_UNABLE_TO_INITIALIZE_PAN_TILT_UNIT;
}

int DirectedPerceptionPanTiltCameraMount::Send(char const *text, bool log)
{
  std::snprintf(m_SendBuffer, SendBufferSize, "%s", text);
  if (log)
  {
    kvxMessageMacro(<< "Sent to PT Unit:" << m_SendBuffer << "\r\n");
  }
  return m_SerialPort->SendData(reinterpret_cast<unsigned char const *>(m_SendBuffer),
                                int(std::strlen(m_SendBuffer)));
}

int DirectedPerceptionPanTiltCameraMount::Receive(std::string &reply)
{
  reply.clear();
  int const result = m_SerialPort->ReceiveData(ReplySize);
  if (result == KVX_SUCCESS)
  {
    reply.assign(reinterpret_cast<char const *>(m_SerialPort->GetReceivedBuffer()),
                 static_cast<size_t>(m_SerialPort->GetNumBytesReceived()));
  }
  return result;
}

int DirectedPerceptionPanTiltCameraMount::Initialize(SerialPortCommunication *port)
{
  m_SerialPort = port;
  if (m_Initialized)
  {
    return KVX_SUCCESS;
  }
  if (!m_SerialPort)
  {
    return NotInitialized();
  }
  Send("ED FT LD S V ", true);
  std::string reply;
  if (int const r = Receive(reply))
  {
    kvxErrorMacro(<< "Timeout intializing Directed Perception Pan-TiltCamera Mount, check serial "
                     "port connections and power");
    return r;
  }
  kvxMessageMacro(<< "Received from PT:" << reply << "\r\n");
  std::string::size_type const pan = reply.find("Pan");
  if (pan == std::string::npos)
  {
    kvxErrorMacro(<< "Unable to intialize Directed Perception Pan-TiltCamera Mount, invalid "
                     "response to initializion strings");
    return KVX_UNABLE_TO_INITIALIZE_PAN_TILT_UNIT;
  }
  kvxMessageMacro(<< "Pan Tilt Controller: " << reply.substr(pan) << "\r\n");

  Send("PR TR PN PX TN TX ", true);
  if (int const r = Receive(reply))
  {
    kvxErrorMacro(<< "Timed out obtaining parameters from Directed Perception Pan-TiltCamera "
                     "Mount, check serial port connections and power");
    return r;
  }
  kvxMessageMacro(<< "Received from PT:" << reply << "\r\n");

  // PR, TR, PN, PX, TN, TX from tokens 1, 3, 5, 6, 7 and 8.
  double values[6] = {0, 0, 0, 0, 0, 0};
  bool valid = false;
  InterfaceToCameraServer *parser = InterfaceToCameraServer::New();
  std::vector<char> text(reply.begin(), reply.end());
  text.push_back('\0');
  if (parser->ParseCmd(text.data()) == KVX_SUCCESS && parser->GetNumTokens() >= 9)
  {
    int const which[6] = {1, 3, 5, 6, 7, 8};
    valid = true;
    for (int i = 0; i < 6; ++i)
    {
      values[i] = std::atof(parser->GetToken(which[i]));
      valid = valid && values[i] != 0.0;
    }
  }
  parser->Release();

  m_PanResolution = float(values[0] / 36.0);
  m_TiltResolution = float(values[1] / 36.0);
  int const panMinimum = int(values[2] * m_PanResolution);
  int const panMaximum = int(values[3] * m_PanResolution);
  int const tiltMinimum = int(values[4] * m_TiltResolution);
  int const tiltMaximum = int(values[5] * m_TiltResolution);
  ClassInitializer::Get("PanMinimum", m_PanMinimum, panMinimum, -18000, 0);
  ClassInitializer::Get("PanMaximum", m_PanMaximum, panMaximum, 0, 18000);
  ClassInitializer::Get("TiltMinimum", m_TiltMinimum, tiltMinimum, -8000, 0);
  ClassInitializer::Get("TiltMaximum", m_TiltMaximum, tiltMaximum, 0, 3500);
  m_WaitsForCompletion = true;
  if (!valid)
  {
    kvxErrorMacro(<< "Invalid parameters received from Directed Perception Pan-TiltCamera Mount, "
                     "check serial port connections and power");
    return KVX_UNABLE_TO_INITIALIZE_PAN_TILT_UNIT;
  }
  m_Initialized = true;
  return KVX_SUCCESS;
}

int DirectedPerceptionPanTiltCameraMount::AwaitCompletion(int passes, char const *timeoutText,
                                                          char const *invalidText)
{
  std::string reply;
  for (int pass = 0; pass < passes; ++pass)
  {
    if (Receive(reply) != KVX_SUCCESS && Receive(reply) != KVX_SUCCESS)
    {
      kvxErrorMacro(<< timeoutText);
      return KVX_COMMAND_TIMEOUT;
    }
    kvxMessageMacro(<< "Received from PT:" << reply << "\r\n");
    if (reply.find('*') != std::string::npos)
    {
      return KVX_SUCCESS;
    }
  }
  kvxErrorMacro(<< invalidText);
  return KVX_INVALID_RESPONSE;
}

int DirectedPerceptionPanTiltCameraMount::PositionCamera(int pan, int tilt, int)
{
  if (!m_Initialized || !m_SerialPort)
  {
    return NotInitialized();
  }
  if (pan > GetPanMaximum() || pan < GetPanMinimum())
  {
    return KVX_PAN_VALUE_OUT_OF_RANGE;
  }
  if (tilt > GetTiltMaximum() || tilt < GetTiltMinimum())
  {
    return KVX_TILT_VALUE_OUT_OF_RANGE;
  }
  int const panSteps = int(pan / GetPanResolution());
  int const tiltSteps = int(tilt / GetTiltResolution());
  char command[SendBufferSize];
  std::snprintf(command, sizeof command, "S PP%i TP%i ", panSteps, tiltSteps);
  Send(command, true);
  std::string reply;
  if (Receive(reply))
  {
    kvxErrorMacro(<< "Timed out waiting for Pan/Tilt Command acknowledgement");
    return KVX_COMMAND_TIMEOUT;
  }
  kvxMessageMacro(<< "Received from PT:" << reply << "\r\n");
  if (reply.find('*') == std::string::npos)
  {
    kvxErrorMacro(<< "Invalid response received to Pan/Tilt movement command");
    return KVX_INVALID_RESPONSE;
  }
  Send("A ", false);
  return AwaitCompletion(3, "Timed out waiting for Pan/Tilt Command Execution",
                         "Invalid response received to Pan/Tilt movement command");
}

int DirectedPerceptionPanTiltCameraMount::ReadPosition(char const *command, char const *timeoutText,
                                                       float resolution, int &value)
{
  Send(command, false);
  std::string reply;
  if (Receive(reply))
  {
    kvxErrorMacro(<< timeoutText);
    return KVX_COMMAND_TIMEOUT;
  }
  std::string::size_type const start = reply.find_first_not_of(" *\n\r");
  bool readable = false;
  if (start != std::string::npos)
  {
    char const *begin = reply.c_str() + start;
    char *end = nullptr;
    // A C integer literal: decimal, 0x hexadecimal or 0 octal.
    long const steps = std::strtol(begin, &end, 0);
    if (end != begin)
    {
      // Truncated to whole hundredths first, then held to half a turn each way.
      double const angle = std::trunc(double(steps) * resolution);
      readable = angle >= -18000.0 && angle <= 18000.0;
      if (readable)
      {
        value = int(angle);
      }
    }
  }
  if (!readable)
  {
    kvxErrorMacro(<< "Invalid response received to Pan and Tilt Position request commands");
    return KVX_INVALID_RESPONSE;
  }
  return KVX_SUCCESS;
}

int DirectedPerceptionPanTiltCameraMount::GetPosition(PTZParms *parms)
{
  if (!m_Initialized || !m_SerialPort)
  {
    return NotInitialized();
  }
  if (!parms)
  {
    return KVX_INVALID_PARAMETERS;
  }
  parms->Values[2] = 0;
  if (int const r = ReadPosition("PP ", "Timed out waiting for Pan Position", GetPanResolution(),
                                 parms->Values[0]))
  {
    return r;
  }
  return ReadPosition("TP ", "Timed out waiting for Tilt Position", GetTiltResolution(),
                      parms->Values[1]);
}

int DirectedPerceptionPanTiltCameraMount::Calibrate()
{
  if (!m_Initialized || !m_SerialPort)
  {
    return NotInitialized();
  }
  Send("RE ", true);
  std::string reply;
  if (Receive(reply))
  {
    kvxErrorMacro(<< "Timed out waiting for acknowledgement to Calibrate command");
    return KVX_COMMAND_TIMEOUT;
  }
  kvxMessageMacro(<< "Received from PT:" << reply << "\r\n");
  Send("A ", true);
  return AwaitCompletion(5, "Timed out waiting for Calibration Command Execution",
                         "Invalid response received to Calibrate command");
}

int DirectedPerceptionPanTiltCameraMount::CheckAlive()
{
  if (!m_Initialized || !m_SerialPort)
  {
    return NotInitialized();
  }
  Send("A ", false);
  std::string reply;
  if (Receive(reply) != KVX_SUCCESS && Receive(reply) != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "Timed out waiting for PanTilt unit to respond");
    return KVX_COMMAND_TIMEOUT;
  }
  if (reply.find('*') == std::string::npos)
  {
    kvxErrorMacro(
        << "Invalid response received to AwaitPosition Command ( Used for CheckAlive() )");
    return KVX_INVALID_RESPONSE;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
