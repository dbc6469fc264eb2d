#include "kvxDigitalProjectioniVision20ProjectorControl.h"
#include "kvxFakeProjectorControl.h"
#include "kvxProjectionDesignF3ProjectorControl.h"

#include <gtest/gtest.h>

TEST(NetLibOperation, PreparingCallsNameTheOperation)
{
  kvx::netlib::OperationBase operation;
  operation.SetSetBlueContrast(70000 & 0xFFFF);
  EXPECT_EQ(operation.m_Name, "SetBlueContrast");
  EXPECT_EQ(operation.m_value, 70000 & 0xFFFF);
  operation.SetSetGamma("Film1");
  EXPECT_EQ(operation.m_Text, "Film1");
  operation.Reset();
  EXPECT_EQ(operation.m_Name, "");
  EXPECT_EQ(operation.m_value, 0);
}

TEST(NetLibOperation, ModelControlsRefuseWhatCannotBeSent)
{
  using kvx::netlib::SocketProjectorControl;
  kvx::netlib::ProjectionDesignF3ProjectorControl f3;
  kvx::netlib::DigitalProjectioniVision20ProjectorControl iVision;
  EXPECT_EQ(f3.GetModel(), "F3");
  EXPECT_EQ(iVision.GetModel(), "iVision20");
  // Never initialised: nothing to send to.
  f3.m_Operation.SetGetPowerOn();
  EXPECT_EQ(f3.OperationSend(), SocketProjectorControl::NotPrepared);
  f3.m_Operation.Reset();
  EXPECT_EQ(f3.OperationSend(), SocketProjectorControl::NotPrepared);
  for (char const *address : {"", ":7350", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:x"})
  {
    EXPECT_FALSE(f3.Initialize(address)) << address;
  }
  f3.ShutterOpen();
  EXPECT_EQ(f3.GetShutterResult(), SocketProjectorControl::NotPrepared);

  kvx::netlib::FakeProjectorControl fake;
  fake.m_Operation.SetSetRedColorTemp(120);
  ASSERT_EQ(fake.OperationSend(), 0);
  fake.m_Operation.SetGetRedColorTemp();
  ASSERT_EQ(fake.OperationSend(), 0);
  EXPECT_EQ(fake.m_Result.m_value, 120);
}
