#include "kvxNetDisplayService.h"

#include "kvxClassInitializer.h"

namespace kvx
{
namespace remoting
{
int NetDisplay::Port()
{
  int port = DefaultPort;
  ClassInitializer::Get("NetDisplayPort", port, DefaultPort, 1, 65535);
  return port;
}
} // namespace remoting
} // namespace kvx
