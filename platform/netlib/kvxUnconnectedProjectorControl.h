// kvx::netlib::UnconnectedProjectorControl is a kvxNetLib control without a
// transport: no way to the projectors is specified for this system, so the
// model controls derive from it and never connect. Initialize answers false
// and a send answers -1.
//
//   class SomeModelControl : public kvx::netlib::UnconnectedProjectorControl {};
#ifndef kvxUnconnectedProjectorControl_h
#define kvxUnconnectedProjectorControl_h

#include "kvxProjectionDesignProjectorControlBase.h"

namespace kvx
{
namespace netlib
{
class UnconnectedProjectorControl : public ProjectionDesignProjectorControlBase
{
public:
  bool Initialize(std::string) override { return false; }
  int OperationSend() override { return -1; }
  void ShutterOpen() override {}
  void ShutterClose() override {}
};
} // namespace netlib
} // namespace kvx

#endif
