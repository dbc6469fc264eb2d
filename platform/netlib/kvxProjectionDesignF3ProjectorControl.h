// kvx::netlib::ProjectionDesignF3ProjectorControl is kvxNetLib's control of the
// projectiondesign F3; without a transport it never connects.
//
//   kvx::netlib::ProjectionDesignF3ProjectorControl control;
//   bool connected = control.Initialize(address);   // false
#ifndef kvxProjectionDesignF3ProjectorControl_h
#define kvxProjectionDesignF3ProjectorControl_h

#include "kvxUnconnectedProjectorControl.h"

namespace kvx
{
namespace netlib
{
class ProjectionDesignF3ProjectorControl : public UnconnectedProjectorControl
{
};
} // namespace netlib
} // namespace kvx

#endif
