// kvx::netlib::ProjectionDesignProjectorControlBase is the projector control
// of kvxNetLib, as far as the drivers use it: connect, send the prepared
// operation, and open or close the shutter. The model controls reach their
// projector over TCP (kvx::netlib::SocketProjectorControl);
// kvx::netlib::FakeProjectorControl plays a projector in-process for the tests.
//
//   std::unique_ptr<kvx::netlib::ProjectionDesignProjectorControlBase> control =
//       std::make_unique<kvx::netlib::ProjectionDesignF3ProjectorControl>();
//   if (control->Initialize("192.168.0.50")) { ... }
#ifndef kvxProjectionDesignProjectorControlBase_h
#define kvxProjectionDesignProjectorControlBase_h

#include "kvxNetLibOperation.h"

#include <string>

namespace kvx
{
namespace netlib
{
class ProjectionDesignProjectorControlBase
{
public:
  virtual ~ProjectionDesignProjectorControlBase() = default;

  // Connects to the projector at `address`; true on success.
  virtual bool Initialize(std::string address) = 0;
  // Sends m_Operation and fills m_Result; 0 when it went through.
  virtual int OperationSend() = 0;
  virtual void ShutterOpen() = 0;
  virtual void ShutterClose() = 0;

  OperationBase m_Operation;
  OperationBase m_Result;
};

} // namespace netlib
} // namespace kvx

#endif
