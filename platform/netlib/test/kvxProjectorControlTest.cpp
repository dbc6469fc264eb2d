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

TEST(NetLibOperation, ModelControlsHaveNoTransport)
{
  kvx::netlib::ProjectionDesignF3ProjectorControl f3;
  EXPECT_FALSE(f3.Initialize("127.0.0.1"));
  f3.m_Operation.SetGetPowerOn();
  EXPECT_NE(f3.OperationSend(), 0);

  kvx::netlib::FakeProjectorControl fake;
  fake.m_Operation.SetSetRedColorTemp(120);
  ASSERT_EQ(fake.OperationSend(), 0);
  fake.m_Operation.SetGetRedColorTemp();
  ASSERT_EQ(fake.OperationSend(), 0);
  EXPECT_EQ(fake.m_Result.m_value, 120);
}
