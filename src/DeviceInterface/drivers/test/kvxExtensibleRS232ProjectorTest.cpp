#include "kvxExtensibleRS232Projector.h"
#include "kvxClassInitializer.h"
#include "kvxDriverTestSupport.h"
#include "kvxFakeClock.h"
#include "kvxSimulatedSerialDevice.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

using Projector = kvx::ExtensibleRS232Projector;
using kvx::testing::SimulatedSerialDevice;
using kvx::testing::TakeLine;

namespace
{
// An installation whose information directory holds Projectors/.
class Installation
{
public:
  Installation()
  {
    std::filesystem::create_directories(m_Dir.File("bin"));
    std::filesystem::create_directories(m_Dir.File("HKT/Projectors"));
    kvx::testing::LogCapture quiet;
    kvx::ClassInitializer::InitializeFromDirectory(m_Dir.File("bin/").c_str());
  }
  ~Installation()
  {
    kvx::testing::LogCapture quiet;
    kvx::ClassInitializer::ReInitialize("");
    kvx::ClassInitializer::Initialize(nullptr);
  }
  void CommandFile(std::string const &name, std::string const &text)
  {
    kvx::testing::WriteFile(m_Dir.File("HKT/Projectors/" + name), text);
  }
  std::string File(std::string const &name) const { return m_Dir.File(name); }

private:
  kvx::testing::ScratchDir m_Dir;
};

// The pieces of a text-framed command file, each replaceable by a test.
struct FileText
{
  std::string Name = "TestModel";
  std::string Serial = "9600 None 8 1.0 None";
  std::string Framing = "NoCommandConfig";
  std::string Lamp = "LampOn Ascii on 1 ~PON 10 0 OK 0 0\n"
                     "LampOff Ascii off 1 ~POF 10 0 OK 0 0\n"
                     "LampState Ascii state 1 ~QP 10 0 OK 0 1 %d 2 0 1";
  std::string Defaults = "DefaultCommands 2\n"
                         "Reset Ascii r 1 ~RST 10 0 OK 0 0\n"
                         "Gamma Ascii g 1 ~GAM 10 0 OK 0 0";
  std::string Colors = "InitialColors 0";
  std::string Step = "MaxGainStep 5";
  std::string OverallContrast = "OverallContrast -50 50\n"
                                "SetC Ascii s 1 ~SC 10 1 %d -1 0 1 OK 0 0\n"
                                "GetC Ascii g 1 ~QC 10 0 OK 0 1 %d 2 0 1";
  std::string ColorContrast = "Red 0 100 SetR Ascii s 1 ~SR 10 1 %d -1 0 1 OK 0 0\n"
                              " GetR Ascii g 1 ~QR 10 0 OK 0 1 %d 2 0 1\n"
                              "Green 0 100 SetG Ascii s 1 ~SG 10 1 %d -1 0 1 OK 0 0\n"
                              " GetG Ascii g 1 ~QG 10 0 OK 0 1 %d 2 0 1\n"
                              "Blue 0 100 SetB Ascii s 1 ~SB 10 1 %d -1 0 1 OK 0 0\n"
                              " GetB Ascii g 1 ~QB 10 0 OK 0 1 %d 2 0 1";
  std::string Brightness = "OverallBrightness 0 63 SetBr Ascii s 1 ~SBR 10 1 %d -1 0 1 OK 0 0\n"
                           " GetBr NotAvailable";
  std::string ColorBrightness = "RB 0 10 A NotAvailable B NotAvailable\n"
                                "GB 0 10 C NotAvailable D NotAvailable\n"
                                "BB 0 10 E NotAvailable F NotAvailable";
  std::string Shutter = "ShutterClose Ascii c 1 ~SH1 10 0 OK 0 0\nShutterOpen NotAvailable";
  std::string End = "\n";

  std::string Text() const
  {
    return Name + "\n" + Serial + "\n" + Framing + "\n" + Lamp + "\n" + Defaults + "\n" + Colors +
           "\n" + Step + "\n" + OverallContrast + "\n" + ColorContrast + "\n" + Brightness + "\n" +
           ColorBrightness + "\n" + Shutter + End;
  }
};

// Gives the tests the port and the framing without a file.
class Probe : public Projector
{
public:
  kvxTypeMacro(Probe, Projector);
  kvxNewMacro(Probe);
  void UsePort(kvx::DeprecatedSerialPort *port) { kvx::SetCountedObject(m_SerialPort, port); }
  void SetFraming(std::string const &words)
  {
    std::istringstream in(words + " ");
    EXPECT_EQ(ReadCommandConfig(in, m_CommandConfig), 0);
  }
  ProjectorCommand Command(std::string const &words)
  {
    ProjectorCommand command;
    std::istringstream in(words + " ");
    EXPECT_EQ(ReadCommand(in, command), 0) << words;
    return command;
  }
};

class ExtensibleTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(m_Device.IsValid());
    m_Device.SetHandler([this](std::string &pending) { return Answer(pending); });
    m_Device.Attach(*m_Clock);
  }
  // Text commands end in CR; byte commands are answered as a whole.
  std::string Answer(std::string &pending)
  {
    if (m_ByteReply)
    {
      pending.clear();
      return *m_ByteReply;
    }
    std::string answer;
    for (std::string line = TakeLine(pending); !line.empty(); line = TakeLine(pending))
    {
      auto const found = m_Replies.find(line);
      answer += found != m_Replies.end() ? found->second : "OK\r";
    }
    return answer;
  }
  kvx::SmartPointer<Probe> MakeProbe(std::string const &framing = "NoCommandConfig")
  {
    auto probe = kvx::MakeNew<Probe>();
    auto port = kvx::MakeNew<kvx::DeprecatedSerialPort>();
    EXPECT_EQ(port->Open(m_Device.PortName(), 9600, 1.0f, 8, "None", "None"), 1);
    probe->UsePort(port);
    probe->SetFraming(framing);
    return probe;
  }
  kvx::SmartPointer<Projector> Initialized(FileText const &file)
  {
    m_Install.CommandFile("Model.txt", file.Text());
    auto p = kvx::MakeNew<Projector>();
    p->SetProjectorConfigFile("Model.txt");
    EXPECT_EQ(p->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
    m_Device.ClearReceived();
    return p;
  }

  Installation m_Install;
  std::shared_ptr<kvx::FakeClock> m_Clock = std::make_shared<kvx::FakeClock>();
  kvx::Clock::Scope m_Scope{m_Clock};
  kvx::testing::LogCapture m_Log;
  SimulatedSerialDevice m_Device;
  std::map<std::string, std::string> m_Replies{{"~QP\r", "OK1\r"}};
  std::optional<std::string> m_ByteReply;
};
} // namespace

// ---------------------------------------------------------------------------
// The command file

TEST(ProjectorCommandFile, PatternsDecodeInPlace)
{
  auto p = kvx::MakeNew<Projector>();
  Projector::ProjectorCode code;
  std::istringstream in("AB_C\\x0D 200 0 AB\\x4 100 1 %03d 1 , 2 \\x00 0 0 ");
  p->ReadCode(in, code);
  ASSERT_TRUE(in);
  EXPECT_EQ(code.Length, 5);
  EXPECT_EQ(std::string(code.Text, 5), "AB C\r");
  EXPECT_EQ(code.Wait, 200);
  EXPECT_EQ(code.Position, -1);
  EXPECT_EQ(code.Width, -1);
  EXPECT_EQ(code.Separator, '0');
  p->ReadCode(in, code);
  ASSERT_TRUE(in);
  EXPECT_EQ(code.Length, 5);
  EXPECT_STREQ(code.Text, "AB\\x4");
  EXPECT_EQ(code.Format, "%03d");
  EXPECT_EQ(code.Separator, ',');
  EXPECT_EQ(code.Width, 2);
  p->ReadCode(in, code);
  EXPECT_EQ(code.Length, 1);
  EXPECT_EQ(code.Text[0], '\0');
}

TEST(ProjectorCommandFile, FramingRecords)
{
  auto p = kvx::MakeNew<Projector>();
  kvx::testing::LogCapture log;
  Projector::ProjectorCommandConfig config;
  std::istringstream a("CommandConfig OR 1 5 6 ");
  ASSERT_EQ(p->ReadCommandConfig(a, config), 0);
  EXPECT_EQ(config.Present, 1);
  EXPECT_EQ(config.ChecksumType, 1);
  EXPECT_EQ(config.FirstByte, 1);
  EXPECT_EQ(config.LastByte, 5);
  EXPECT_EQ(config.ChecksumPosition, 6);

  std::istringstream b("CommandConfig NONE 17 ");
  ASSERT_EQ(p->ReadCommandConfig(b, config), 0);
  EXPECT_EQ(config.ChecksumType, 0);
  int next = 0;
  b >> next;
  EXPECT_EQ(next, 17);

  std::istringstream c("CommandConfig XOR 1 2 3 ");
  EXPECT_EQ(p->ReadCommandConfig(c, config), 24);
  EXPECT_TRUE(log.Contains("Unknown Checksum type : XOR"));
  std::istringstream d("Config ");
  EXPECT_EQ(p->ReadCommandConfig(d, config), 161);
  EXPECT_TRUE(
      log.Contains("File format incorrect: Projector Command Config Parameter Invalid:Config"));
}

TEST(ProjectorCommandFile, CommandRecords)
{
  auto p = kvx::MakeNew<Projector>();
  kvx::testing::LogCapture log;
  Projector::ProjectorCommand command;
  std::istringstream a("LampOn NotAvailable LampOff ");
  ASSERT_EQ(p->ReadCommand(a, command), 0);
  EXPECT_EQ(command.Available, 0);
  EXPECT_EQ(command.Name, "LampOn");
  std::string next;
  a >> next;
  EXPECT_EQ(next, "LampOff");

  std::istringstream b("Get Binary n 1 \\x0D \\x02 10 0 \\x06 20 2 %d 1 0 1 ");
  ASSERT_EQ(p->ReadCommand(b, command), 0);
  EXPECT_EQ(command.ByteCommand, 1);
  EXPECT_EQ(command.AddByte, 1);
  EXPECT_EQ(command.TrailingByte, 0x0D);
  EXPECT_EQ(command.Reply.ValueCount, 2);

  struct Case
  {
    char const *Words;
    char const *Line;
  } const bad[] = {
      {"X Text n 1 A 0 0 B 0 0 ", "File format incorrect: X BinaryorAscii: Text"},
      {"X Binary n 0 x0D A 0 0 B 0 0 ", "appendbyte not 4 character hex value"},
      {"X Binary n 0 0x0D A 0 0 B 0 0 ", "is not specified as a  hex value"},
      {"X Ascii n 1 A 0 1 %s 0 0 1 B 0 0 ", "File format incorrect: X"},
      {"X Ascii n 1 A 0 1 %d%d 0 0 1 B 0 0 ", "File format incorrect: X"},
      {"X Ascii n 1 A 0 1 %n 0 0 1 B 0 0 ", "File format incorrect: X"},
      {"X Ascii n 1 A 0 11 %d 0 0 1 B 0 0 ", "File format incorrect: X"},
      {"X Ascii n 1 A 0 1 %d 0 0 3 B 0 0 ", "File format incorrect: X"},
      {"X Ascii n 1 A 0 0 B 0 0", "File format incorrect: X"}, // ends at the last word
  };
  for (Case const &c : bad)
  {
    SCOPED_TRACE(c.Words);
    log.Clear();
    std::istringstream in(c.Words);
    EXPECT_EQ(p->ReadCommand(in, command), 24);
    EXPECT_TRUE(log.Contains(c.Line));
  }
  std::istringstream longText("X Ascii n 1 " + std::string(80, 'A') + " 0 0 B 0 0 ");
  EXPECT_EQ(p->ReadCommand(longText, command), 24);
  std::istringstream longest("X Ascii n 1 " + std::string(79, 'A') + " 0 0 B 0 0 ");
  EXPECT_EQ(p->ReadCommand(longest, command), 0);
}

TEST_F(ExtensibleTest, WholeFileIsRead)
{
  FileText file;
  file.OverallContrast = "OverallContrast -10 10\n"
                         "SetC Ascii s 1 ~SC 10 1 %d -1 0 1 OK 0 0\n"
                         "GetC Ascii g 1 ~QC 10 0 OK 0 1 %d 2 0 1";
  m_Install.CommandFile("Model.txt", file.Text());
  auto p = kvx::MakeNew<Probe>();
  wchar_t name[Projector::NameSize];
  p->GetName(name);
  EXPECT_STREQ(name, L"");
  p->SetProjectorConfigFile("Model.txt");
  ASSERT_EQ(p->ReadCommandSet(), 0);
  p->GetName(name);
  EXPECT_STREQ(name, L"TestModel");
  EXPECT_EQ(p->GetSerialParams().BaudRate, 9600);
  EXPECT_EQ(p->GetSerialParams().StopBits, 1.0f);
  EXPECT_EQ(p->GetDefaultCommands().size(), 2u);
  EXPECT_EQ(p->GetMaxGainStep(), 5);
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(p->GetOverallContrastRange(minimum, maximum), 0);
  EXPECT_EQ(maximum, 20);
  ASSERT_EQ(p->GetPerColorContrastRange(1, minimum, maximum), 0);
  EXPECT_EQ(maximum, 100);
}

TEST_F(ExtensibleTest, BadFilesAreRefused)
{
  struct Case
  {
    char const *What;
    std::function<void(FileText &)> Change;
    int Code;
  } const cases[] = {
      {"end without white space", [](FileText &f) { f.End = ""; }, 24},
      {"truncated", [](FileText &f) { f.Shutter = "ShutterClose"; }, 24},
      {"framing", [](FileText &f) { f.Framing = "SomeConfig"; }, 161},
      {"default label", [](FileText &f) { f.Defaults = "Defaults 0"; }, 1},
      {"string format",
       [](FileText &f)
       {
         f.Brightness = "OverallBrightness 0 63 SetBr Ascii s 1 ~SBR 10 1 %s -1 0 1 OK 0 0\n"
                        " GetBr NotAvailable";
       },
       24},
      {"serial", [](FileText &f) { f.Serial = "fast None 8 1.0 None"; }, 24},
      {"huge default count", [](FileText &f) { f.Defaults = "DefaultCommands 2000000000"; }, 24},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.What);
    FileText file;
    c.Change(file);
    m_Install.CommandFile("Bad.txt", file.Text());
    auto p = kvx::MakeNew<Projector>();
    p->SetProjectorConfigFile("Bad.txt");
    EXPECT_EQ(p->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), c.Code);
    EXPECT_EQ(p->GetSerialPort(), nullptr);
  }
  EXPECT_EQ(m_Device.Received(), "");
}

TEST_F(ExtensibleTest, OnlyPlainFileNamesInsideProjectorsAreRead)
{
  kvx::testing::WriteFile(m_Install.File("HKT/x"), FileText().Text());
  m_Install.CommandFile("Fine.txt", FileText().Text());
  for (char const *name : {"../x", "sub/Fine.txt", "..", "Missing.txt"})
  {
    SCOPED_TRACE(name);
    m_Log.Clear();
    auto p = kvx::MakeNew<Projector>();
    p->SetProjectorConfigFile(name);
    EXPECT_EQ(p->ReadCommandSet(), 24);
    EXPECT_EQ(m_Log.Contains("only a plain file name"), std::string(name) != "Missing.txt");
  }
  auto p = kvx::MakeNew<Projector>();
  p->SetProjectorConfigFile("Fine.txt");
  EXPECT_EQ(p->ReadCommandSet(), 0);
}

// ---------------------------------------------------------------------------
// Command execution

TEST_F(ExtensibleTest, TextCommandsAreComposedAndRepliesMatchedAnywhere)
{
  auto p = MakeProbe();
  auto command = p->Command("X Ascii n 1 ~0012_ 50 1 %d -1 0 1 P 20 0");
  command.Code.Values[0] = 3;
  m_Replies["~0012 3\r"] = "xxPxx\r";
  ASSERT_EQ(p->ExecuteCommand(command), 0);
  EXPECT_EQ(m_Device.Received(), "~0012 3\r");
  // The code's wait, one poll, the reply's wait.
  EXPECT_EQ(m_Clock->GetSleeps(), (std::vector<int64_t>{50, 100, 20}));

  // Width 1 keeps the low 8 bits.
  m_Device.ClearReceived();
  command.Code.Values[0] = 300;
  m_Replies["~0012 44\r"] = "P\r";
  ASSERT_EQ(p->ExecuteCommand(command), 0);
  EXPECT_EQ(m_Device.Received(), "~0012 44\r");

  // An empty pattern takes any reply, or none.
  auto any = p->Command("Y Ascii n 0 ~Y 5 0 \\x00 0 0");
  m_Replies["~Y"] = "";
  m_Device.ClearReceived();
  m_Clock->SetSleepHook({});
  ASSERT_EQ(p->ExecuteCommand(any), 0);
  m_Device.Attach(*m_Clock);
  EXPECT_EQ(m_Device.Received(), "~Y");
}

TEST_F(ExtensibleTest, ThreeMissesFailTheCommand)
{
  auto p = MakeProbe();
  auto command = p->Command("X Ascii n 1 ~A 7 0 P 13 0");
  m_Replies["~A\r"] = "Q\r";
  EXPECT_EQ(p->ExecuteCommand(command), 1);
  EXPECT_EQ(m_Device.Received(), "~A\r~A\r~A\r");
  EXPECT_EQ(m_Clock->GetSleeps(),
            (std::vector<int64_t>{7, 100, 13, 100, 7, 100, 13, 100, 7, 100, 13}));
  EXPECT_EQ(m_Log.CountContaining("Did not get expected response from projector."), 1);
}

TEST_F(ExtensibleTest, TextReplyNumbers)
{
  auto p = MakeProbe();
  auto command = p->Command("X Ascii n 1 ~Q 0 0 \\x00 0 2 %d 0 , 1");
  m_Replies["~Q\r"] = "12,34\r";
  ASSERT_EQ(p->ExecuteCommand(command), 0);
  EXPECT_EQ(command.Reply.Values[0], 12);
  EXPECT_EQ(command.Reply.Values[1], 34);

  command.Reply.Values[1] = -7;
  m_Replies["~Q\r"] = "12;34\r";
  EXPECT_EQ(p->ExecuteCommand(command), 1);
  EXPECT_EQ(command.Reply.Values[0], 12);
  EXPECT_EQ(command.Reply.Values[1], -7);

  // A number the format cannot read.
  m_Replies["~Q\r"] = "ab,34\r";
  EXPECT_EQ(p->ExecuteCommand(command), 1);

  // The low byte 0xFE is -2 when signed, 254 when not.
  auto hex = p->Command("H Ascii n 1 ~H 0 0 \\x00 0 1 %X 0 0 1");
  m_Replies["~H\r"] = "1FE\r";
  ASSERT_EQ(p->ExecuteCommand(hex), 0);
  EXPECT_EQ(hex.Reply.Values[0], 254);
  hex.Reply.Signed = 1;
  ASSERT_EQ(p->ExecuteCommand(hex), 0);
  EXPECT_EQ(hex.Reply.Values[0], -2);
}

TEST_F(ExtensibleTest, ByteCommandsCarryTheirChecksum)
{
  auto p = MakeProbe("CommandConfig OR 0 3 4");
  auto command = p->Command("B Binary n 0 \\x00 \\x02\\x10 30 1 %d -1 2 2 \\x06 20 0");
  command.Code.Values[0] = 0x0123;
  m_ByteReply = std::string("\x06", 1);
  ASSERT_EQ(p->ExecuteCommand(command), 0);
  EXPECT_EQ(m_Device.Received(), std::string("\x02\x10\x01\x23\x33", 5));

  // A text command has no place in byte framing.
  auto text = p->Command("T Ascii n 1 ~T 0 0 \\x00 0 0");
  m_Device.ClearReceived();
  EXPECT_EQ(p->ExecuteCommand(text), 24);
  EXPECT_EQ(m_Device.Received(), "");
}

TEST_F(ExtensibleTest, ByteReplies)
{
  auto p = MakeProbe("CommandConfig NONE");
  // No reply read: three sends.
  auto blind = p->Command("B Binary n 0 \\x00 \\x05 30 0 \\x00 20 -1");
  ASSERT_EQ(p->ExecuteCommand(blind), 0);
  EXPECT_EQ(m_Device.Received(), "\x05\x05\x05");
  EXPECT_EQ(m_Clock->GetSleeps(), (std::vector<int64_t>{30, 30, 30}));

  // One byte short of the pattern fails each attempt.
  auto acked = p->Command("A Binary n 1 \\x0D \\x05 0 0 \\x06\\x07 0 0");
  m_ByteReply = std::string("\x06", 1);
  m_Device.ClearReceived();
  EXPECT_EQ(p->ExecuteCommand(acked), 1);
  EXPECT_EQ(m_Device.Received(), "\x05\x0D\x05\x0D\x05\x0D");

  // Numbers follow the pattern; 0xFE of width 1.
  auto get = p->Command("G Binary n 0 \\x00 \\x09 0 0 \\x06 0 2 %d -1 0 1");
  m_ByteReply = std::string("\x06\xFE\x10", 3);
  ASSERT_EQ(p->ExecuteCommand(get), 0);
  EXPECT_EQ(get.Reply.Values[0], 254);
  EXPECT_EQ(get.Reply.Values[1], 0x10);
  get.Reply.Signed = 1;
  ASSERT_EQ(p->ExecuteCommand(get), 0);
  EXPECT_EQ(get.Reply.Values[0], -2);

  // 300 of width 1 goes out as its low byte.
  auto set = p->Command("S Binary n 0 \\x00 \\x07 0 1 %d -1 1 1 \\x06 0 0");
  set.Code.Values[0] = 300;
  m_Device.ClearReceived();
  ASSERT_EQ(p->ExecuteCommand(set), 0);
  EXPECT_EQ(m_Device.Received(), "\x07\x2C");
}

TEST_F(ExtensibleTest, PositionsOutsideTheBuffersAreRefusedBeforeSending)
{
  auto p = MakeProbe();
  auto command = p->Command("X Ascii n 1 ~A 0 1 %d 150 0 1 OK 0 0");
  EXPECT_EQ(p->ExecuteCommand(command), 24);
  auto bytes = MakeProbe("CommandConfig OR 0 3 120");
  auto b = bytes->Command("B Binary n 0 \\x00 \\x02 0 0 \\x06 0 0");
  EXPECT_EQ(bytes->ExecuteCommand(b), 24);
  EXPECT_EQ(m_Device.Received(), "");
}

// ---------------------------------------------------------------------------
// The driver

TEST_F(ExtensibleTest, LevelsAreOnTheCallersScale)
{
  auto p = Initialized(FileText());
  int minimum = -1;
  int maximum = -1;
  ASSERT_EQ(p->GetOverallContrastRange(minimum, maximum), 0);
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 100);
  ASSERT_EQ(p->SetOverallContrast(60), 0);
  EXPECT_EQ(m_Device.Received(), "~SC10\r");
  m_Replies["~QC\r"] = "OK-20\r";
  int level = 0;
  ASSERT_EQ(p->GetOverallContrast(level), 0);
  EXPECT_EQ(level, 30);

  // A NotAvailable get of a level, a bad channel.
  EXPECT_EQ(p->GetOverallBrightness(level), 50);
  EXPECT_EQ(p->GetPerColorContrast(3, level), 1);
  EXPECT_EQ(p->SetPerColorBrightness(-1, 3), 1);
  EXPECT_EQ(p->SelectVideoInput(3), 0);
  EXPECT_EQ(p->GetColorTemp(0, level), 50);

  m_Replies["~SC10\r"] = "NO\r";
  m_Log.Clear();
  EXPECT_EQ(p->SetOverallContrast(60), 1);
  EXPECT_TRUE(m_Log.Contains("Failed to execute SetOverallContrast() command"));
}

TEST_F(ExtensibleTest, ThreeColourSetReadsTheOthersFirst)
{
  FileText file;
  file.ColorContrast = "Red 0 100 SetR NotAvailable GetR NotAvailable\n"
                       "Green -10 90 SetG Ascii s 1 ~SW 10 3 %d -1 , 1 OK 0 0\n"
                       " GetG Ascii g 1 ~QW 10 0 OK 0 3 %d 2 , 1\n"
                       "Blue 0 100 SetB NotAvailable GetB NotAvailable";
  auto p = Initialized(file);
  m_Replies["~QW\r"] = "OK1,2,3\r";
  ASSERT_EQ(p->SetPerColorContrast(1, 50), 0);
  EXPECT_EQ(m_Device.Received(), "~QW\r~SW1,40,3\r");
  int level = 0;
  ASSERT_EQ(p->GetPerColorContrast(1, level), 0);
  EXPECT_EQ(level, 12);
  EXPECT_EQ(p->SetPerColorContrast(0, 50), 50);
}

TEST_F(ExtensibleTest, LampAndDefaults)
{
  m_Replies["~QP\r"] = "OK0\r";
  auto p = Initialized(FileText());
  EXPECT_EQ(m_Device.Received(), "");
  m_Replies["~QP\r"] = "OK0\r";

  auto off = kvx::MakeNew<Projector>();
  off->SetProjectorConfigFile("Model.txt");
  ASSERT_EQ(off->InitializeProjector(m_Device.PortName(), kvx::testing::LocalPortFactory), 0);
  EXPECT_EQ(m_Device.Received(), "~QP\r~PON\r");

  m_Device.ClearReceived();
  ASSERT_EQ(p->SetDefaults(), 0);
  ASSERT_EQ(p->ShutterProjector(), 0);
  ASSERT_EQ(p->UnShutterProjector(), 0);
  EXPECT_EQ(m_Device.Received(), "~RST\r~GAM\r~SH1\r");

  for (char const *count : {"DefaultCommands 0", "DefaultCommands -1"})
  {
    FileText none;
    none.Defaults = count;
    auto q = Initialized(none);
    ASSERT_EQ(q->SetDefaults(), 0);
    EXPECT_EQ(m_Device.Received(), "");
  }

  auto noPort = kvx::MakeNew<Projector>();
  noPort->SetProjectorConfigFile("Model.txt");
  EXPECT_EQ(noPort->InitializeProjector(m_Device.PortName(), kvx::testing::NoPortFactory), 1);
  EXPECT_EQ(noPort->LightBulbOn(), 1);
}

TEST_F(ExtensibleTest, InitialColoursAnswerFromMemory)
{
  FileText file;
  file.Colors = "InitialColors 1 40 11 12 13";
  auto p = Initialized(file);
  ASSERT_EQ(p->InitializeProjectorColors(), 0);
  EXPECT_EQ(m_Device.Received(), "~SC-10\r~SR11\r~SG12\r~SB13\r");
  m_Device.ClearReceived();
  int level = 0;
  ASSERT_EQ(p->GetPerColorContrast(2, level), 0);
  EXPECT_EQ(level, 13);
  ASSERT_EQ(p->SetPerColorContrast(2, 20), 0);
  ASSERT_EQ(p->GetPerColorContrast(2, level), 0);
  EXPECT_EQ(level, 20);
  ASSERT_EQ(p->GetOverallContrast(level), 0);
  EXPECT_EQ(level, 40);
  EXPECT_EQ(m_Device.Received(), "~SB20\r");
}
