// The steps that the projector drivers share around their transports: give
// a transport or port back, take a new one from a factory, and switch the
// lamp on when it is off. Each driver keeps its own protocol; these only
// spare it the same bookkeeping.
//
//   kvx::drivers::ReleaseTransport(m_Communication);            // in a destructor
//   m_Communication = kvx::drivers::NewTCPTransport(m_Communication, factory, address,
//                                                   port, "Some Projector");
//   if (!err) err = kvx::drivers::SwitchLampOnWhenOff(*this);
#ifndef kvxDriverSteps_h
#define kvxDriverSteps_h

#include <string>

namespace kvx
{
class CommunicationBase;
class DeprecatedSerialPort;
class ProjectorConnection;

namespace drivers
{
// Closes and releases the transport or port, leaving the field null.
void ReleaseTransport(CommunicationBase *&transport);
void ReleaseTransport(DeprecatedSerialPort *&port);

// Releases `previous`, then the factory's transport for `type` with the port
// name and the device name of its error texts set, and the TCP port number
// when it is a TCP transport (port < 0: left as it is); null when the
// factory gives none.
CommunicationBase *NewTransport(CommunicationBase *&previous,
                                CommunicationBase *(*factory)(std::string), std::string const &type,
                                std::string const &portName, int port,
                                std::string const &deviceName);

// Releases `port`, takes the factory's port of `type` and opens it on
// `portName` with `baud` baud, 8 data bits, 1 stop bit, no parity; false
// (logged when there is no port) when it could not.
bool OpenSerialPort(DeprecatedSerialPort *&port, DeprecatedSerialPort *(*factory)(std::string),
                    std::string const &type, char *portName, int baud);

// Sends `length` bytes, then pauses `waitMs` (none at 0); the send's own
// result is not examined. False only without a port.
bool Send(DeprecatedSerialPort *port, char const *bytes, int length, unsigned long waitMs);

// Asks the lamp; when off, switches it on. The first failure is returned.
int SwitchLampOnWhenOff(ProjectorConnection &projector);
} // namespace drivers
} // namespace kvx

#endif
