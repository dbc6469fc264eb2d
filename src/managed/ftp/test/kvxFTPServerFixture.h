// A one-user FTP server for the upload tests: Debian's pyftpdlib run by
// /usr/bin/python3 with data/ftpserver.py, passive mode, on 127.0.0.1 and a
// free port that the script prints. Ended by its pid (SIGTERM, waitpid).
//
//   kvx::testing::FTPServer server(root.Path(), "user", "secret");
//   kvx::testing::ScopedSettings port("FTPPortNumber = " + std::to_string(server.GetPort()));
#ifndef kvxFTPServerFixture_h
#define kvxFTPServerFixture_h

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace testing
{
class FTPServer
{
public:
  FTPServer(std::string const &root, std::string const &user, std::string const &password)
  {
    int out[2];
    if (::pipe(out) != 0)
    {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string python = "/usr/bin/python3", script = KVX_FTP_SERVER_SCRIPT, r = root, u = user,
                p = password;
    char *argv[] = {python.data(), script.data(), r.data(), u.data(), p.data(), nullptr};
    if (posix_spawn(&m_Pid, python.c_str(), &actions, nullptr, argv, environ) != 0)
    {
      m_Pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The script prints its port once it listens.
    if (FILE *in = ::fdopen(out[0], "r"))
    {
      char line[32] = "";
      if (std::fgets(line, sizeof line, in))
      {
        m_Port = std::atoi(line);
      }
      std::fclose(in);
    }
    else
    {
      ::close(out[0]);
    }
  }
  ~FTPServer()
  {
    if (m_Pid > 0)
    {
      ::kill(m_Pid, SIGTERM);
      int status = 0;
      ::waitpid(m_Pid, &status, 0);
    }
  }
  FTPServer(FTPServer const &) = delete;
  FTPServer &operator=(FTPServer const &) = delete;

  // 0 when the server did not start.
  int GetPort() const { return m_Port; }

private:
  pid_t m_Pid = -1;
  int m_Port = 0;
};
} // namespace testing
} // namespace kvx

#endif
