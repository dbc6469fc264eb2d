// What the connectors and the display program's stand-in share of the remote
// display object "NetDisplay": its port (the setting "NetDisplayPort",
// default 8765, on which both the remote object and the socket protocol are
// served) and the version text that both sides must agree on.
//
//   std::string const uri = "tcp://" + address + ":" +
//                           std::to_string(kvx::remoting::NetDisplay::Port()) + "/NetDisplay";
#ifndef kvxNetDisplayService_h
#define kvxNetDisplayService_h

namespace kvx
{
namespace remoting
{
struct NetDisplay
{
  static int Port();
  static constexpr char const *ObjectName = "NetDisplay";
  static constexpr int DefaultPort = 8765;
};

struct VersionInfo
{
  static char const *GetVersion() { return "kvxNetLib 1.0.0"; }
};
} // namespace remoting
} // namespace kvx

#endif
