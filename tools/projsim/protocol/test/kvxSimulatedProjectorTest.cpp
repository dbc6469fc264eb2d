#include "kvxSimulatedProjector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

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
// A request frame of the viewer (01 A2 header, 01 A3 block) with its data.
Bytes Request(int id2, Bytes const &data)
{
  Bytes frame{0x01, static_cast<std::uint8_t>(id2), 0x00,
              static_cast<std::uint8_t>((data.size() >> 8) & 0x0F),
              static_cast<std::uint8_t>(data.size() & 0xFF)};
  frame.insert(frame.end(), data.begin(), data.end());
  return Frame(frame);
}

// The viewer's file header: 0 announces the picture, 1 asks to show it.
Bytes Header(int request, std::string const &name, std::uint32_t size, int width, int height,
             int block)
{
  Bytes data(34 + name.size(), 0);
  data[0] = static_cast<std::uint8_t>(request);
  for (int i = 0; i < 4; ++i)
  {
    data[1 + i] = static_cast<std::uint8_t>(size >> (8 * i));
  }
  data[13] = static_cast<std::uint8_t>(width);
  data[14] = static_cast<std::uint8_t>(width >> 8);
  data[15] = static_cast<std::uint8_t>(height);
  data[16] = static_cast<std::uint8_t>(height >> 8);
  data[17] = static_cast<std::uint8_t>(block);
  data[18] = static_cast<std::uint8_t>(block >> 8);
  data[32] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), data.begin() + 33);
  return data;
}

// Sends `picture` through the viewer in blocks of 4 bytes and asks to show it.
void ShowPicture(SimulatedProjector &projector, std::string const &picture)
{
  int const size = static_cast<int>(picture.size());
  projector.Handle(Request(0xA2, Header(0, "temp.bmp", size, 8, 6, 4)));
  for (int b = 0; b * 4 < size; ++b)
  {
    Bytes block{static_cast<std::uint8_t>(b), 0,
                static_cast<std::uint8_t>(std::min(4, size - b * 4)), 0};
    for (int i = 0; i < 4; ++i)
    {
      block.push_back(b * 4 + i < size ? static_cast<std::uint8_t>(picture[b * 4 + i]) : 0);
    }
    projector.Handle(Request(0xA3, block));
  }
  projector.Handle(Request(0xA2, Header(1, "temp.bmp", size, 8, 6, 4)));
}

std::string Contents(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(SimulatedProjector, KeepsEveryPictureItIsAskedToShowForTheCameras)
{
  std::string const path = ::testing::TempDir() + "kvx-projsim-shown.jpg";
  std::remove(path.c_str());
  SimulatedProjector projector;
  // Without a path nothing is kept.
  ShowPicture(projector, "first picture");
  EXPECT_TRUE(projector.Viewer.Shown);
  EXPECT_EQ(projector.ShownPictures, 0);

  projector.ShownPicturePath = path;
  ShowPicture(projector, "first picture");
  EXPECT_EQ(projector.ShownPictures, 1);
  EXPECT_EQ(Contents(path), "first picture");
  // The next picture replaces it whole; an announced picture that is not
  // complete yet is not shown.
  ShowPicture(projector, "the second, longer picture");
  EXPECT_EQ(projector.ShownPictures, 2);
  EXPECT_EQ(Contents(path), "the second, longer picture");
  projector.Handle(Request(0xA2, Header(0, "other.bmp", 8, 8, 6, 4)));
  projector.Handle(Request(0xA2, Header(1, "other.bmp", 8, 8, 6, 4)));
  EXPECT_EQ(projector.ShownPictures, 2);
  EXPECT_EQ(Contents(path), "the second, longer picture");
  EXPECT_EQ(Contents(path + ".part"), "");
  std::remove(path.c_str());
}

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
TEST(SimulatedProjector, SizesAreBoundedByTheProtocolAndThePanel)
{
  SimulatedProjector projector;
  // Viewer headers: the size announced against the panel (1920 x 1200) and
  // the 16-bit block count; refused ones allocate nothing.
  struct Case
  {
    std::uint32_t Size;
    int Block;
    bool Taken;
  } const cases[] = {
      {0x7FFFFFFFu, 4000, false},
      {0xFFFFFFFFu, 4000, false},
      {0x80000000u, 1, false},
      {70000, 1, false}, // 70,000 blocks
      {65534, 1, true},
      {static_cast<std::uint32_t>(projector.MaxViewerFile()), 4000, true},
      {static_cast<std::uint32_t>(projector.MaxViewerFile() + 1), 4000, false},
  };
  for (Case const &c : cases)
  {
    projector.Viewer = ViewerPicture();
    Bytes reply =
        projector.Handle(Request(0xA2, Header(0, "big.jpg", c.Size, 1920, 1200, c.Block)));
    ASSERT_GE(reply.size(), 7u);
    EXPECT_EQ(reply[0] == 0x21, c.Taken) << c.Size;
    EXPECT_EQ(projector.Viewer.Data.size(), c.Taken ? c.Size : 0u) << c.Size;
  }
  // A logo of 2^31 - 1 bytes: its block count is checked in 64 bits, and
  // nothing is kept before its blocks come.
  for (std::uint32_t size : {0x7FFFFFFFu, 0xFFFFFFFFu})
  {
    Bytes announce{static_cast<std::uint8_t>(size),
                   static_cast<std::uint8_t>(size >> 8),
                   static_cast<std::uint8_t>(size >> 16),
                   static_cast<std::uint8_t>(size >> 24),
                   0xFF,
                   0xFF};
    Bytes frame{0x01, 0x80, 0x00, 0x00, 0x06};
    frame.insert(frame.end(), announce.begin(), announce.end());
    Bytes reply = projector.Handle(Frame(frame));
    ASSERT_GE(reply.size(), 7u);
    EXPECT_EQ(projector.Logo.Problem, "block count") << size;
    EXPECT_TRUE(projector.Logo.Data.empty());
  }
}
} // namespace projsim
} // namespace kvx
