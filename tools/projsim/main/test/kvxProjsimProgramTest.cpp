// The program itself: served on its own address and port, tried by hand
// through its client mode.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{
// Runs the program with these arguments; its standard output and error.
std::string Capture(std::vector<std::string> args)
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
