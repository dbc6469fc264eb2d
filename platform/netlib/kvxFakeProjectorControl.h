// kvx::netlib::FakeProjectorControl plays a projector behind a kvxNetLib
// control for the tests: it keeps a value per item ("RedColorTemp",
// "PowerOn"), takes sets into them, answers gets from them, records every
// operation sent, and can refuse the connection or fail the sends.
//
//   auto *fake = new kvx::netlib::FakeProjectorControl;
//   fake->Values["RedColorTemp"] = 250;
//   driver->SetControl(std::unique_ptr<...>(fake));
#ifndef kvxFakeProjectorControl_h
#define kvxFakeProjectorControl_h

#include "kvxProjectionDesignProjectorControlBase.h"

#include <map>
#include <vector>

namespace kvx
{
namespace netlib
{
class FakeProjectorControl : public ProjectionDesignProjectorControlBase
{
public:
  bool Initialize(std::string address) override
  {
    Address = address;
    return Connects;
  }
  int OperationSend() override
  {
    Sent.push_back(m_Operation.m_Name);
    if (SendResult)
    {
      return SendResult;
    }
    std::string const item = m_Operation.m_Name.substr(3);
    if (m_Operation.m_Name.compare(0, 3, "Set") == 0)
    {
      Values[item] = m_Operation.m_value;
      Texts[item] = m_Operation.m_Text;
    }
    else
    {
      m_Result.m_Name = m_Operation.m_Name;
      m_Result.m_value = Values[item];
    }
    return 0;
  }
  void ShutterOpen() override { Sent.push_back("ShutterOpen"); }
  void ShutterClose() override { Sent.push_back("ShutterClose"); }

  bool Connects = true;
  int SendResult = 0;
  std::string Address;
  std::map<std::string, int> Values;
  std::map<std::string, std::string> Texts;
  std::vector<std::string> Sent;
};
} // namespace netlib
} // namespace kvx

#endif
