#include "kvxSimulatorServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace kvx
{
namespace projsim
{
TEST(SimulatorServer, ServesEachProjectorOnItsOwnAddressAndRecordsTheFrames)
{
  std::string record = "projsim-record-" + std::to_string(getpid()) + ".jsonl";
  SimulatorOptions options;
  options.Projectors = 2;
  options.FirstAddress = "127.0.41.2";
  options.Port = 0;
  options.RecordPath = record;
  SimulatorServer server(options);
  std::string error;
  ASSERT_TRUE(server.Start(&error)) << error;
  EXPECT_EQ(server.Address(1), "127.0.41.3");
  server.With(1, [](SimulatedProjector &p) { p.On = false; });
  Bytes reply;
  ASSERT_TRUE(SendOneFrame("127.0.41.3", server.Port(), {0x00, 0x81, 0x00, 0x00, 0x00, 0x81}, 1000,
                           reply, error))
      << error;
  EXPECT_EQ(ToHex(reply, " "), "20 81 00 00 01 10 B2");
  ASSERT_TRUE(SendOneFrame("127.0.41.2", server.Port(), {0x00, 0x81, 0x00, 0x00, 0x00, 0x81}, 1000,
                           reply, error));
  EXPECT_EQ(reply[5], 0x00);
  server.ResetNextFrames(0, 1);
  EXPECT_FALSE(SendOneFrame("127.0.41.2", server.Port(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, 1000,
                            reply, error));
  EXPECT_EQ(server.Count(0, "reset"), 1);
  server.SetRefusing(0, true);
  EXPECT_FALSE(SendOneFrame("127.0.41.2", server.Port(), {0x02, 0x00, 0x00, 0x00, 0x00, 0x02}, 1000,
                            reply, error));
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
  server.Stop();
  std::ifstream in(record);
  std::string first;
  std::getline(in, first);
  EXPECT_NE(first.find("\"event\":\"connect\""), std::string::npos) << first;
  int lines = 1;
  for (std::string line; std::getline(in, line);)
  {
    ++lines;
  }
  EXPECT_GE(lines, 7);
  std::remove(record.c_str());
}

TEST(SimulatorServer, HexTexts)
{
  Bytes bytes;
  EXPECT_TRUE(FromHex("02 00 00 00 00 02", bytes));
  EXPECT_EQ(ToHex(bytes), "020000000002");
  EXPECT_FALSE(FromHex("0G", bytes));
  EXPECT_FALSE(FromHex("020", bytes));
}
} // namespace projsim
} // namespace kvx
