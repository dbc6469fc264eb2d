#include "kvxSimulatedProjector.h"

#include <gtest/gtest.h>

namespace kvx
{
namespace projsim
{
namespace
{
Bytes Frame(Bytes bytes)
{
  bytes.push_back(SimulatedProjector::Checksum(bytes.data(), bytes.size()));
  return bytes;
}
} // namespace

TEST(SimulatedProjector, AnswersAndChecksTheCallersChecksum)
{
  SimulatedProjector projector;
  EXPECT_EQ(projector.Handle({0x02, 0x00, 0x00, 0x00, 0x00, 0x02}),
            (Bytes{0x22, 0x00, 0x00, 0x00, 0x01, 0x00, 0x23}));
  EXPECT_TRUE(projector.Handle({0x02, 0x00, 0x00, 0x00, 0x00, 0x03}).empty());
  EXPECT_EQ(projector.ChecksumErrors, 1);
  projector.Silent = true;
  EXPECT_TRUE(projector.Handle(Frame({0x02, 0x00, 0x00, 0x00, 0x00})).empty());
}

TEST(SimulatedProjector, AnswersTheFrontEndsFrames)
{
  SimulatedProjector projector;
  projector.PanelWidth = 1920;
  projector.PanelHeight = 1080;
  projector.InputTerminal = 12;
  Bytes panel = projector.Handle(Frame({0x01, 0xA1, 0x00, 0x00, 0x00}));
  ASSERT_GE(panel.size(), 13u);
  EXPECT_EQ(Bytes(panel.begin() + 9, panel.begin() + 13), (Bytes{0x80, 0x07, 0x38, 0x04}));
  Bytes input = projector.Handle(Frame({0x00, 0xBF, 0x00, 0x00, 0x01, 0x02}));
  EXPECT_EQ((input[9] - 1) * 5 + input[8], 12);
  Bytes model = projector.Handle(Frame({0x00, 0xBF, 0x00, 0x00, 0x01, 0x00}));
  EXPECT_EQ(model[7], projector.ModelA);
  EXPECT_EQ(model[17], projector.ModelB);
  EXPECT_EQ(model[18], projector.ModelC);
  EXPECT_EQ(model[6], projector.ModelD);
  EXPECT_EQ(projector.Handle({0x03, 0xB1, 0x00, 0x00, 0x02, 0xBE, 0x03, 0x77}).size(), 8u);
  EXPECT_EQ(projector.CorrectionMode, 3);
  Bytes mode = projector.Handle({0x03, 0xB0, 0x00, 0x00, 0x01, 0xBE, 0x72});
  EXPECT_EQ(mode[6], 3);
  projector.Name = "Left";
  Bytes name = projector.Handle(Frame({0x03, 0xB0, 0x00, 0x00, 0x01, 0x2C}));
  EXPECT_EQ(std::string(reinterpret_cast<char const *>(name.data()) + 6), "Left");
  Bytes reset =
      projector.Handle({0x03, 0x10, 0x00, 0x00, 0x05, 0x5A, 0x08, 0x00, 0x01, 0x00, 0x7B});
  EXPECT_EQ(reset[0], 0x23);
  EXPECT_EQ(projector.Handle(Frame({0x02, 0x03, 0x00, 0x00, 0x02, 0x01, 0x07}))[5], 0xFF);
}

TEST(SimulatedProjector, ScriptedErrorsPerCommandAndForTheNextFrames)
{
  SimulatedProjector projector;
  projector.ScriptError(0xA3 & 0x0F, 0xC3, 2, 3);
  Bytes block = Frame({0x03, 0xC3, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00, 0x00});
  EXPECT_EQ(projector.Handle(block), SimulatedProjector::ErrorReply(0x03, 0xC3, 2, 3));
  Bytes again = projector.Handle(block);
  EXPECT_EQ(again[0], 0xA3);
  EXPECT_EQ(again[5], 1); // an empty block is refused
  EXPECT_EQ(projector.LastBlock.Problem, "TGD0");
  projector.ScriptNextErrors(1, 2, 2);
  EXPECT_EQ(projector.Handle(Frame({0x00, 0xC0, 0x00, 0x00, 0x00}))[6], 2);
  EXPECT_EQ(projector.Handle(Frame({0x02, 0x00, 0x00, 0x00, 0x00}))[0], 0xA2);
  EXPECT_EQ(projector.Handle(Frame({0x02, 0x00, 0x00, 0x00, 0x00}))[0], 0x22);
}
} // namespace projsim
} // namespace kvx
