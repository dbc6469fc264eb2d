#include "kvxProjectorConnection.h"

#include "kvxFakeClock.h"
#include "kvxImageTestSupport.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <utility>

extern char **environ;

namespace
{
// A projector kept in memory: contrast 0..100 overall and per colour,
// brightness and colour temperature as plain values.
class FakeProjector : public kvx::ProjectorConnection
{
public:
  kvxTypeMacro(FakeProjector, kvx::ProjectorConnection);
  kvxNewMacro(FakeProjector);

  void SetAddress(std::string const &a) { m_Address = a; }

  std::vector<std::pair<int, int>> GainsSet; // (channel, value) in order
  int Contrast[4] = {50, 50, 50, 50};        // overall, red, green, blue
  int Brightness[4] = {0, 0, 0, 0};
  int Temperature[3] = {6500, 6500, 6500};
  int FailSetContrastAt = -2; // overall (-1) or channel that refuses

  void GetName(wchar_t *const name) override { name[0] = L'\0'; }
  int SetDefaults() override { return 0; }
  int ShutterProjector() override { return 0; }
  int UnShutterProjector() override { return 0; }
  int LightBulbOn() override { return 0; }
  int LightBulbOff() override { return 0; }
  int IsLightBulbOn(int &on) override
  {
    on = 1;
    return 0;
  }
  int SelectVideoInput(int) override { return 0; }
  int GetColorTemp(int const &c, int &v) override
  {
    v = Temperature[c];
    return 0;
  }
  int SetColorTemp(int const &c, int const &v) override
  {
    Temperature[c] = v;
    return 0;
  }
  int GetColorTempRange(int const &, int &a, int &b) override
  {
    a = 3200;
    b = 9300;
    return 0;
  }
  int GetOverallContrast(int &v) override
  {
    v = Contrast[0];
    return 0;
  }
  int SetOverallContrast(int const &v) override { return SetContrast(-1, v); }
  int GetOverallContrastRange(int &a, int &b) override
  {
    a = 0;
    b = 100;
    return 0;
  }
  int GetPerColorContrast(int const &c, int &v) override
  {
    v = Contrast[c + 1];
    return 0;
  }
  int SetPerColorContrast(int const &c, int const &v) override { return SetContrast(c, v); }
  int GetPerColorContrastRange(int const &c, int &a, int &b) override
  {
    a = 10 * (c + 1);
    b = 90;
    return 0;
  }
  int GetOverallBrightness(int &v) override
  {
    v = Brightness[0];
    return 0;
  }
  int SetOverallBrightness(int const &v) override
  {
    Brightness[0] = v;
    return 0;
  }
  int GetOverallBrightnessRange(int &a, int &b) override
  {
    a = -50;
    b = 50;
    return 0;
  }
  int GetPerColorBrightness(int const &c, int &v) override
  {
    v = Brightness[c + 1];
    return 0;
  }
  int SetPerColorBrightness(int const &c, int const &v) override
  {
    Brightness[c + 1] = v;
    return 0;
  }
  int GetPerColorBrightnessRange(int const &, int &a, int &b) override
  {
    a = -50;
    b = 50;
    return 0;
  }

protected:
  FakeProjector() = default;

private:
  int SetContrast(int channel, int v)
  {
    GainsSet.emplace_back(channel, v);
    if (channel == FailSetContrastAt)
    {
      return 7;
    }
    Contrast[channel + 1] = v;
    return 0;
  }
};

class NullProjectorConnection : public FakeProjector
{
public:
  kvxTypeMacro(NullProjectorConnection, FakeProjector);
  kvxNewMacro(NullProjectorConnection);
};
} // namespace

TEST(ProjectorConnection, IdentityAndDefaults)
{
  auto p = kvx::MakeNew<FakeProjector>();
  EXPECT_EQ(p->GetUniqueIDFromPort(), 0);
  p->SetAddress("COM1");
  EXPECT_EQ(p->GetUniqueIDFromPort(), 67 + 79 + 77 + 49);
  p->SetAddress("\xE9"); // characters count as signed bytes
  EXPECT_EQ(p->GetUniqueIDFromPort(), -23);
  EXPECT_EQ(p->GetSerialPortType(), "SerialPort");
  EXPECT_EQ(p->GetMaxGainStep(), -1);
  EXPECT_EQ(p->GetHardwareId(), -1);
  EXPECT_EQ(p->InitializeProjectorColors(), kvx::KVX_NOT_IMPLEMENTED);
  EXPECT_FALSE(p->IsNull());
  EXPECT_TRUE(kvx::MakeNew<NullProjectorConnection>()->IsNull());
}

TEST(ProjectorConnection, GainStepsStayInTheRange)
{
  kvx::testing::LogCapture log;
  auto p = kvx::MakeNew<FakeProjector>();
  p->Contrast[0] = 98;
  EXPECT_EQ(p->IncreaseGain(kvx::ProjectorConnection::AllChannels, 5), kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("Tried to increase overall projector contrast  to a value 103 greater "
                           "than the maximum, 100"));
  EXPECT_TRUE(p->GainsSet.empty());
  p->Contrast[0] = 95;
  EXPECT_EQ(p->IncreaseGain(kvx::ProjectorConnection::AllChannels, 5), 0);
  EXPECT_EQ(p->Contrast[0], 100);
  EXPECT_EQ(p->IncreaseGain(1, -1), kvx::KVX_FAILURE);
  EXPECT_EQ(p->DecreaseGain(1, -1), kvx::KVX_FAILURE);
  EXPECT_EQ(p->GainsSet.size(), 1u);
  p->Contrast[2] = 22; // green: minimum 20
  EXPECT_EQ(p->DecreaseGain(1, 3), kvx::KVX_FAILURE);
  EXPECT_TRUE(log.Contains("Tried to decrease projector contrast on channel 1 to a value 19 "
                           "smaller than the minimum, 20"));
  EXPECT_EQ(p->DecreaseGain(1, 2), 0);
  EXPECT_EQ(p->Contrast[2], 20);
  p->FailSetContrastAt = 2;
  EXPECT_EQ(p->IncreaseGain(2, 1), 7); // the driver's result
}

TEST(ProjectorConnection, VisualVerifyFlashesAndRestores)
{
  auto clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope scope(clock);
  auto p = kvx::MakeNew<FakeProjector>();
  int const saved[4] = {60, 55, 45, 35};
  std::copy(saved, saved + 4, p->Contrast);
  EXPECT_EQ(p->VisualVerify(), 0);
  std::vector<std::pair<int, int>> const expected = {
      {-1, 0},   {0, 10}, {1, 20}, {2, 30},  // minima
      {-1, 100}, {0, 90}, {1, 90}, {2, 90},  // maxima
      {-1, 60},  {0, 55}, {1, 45}, {2, 35}}; // restored
  EXPECT_EQ(p->GainsSet, expected);
  EXPECT_EQ(clock->GetSleepCount(), 2);

  auto q = kvx::MakeNew<FakeProjector>();
  q->FailSetContrastAt = 1;
  EXPECT_EQ(q->VisualVerify(), 7);
  EXPECT_EQ(q->GainsSet.size(), 3u); // stopped at the refusal
}

TEST(ProjectorConnection, StateFilesOfSimilarAddressesDoNotCollide)
{
  kvx::testing::ScratchInstallation install;
  auto a = kvx::MakeNew<FakeProjector>();
  auto b = kvx::MakeNew<FakeProjector>();
  a->SetAddress("192.168.0.12");
  b->SetAddress("192.168.0.21");
  ASSERT_EQ(a->GetUniqueIDFromPort(), b->GetUniqueIDFromPort());
  std::string const sum = std::to_string(a->GetUniqueIDFromPort());
  EXPECT_EQ(a->GetStateFileName(), "ProjectorStateProjector_" + sum + "_192.168.0.12");
  EXPECT_EQ(b->GetStateFileName(), "ProjectorStateProjector_" + sum + "_192.168.0.21");
  a->Contrast[0] = 11;
  b->Contrast[0] = 22;
  a->Temperature[2] = 5000;
  ASSERT_EQ(a->WriteState(), 0);
  ASSERT_EQ(b->WriteState(), 0);
  EXPECT_TRUE(std::filesystem::exists(install.Information() + a->GetStateFileName()));

  // Fresh drivers for the same addresses (as a later run makes them) find
  // their own states.
  auto a2 = kvx::MakeNew<FakeProjector>();
  auto b2 = kvx::MakeNew<FakeProjector>();
  a2->SetAddress("192.168.0.12");
  b2->SetAddress("192.168.0.21");
  ASSERT_EQ(a2->ReadState(), 0);
  ASSERT_EQ(b2->ReadState(), 0);
  EXPECT_EQ(a2->Contrast[0], 11);
  EXPECT_EQ(a2->Temperature[2], 5000);
  EXPECT_EQ(b2->Contrast[0], 22);
}

TEST(ProjectorConnection, AnotherProcessFindsTheStatesAgain)
{
  kvx::testing::ScratchInstallation install;
  auto a = kvx::MakeNew<FakeProjector>();
  auto b = kvx::MakeNew<FakeProjector>();
  a->SetAddress("10.0.0.12");
  b->SetAddress("10.0.0.21");
  a->Brightness[2] = 17;
  b->Brightness[2] = -9;
  ASSERT_EQ(a->WriteState(), 0);
  ASSERT_EQ(b->WriteState(), 0);

  // The test program itself, run for the child test below only.
  std::string const filter = "--gtest_filter=ProjectorConnectionChild.ReadsTheStates";
  std::string const setting = "KVX_PROJECTOR_STATE_BIN=" + install.Binary();
  std::vector<char *> env;
  for (char **e = environ; *e; ++e)
  {
    env.push_back(*e);
  }
  env.push_back(const_cast<char *>(setting.c_str()));
  env.push_back(nullptr);
  char self[] = "/proc/self/exe";
  char *argv[] = {self, const_cast<char *>(filter.c_str()), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, env.data()), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ProjectorConnectionChild, ReadsTheStates)
{
  char const *binary = std::getenv("KVX_PROJECTOR_STATE_BIN");
  if (!binary)
  {
    GTEST_SKIP() << "run by ProjectorConnection.AnotherProcessFindsTheStatesAgain";
  }
  kvx::ClassInitializer::InitializeFromDirectory(binary);
  auto a = kvx::MakeNew<FakeProjector>();
  auto b = kvx::MakeNew<FakeProjector>();
  a->SetAddress("10.0.0.12");
  b->SetAddress("10.0.0.21");
  ASSERT_EQ(a->ReadState(), 0);
  ASSERT_EQ(b->ReadState(), 0);
  EXPECT_EQ(a->Brightness[2], 17);
  EXPECT_EQ(b->Brightness[2], -9);
}

TEST(ProjectorConnection, AddressesNeverLeaveTheInformationDirectory)
{
  auto p = kvx::MakeNew<FakeProjector>();
  struct Case
  {
    char const *address;
    char const *suffix;
  } const cases[] = {{"../../etc/passwd", "_.._2F.._2Fetc_2Fpasswd"},
                     {"COM1", "_COM1"},
                     {"a_b", "_a_5Fb"},
                     {"a/b", "_a_2Fb"},
                     {"host:4352", "_host_3A4352"}};
  for (Case const &c : cases)
  {
    p->SetAddress(c.address);
    std::string const name = p->GetStateFileName();
    EXPECT_EQ(name,
              "ProjectorStateProjector_" + std::to_string(p->GetUniqueIDFromPort()) + c.suffix);
    EXPECT_EQ(name.find('/'), std::string::npos);
  }
}

TEST(ProjectorConnection, StateListsOfAnotherLengthAreRefused)
{
  kvx::testing::ScratchDir dir;
  auto p = kvx::MakeNew<FakeProjector>();
  std::string const file = dir.File("state");
  std::string ten = "10\n";
  for (int i = 0; i < 10; ++i)
  {
    ten += "7\n";
  }
  kvx::testing::WriteFile(file, ten);
  EXPECT_EQ(p->ReadState(file.c_str()), kvx::KVX_FAILURE);
  EXPECT_EQ(p->Contrast[0], 50);
  EXPECT_EQ(p->ReadState(dir.File("missing").c_str()), kvx::KVX_FILE_NOT_FOUND);
  ASSERT_EQ(p->WriteState(file.c_str()), 0);
  EXPECT_EQ(kvx::testing::ReadFile(file), "11\n50\n50\n50\n50\n0\n0\n0\n0\n6500\n6500\n6500\n");
}
