#include "kvxWarpEngine.h"

#include "kvxMemoryDisplay.h"
#include "kvxSmartPointer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The smallest engine: every operation the base leaves open does nothing.
class PlainEngine : public kvx::WarpEngine
{
public:
  kvxTypeMacro(PlainEngine, kvx::WarpEngine);
  kvxNewMacro(PlainEngine);
  int Disconnect() override { return 0; }
  int SetEngineIndex(int index) override
  {
    m_HardwareId = index;
    return 0;
  }
  int GetWarpingEnabled(int &on) override { return on = 0; }
  int GetBlendingEnabled(int &on) override { return on = 0; }
  int WarpOn() override { return 0; }
  int WarpOff() override { return 0; }
  int BlendOn() override { return 0; }
  int BlendOff() override { return 0; }
  int BlankOutput() override { return 0; }
  int UnBlankOutput() override { return 0; }
  int GetCorners(kvx::Vector2[4]) override { return 0; }
  int SetOverlap(kvx::Vector2[4], int) override { return 0; }
};

struct Engine : ::testing::Test
{
  kvx::SmartPointer<PlainEngine> engine = kvx::MakeNew<PlainEngine>();
};

TEST_F(Engine, StartsEmptyWithoutDisplay)
{
  EXPECT_EQ(engine->GetWarpEngineID(), -1);
  EXPECT_FALSE(engine->GetIsInitialized());
  EXPECT_FALSE(engine->GetIsNullHardware());
  EXPECT_EQ(engine->GetPerColorGeometry(), -1);
  EXPECT_EQ(engine->GetDisplay(), nullptr);
  EXPECT_STREQ(engine->GetPortName(), "");
  EXPECT_STREQ(engine->GetFileName(), "");
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_STREQ(engine->GetFileName(i), "");
  }
}

TEST_F(Engine, ConnectionTextIsBoundedAt260Characters)
{
  std::string const longest(260, 'a');
  EXPECT_EQ(engine->Initialize(longest.c_str()), 0);
  EXPECT_TRUE(engine->GetIsInitialized());
  EXPECT_EQ(engine->GetPortName(), longest);

  std::string const tooLong(261, 'b');
  EXPECT_EQ(engine->Initialize(tooLong.c_str()), kvx::KVX_FAILURE);
  EXPECT_FALSE(engine->GetIsInitialized());
  EXPECT_EQ(engine->GetPortName(), longest) << "a refused text leaves the old one";

  EXPECT_EQ(engine->Initialize(nullptr), kvx::KVX_FAILURE);
  EXPECT_FALSE(engine->GetIsInitialized());
}

TEST_F(Engine, FileNamesAreRefusedNotTruncated)
{
  std::string const longest(260, 'f');
  std::string const tooLong(261, 'g');
  struct Case
  {
    char const *name;
    int index; // -1: the main file name
    int expected;
  } const cases[] = {
      {"warp.txt", -1, 0},
      {longest.c_str(), -1, 0},
      {tooLong.c_str(), -1, kvx::KVX_FILE_NOT_FOUND},
      {nullptr, -1, kvx::KVX_FILE_NOT_FOUND},
      {"red.txt", 0, 0},
      {"blue.txt", 2, 0},
      {"none.txt", 3, kvx::KVX_FILE_NOT_FOUND},
      {"none.txt", -2, kvx::KVX_FILE_NOT_FOUND},
      {nullptr, 1, kvx::KVX_FILE_NOT_FOUND},
      {tooLong.c_str(), 1, kvx::KVX_FILE_NOT_FOUND},
  };
  for (auto const &c : cases)
  {
    bool const main = c.index == -1;
    bool const listed = c.index >= 0 && c.index < 3;
    std::string const before = main     ? engine->GetFileName()
                               : listed ? engine->GetFileName(c.index)
                                        : "";
    int const result = main ? engine->SetFileName(c.name) : engine->SetFileName(c.name, c.index);
    EXPECT_EQ(result, c.expected) << c.index;
    if (main || listed)
    {
      std::string const now = main ? engine->GetFileName() : engine->GetFileName(c.index);
      EXPECT_EQ(now, c.expected == 0 ? std::string(c.name) : before) << c.index;
    }
  }
  EXPECT_STREQ(engine->GetFileName(1), "") << "no refused name reached entry 1";
}

TEST_F(Engine, OperationsLeftToDriversAreNotImplemented)
{
  EXPECT_EQ(engine->TuneMeshInTextureSpace("tuning.txt"), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_EQ(engine->Update(), kvx::KVX_NOT_IMPLEMENTED);
}

TEST_F(Engine, DisplayIsHeldWithOneReference)
{
  auto display = kvx::MakeNew<kvx::testing::MemoryDisplay>();
  int const base = display->GetReferenceCount();
  engine->SetDisplay(display);
  EXPECT_EQ(display->GetReferenceCount(), base + 1);
  engine->SetDisplay(display);
  EXPECT_EQ(display->GetReferenceCount(), base + 1) << "the same display is not registered twice";
  EXPECT_EQ(engine->GetDisplay(), display.Get());
  engine->SetDisplay(nullptr);
  EXPECT_EQ(display->GetReferenceCount(), base);

  engine->SetDisplay(display);
  engine = kvx::SmartPointer<PlainEngine>();
  EXPECT_EQ(display->GetReferenceCount(), base) << "the engine releases its display";
}

TEST_F(Engine, SettingsAreKept)
{
  engine->SetDisplaySignalResolution(1920, 1200);
  engine->SetEnableBlending(true);
  engine->SetXScale(1.75);
  engine->SetXShift(-768);
  engine->SetYScale(0.5);
  engine->SetYShift(12);
  engine->SetPerColorGeometry(2);
  engine->SetWarpNumber(4);
  EXPECT_EQ(engine->GetDisplaySignalResX(), 1920);
  EXPECT_EQ(engine->GetDisplaySignalResY(), 1200);
  EXPECT_TRUE(engine->GetEnableBlending());
  EXPECT_DOUBLE_EQ(engine->GetXScale(), 1.75);
  EXPECT_DOUBLE_EQ(engine->GetXShift(), -768);
  EXPECT_DOUBLE_EQ(engine->GetYScale(), 0.5);
  EXPECT_DOUBLE_EQ(engine->GetYShift(), 12);
  EXPECT_EQ(engine->GetPerColorGeometry(), 2);
  EXPECT_EQ(engine->GetWarpNumber(), 4);
  EXPECT_EQ(engine->SetEngineIndex(3), 0);
  EXPECT_EQ(engine->GetWarpEngineID(), 3);
}
} // namespace
