#include "kvxTCPCommunication.h"

#include "kvxErrorCode.h"

namespace kvx
{
int TCPCommunication::AreParametersSet()
{
  if (m_PortNumber < 0)
  {
    return GenerateErrorMessage(KVX_INVALID_PARAMETERS,
                                "Unkown Port Number: " + std::to_string(m_PortNumber));
  }
  return Superclass::AreParametersSet();
}

void TCPCommunication::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "PortNumber:" << m_PortNumber << "\n";
}
} // namespace kvx
