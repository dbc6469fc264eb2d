#include "kvxSerialPortCommunication.h"

#include "kvxErrorCode.h"

#include <cstdio>

namespace kvx
{
int SerialPortCommunication::AreParametersSet()
{
  char text[256];
  if (m_Parity != "Even" && m_Parity != "Odd" && m_Parity != "Space" && m_Parity != "None" &&
      m_Parity != "Mark")
  {
    std::snprintf(text, sizeof text, "Unkown Parity: %s", m_Parity.c_str());
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  if (m_StopBits != 1.0f && m_StopBits != 1.5f && m_StopBits != 2.0f)
  {
    std::snprintf(text, sizeof text, "Unknown Number of Stop bits. Should be 1.0,1.5,2.0, not: %f",
                  static_cast<double>(m_StopBits));
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  if (m_NumDataBits != 7 && m_NumDataBits != 8)
  {
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS,
                                "Unknown Number of Data Bits. Should be 7 or 8");
  }
  if (m_Baud <= 0)
  {
    std::snprintf(text, sizeof text, "Unknown Baud rate: %d", m_Baud);
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS, text);
  }
  return Superclass::AreParametersSet();
}

void SerialPortCommunication::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "Baud: " << m_Baud << "\n";
  os << indent << "NumStopBits: " << m_StopBits << "\n";
  os << indent << "NumDataBits: " << m_NumDataBits << "\n";
  os << indent << "Parity:" << m_Parity << "\n";
}
} // namespace kvx
