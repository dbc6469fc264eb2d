// kvx::netlib::ProjectionDesignF3ProjectorControl is kvxNetLib's control of the
// projectiondesign F3: the socket control, accepting a projector that
// answers the model "F3".
//
//   kvx::netlib::ProjectionDesignF3ProjectorControl control;
//   bool connected = control.Initialize("192.168.0.50");
#ifndef kvxProjectionDesignF3ProjectorControl_h
#define kvxProjectionDesignF3ProjectorControl_h

#include "kvxSocketProjectorControl.h"

namespace kvx
{
namespace netlib
{
class ProjectionDesignF3ProjectorControl : public SocketProjectorControl
{
public:
  ProjectionDesignF3ProjectorControl() : SocketProjectorControl("F3") {}
};
} // namespace netlib
} // namespace kvx

#endif
