// The program itself: served on its own address and port, tried by hand
// through its client mode.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
// Runs the program with these arguments; its standard output and error,
// and its exit status in `exitCode` when given.
std::string Capture(std::vector<std::string> args, int *exitCode = nullptr)
{
  args.insert(args.begin(), KVX_PROJSIM_PROGRAM_PATH);
  std::vector<char *> argv;
  for (std::string &arg : args)
  {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0)
  {
    return "";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string output;
  std::array<char, 256> chunk{};
  for (ssize_t count; spawned == 0 && (count = read(out[0], chunk.data(), chunk.size())) > 0;)
  {
    output.append(chunk.data(), static_cast<std::size_t>(count));
  }
  close(out[0]);
  int status = 0;
  if (spawned == 0)
  {
    waitpid(pid, &status, 0);
  }
  if (exitCode)
  {
    *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return output;
}
} // namespace

TEST(Projsim, ServesAndAnswersTheClientMode)
{
  std::string program = KVX_PROJSIM_PROGRAM_PATH;
  // A port of this process's own: the test also runs in the whole test
  // program at the same time.
  std::string const port = std::to_string(40000 + getpid() % 20000);
  std::string const peer = "127.0.42.2:" + port;
  std::vector<std::string> args{program, "--address", "127.0.42.2", "--port",
                                port,    "--standby", "--error",    "00C0=1,2,1"};
  std::vector<char *> argv;
  for (std::string &arg : args)
  {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  std::string reply;
  for (int i = 0; i < 100 && reply.find("20 81") == std::string::npos; ++i)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    reply = Capture({"--client", peer, "00 81 00 00 00 81"});
  }
  EXPECT_EQ(reply, "20 81 00 00 01 10 B2\n");
  EXPECT_EQ(Capture({"--client", peer, "00C0000000C0"}), "A0 C0 00 00 02 01 02 65\n");
  EXPECT_EQ(Capture({"--client", peer, "zz"}),
            "kvx-projsim: the frame must be 1 to 4101 bytes in hex\n");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Projsim, HelpStartsNothingAndABadArgumentIsNamed)
{
  int code = -1;
  std::string help = Capture({"--help", "--port", "1"}, &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(help.rfind("usage: kvx-projsim", 0), 0u) << help;
  EXPECT_EQ(help.find("serving"), std::string::npos) << help;
  struct Case
  {
    std::vector<std::string> Args;
    char const *Named;
  } const cases[] = {
      {{"--port", "99999"}, "--port 99999"},
      {{"--port"}, "--port"},
      {{"--projectors", "0"}, "--projectors 0"},
      {{"--panel", "1920"}, "--panel 1920"},
      {{"--error", "zz"}, "--error zz"},
      {{"--search-reply", "loud"}, "--search-reply loud"},
      {{"--idle-timeout", "-1"}, "--idle-timeout -1"},
      {{"--frobnicate"}, "--frobnicate"},
      {{"--client", "127.0.0.2:0", "020000000002"}, "--client 127.0.0.2:0"},
      {{"--client"}, "--client"},
  };
  for (Case const &c : cases)
  {
    std::string output = Capture(c.Args, &code);
    EXPECT_EQ(code, 2) << c.Named;
    EXPECT_EQ(output.rfind(std::string("kvx-projsim: bad argument: ") + c.Named, 0), 0u) << output;
    EXPECT_EQ(output.find("serving"), std::string::npos) << output;
  }
}

TEST(Projsim, EachProjectorHasOneNameInTheSearchAndControlReplies)
{
  std::string program = KVX_PROJSIM_PROGRAM_PATH;
  std::string const port = std::to_string(40000 + (getpid() + 7) % 20000);
  std::string const searchPort = std::to_string(40000 + (getpid() + 13) % 20000);
  std::vector<std::string> args{program,        "--address", "127.0.47.2",    "--port",  port,
                                "--projectors", "2",         "--search-port", searchPort};
  std::vector<char *> argv;
  for (std::string &arg : args)
  {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  for (int p = 0; p < 2; ++p)
  {
    std::string address = "127.0.47." + std::to_string(2 + p);
    std::string expected = "PROJECTOR " + std::to_string(p + 1);
    // The control name (03 8A: the name in the first 50 data bytes).
    std::string reply;
    for (int i = 0; i < 100 && reply.find("23 8A") == std::string::npos; ++i)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      reply = Capture({"--client", address + ":" + port, "038A0000008D"});
    }
    std::string name;
    for (std::size_t at = 15; at + 2 <= reply.size(); at += 3)
    {
      int byte = std::stoi(reply.substr(at, 2), nullptr, 16);
      if (byte == 0)
      {
        break;
      }
      name += static_cast<char>(byte);
    }
    EXPECT_EQ(name, expected) << reply;
    // The search reply's name (offset 96).
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(std::stoi(searchPort)));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    std::vector<std::uint8_t> request(128, 0);
    std::memcpy(request.data(), "QZPJ", 4);
    request[4] = 0x11;
    request[16] = 3;
    std::vector<std::uint8_t> answer(256, 0);
    pollfd ready{fd, POLLIN, 0};
    ASSERT_EQ(
        sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
        128);
    ASSERT_EQ(poll(&ready, 1, 2000), 1);
    ASSERT_EQ(recv(fd, answer.data(), answer.size(), 0), 256);
    EXPECT_EQ(std::string(reinterpret_cast<char const *>(answer.data() + 96)), expected);
    close(fd);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}
