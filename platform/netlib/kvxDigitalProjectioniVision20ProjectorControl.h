// kvx::netlib::DigitalProjectioniVision20ProjectorControl is kvxNetLib's control
// of the Digital Projection iVision 20: the socket control, accepting a
// projector that answers the model "iVision20".
//
//   kvx::netlib::DigitalProjectioniVision20ProjectorControl control;
//   bool connected = control.Initialize("192.168.0.51");
#ifndef kvxDigitalProjectioniVision20ProjectorControl_h
#define kvxDigitalProjectioniVision20ProjectorControl_h

#include "kvxSocketProjectorControl.h"

namespace kvx
{
namespace netlib
{
class DigitalProjectioniVision20ProjectorControl : public SocketProjectorControl
{
public:
  DigitalProjectioniVision20ProjectorControl() : SocketProjectorControl("iVision20") {}
};
} // namespace netlib
} // namespace kvx

#endif
