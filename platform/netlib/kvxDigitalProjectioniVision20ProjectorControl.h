// kvx::netlib::DigitalProjectioniVision20ProjectorControl is kvxNetLib's control of the
// Digital Projection iVision 20; without a transport it never connects.
//
//   kvx::netlib::DigitalProjectioniVision20ProjectorControl control;
//   bool connected = control.Initialize(address);   // false
#ifndef kvxDigitalProjectioniVision20ProjectorControl_h
#define kvxDigitalProjectioniVision20ProjectorControl_h

#include "kvxUnconnectedProjectorControl.h"

namespace kvx
{
namespace netlib
{
class DigitalProjectioniVision20ProjectorControl : public UnconnectedProjectorControl
{
};
} // namespace netlib
} // namespace kvx

#endif
