// The simulated kvxNetLib projector: its answers line by line, and the socket
// control of platform/netlib against its server and against kvx-projsim
// --netlib, over loopback.
#include "kvxDigitalProjectioniVision20ProjectorControl.h"
#include "kvxNetLibProjector.h"
#include "kvxNetLibSimulatorServer.h"
#include "kvxProjectionDesignF3ProjectorControl.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

using kvx::netlib::SocketProjectorControl;
using kvx::projsim::NetLibProjector;
using kvx::projsim::NetLibSimulatorServer;

namespace
{
TEST(NetLibProjector, AnswersEachRequestLine)
{
  NetLibProjector projector("iVision20");
  struct Case
  {
    char const *Request;
    char const *Reply;
  };
  Case const cases[] = {
      {"Hello", "OK iVision20"},
      {"SetPowerOn 1", "OK"},
      {"GetPowerOn", "OK 1"},
      {"SetPowerOn 2", "ERR 2 bad value"},
      {"ShutterClose", "OK"},
      {"GetShutter", "OK 0"},
      {"SetGamma Film1", "OK"},
      {"GetGamma", "OK Film1"},
      {"SetGamma ", "ERR 2 bad value"},
      {"SetColorTemp Custom", "OK"},
      {"GetColorTemp", "OK Custom"},
      {"SetWhiteBoost 0", "OK"},
      {"GetWhiteBoost", "OK 0"},
      {"SetGreenContrast 140", "OK"},
      {"GetGreenContrast", "OK 140"},
      {"SetBlueBrightness 65535", "OK"},
      {"SetBlueBrightness 65536", "ERR 2 bad value"},
      {"SetBlueBrightness -1", "ERR 2 bad value"},
      {"GetBlueBrightness", "OK 65535"},
      {"SetRedColorTemp 20", "OK"},
      {"GetRedColorTemp", "OK 20"},
      {"GetRedColorTemp 3", "ERR 1 unknown operation"},
      {"GetContrastRange", "OK 255"},
      {"GetYellowContrast", "ERR 1 unknown operation"},
      {"", "ERR 1 unknown operation"},
  };
  for (Case const &c : cases)
  {
    EXPECT_EQ(projector.Answer(c.Request), c.Reply) << c.Request;
  }
  EXPECT_EQ(projector.Values[NetLibProjector::Contrast][1], 140);
  EXPECT_EQ(projector.Values[NetLibProjector::Brightness][2], 65535);
  EXPECT_EQ(projector.Values[NetLibProjector::ColorTemp][0], 20);
}

TEST(NetLibSimulatorServer, TheSocketControlExchangesOneLineEach)
{
  NetLibSimulatorServer server{NetLibProjector("F3")};
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  std::string const address = "127.0.0.1:" + std::to_string(server.Port());
  kvx::netlib::DigitalProjectioniVision20ProjectorControl wrongModel;
  EXPECT_FALSE(wrongModel.Initialize(address));

  kvx::netlib::ProjectionDesignF3ProjectorControl control;
  ASSERT_TRUE(control.Initialize(address));
  control.m_Operation.SetSetBlueContrast(77);
  ASSERT_EQ(control.OperationSend(), 0);
  control.m_Operation.SetGetBlueContrast();
  ASSERT_EQ(control.OperationSend(), 0);
  EXPECT_EQ(control.m_Result.m_value, 77);
  EXPECT_EQ(control.m_Result.m_Name, "GetBlueContrast");
  control.m_Operation.SetSetGamma("Film2");
  ASSERT_EQ(control.OperationSend(), 0);
  EXPECT_EQ(server.With([](NetLibProjector &p) { return p.Gamma; }), "Film2");
  // A text that would split the line is not sent.
  control.m_Operation.SetSetGamma("Film1\nSetPowerOn 1");
  EXPECT_EQ(control.OperationSend(), SocketProjectorControl::NotPrepared);
  EXPECT_EQ(server.With([](NetLibProjector &p) { return p.Gamma; }), "Film2");
  control.ShutterClose();
  EXPECT_EQ(control.GetShutterResult(), 0);
  EXPECT_FALSE(server.With([](NetLibProjector &p) { return p.ShutterOpen; }));

  // A refusal of the projector comes back as its code.
  server.With([](NetLibProjector &p) { p.Model = "F3"; });
  control.m_Operation.SetSetPowerOn(true);
  control.m_Operation.m_value = 5;
  EXPECT_EQ(control.OperationSend(), 2);

  // No reply in time: the time-out's code; the next request on a new
  // connection is not answered by the late reply.
  control.SetTimeouts(500, 100);
  server.SetSilent(true);
  control.m_Operation.SetGetRedColorTemp();
  EXPECT_EQ(control.OperationSend(), SocketProjectorControl::NoReply);
  server.SetSilent(false);
  server.With([](NetLibProjector &p) { p.Values[NetLibProjector::ColorTemp][1] = 33; });
  control.m_Operation.SetGetGreenColorTemp();
  ASSERT_EQ(control.OperationSend(), 0);
  EXPECT_EQ(control.m_Result.m_value, 33);
}

TEST(NetLibSimulatorServer, BoundsItsPeersAndTheirLines)
{
  NetLibSimulatorServer server{NetLibProjector("F3")};
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(static_cast<uint16_t>(server.Port()));
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr *>(&where), sizeof where), 0);
  std::string const endless(4096, 'x');
  (void)!::send(s, endless.data(), endless.size(), MSG_NOSIGNAL);
  char buffer[64];
  // The over-long line ends the connection without a reply.
  EXPECT_LE(::recv(s, buffer, sizeof buffer, 0), 0);
  ::close(s);
  kvx::netlib::ProjectionDesignF3ProjectorControl control;
  EXPECT_TRUE(control.Initialize("127.0.0.1:" + std::to_string(server.Port())));
}

// kvx-projsim --netlib with these options, stopped by its id when done.
class NetLibProgram
{
public:
  explicit NetLibProgram(std::vector<std::string> options)
  {
    std::vector<std::string> args{
        KVX_PROJSIM_PROGRAM_PATH, "--netlib", "--address", "127.0.0.1", "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (std::string &arg : args)
    {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0)
    {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    int const spawned = posix_spawn(&m_Pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_Output = ::fdopen(out[0], "r");
    char line[128] = {};
    if (spawned == 0 && std::fgets(line, sizeof line, m_Output))
    {
      Line = line;
    }
  }
  ~NetLibProgram() { Stop(); }

  // The exit status after SIGTERM.
  int Stop()
  {
    if (m_Pid > 0)
    {
      ::kill(m_Pid, SIGTERM);
      ::waitpid(m_Pid, &m_Status, 0);
      m_Pid = 0;
    }
    if (m_Output)
    {
      std::fclose(m_Output);
      m_Output = nullptr;
    }
    return m_Status;
  }
  // The port of the printed "serving <model> 127.0.0.1:<port>", or 0.
  int Port(std::string const &model) const
  {
    std::string const head = "serving " + model + " 127.0.0.1:";
    return Line.compare(0, head.size(), head) == 0 ? std::atoi(Line.c_str() + head.size()) : 0;
  }

  std::string Line;

private:
  pid_t m_Pid = 0;
  FILE *m_Output = nullptr;
  int m_Status = -1;
};

TEST(NetLibSimulatorProgram, ServesTheModelAskedFor)
{
  NetLibProgram program({"--model", "iVision20"});
  int const port = program.Port("iVision20");
  ASSERT_GT(port, 0) << program.Line;
  kvx::netlib::DigitalProjectioniVision20ProjectorControl control;
  ASSERT_TRUE(control.Initialize("127.0.0.1:" + std::to_string(port)));
  control.m_Operation.SetSetPowerOn(true);
  EXPECT_EQ(control.OperationSend(), 0);
  control.m_Operation.SetGetPowerOn();
  ASSERT_EQ(control.OperationSend(), 0);
  EXPECT_EQ(control.m_Result.m_value, 1);
  int const status = program.Stop();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NetLibSimulatorProgram, SilentItAnswersNothing)
{
  NetLibProgram program({"--silent"});
  int const port = program.Port("F3");
  ASSERT_GT(port, 0) << program.Line;
  kvx::netlib::ProjectionDesignF3ProjectorControl control;
  control.SetTimeouts(500, 200);
  EXPECT_FALSE(control.Initialize("127.0.0.1:" + std::to_string(port)));
}
} // namespace
