#include "kvxFTPClient.h"

#include "kvxClassInitializer.h"
#include "kvxClock.h"
#include "kvxErrorHelper.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace kvx
{
namespace
{
// Poll step of the transfer and of the wait for the client program (ms).
constexpr int PollStep = 10;
// The client program gets this long (ms) before it is ended.
constexpr int64_t ClientProgramTimeOut = 600000;

int FTPPort()
{
  int port = 21;
  ClassInitializer::Get("FTPPortNumber", port, 21, 1, 65535);
  return port;
}

std::string Text(char const *text)
{
  return text ? text : "";
}

int UploadFailure(std::string const &host, std::string const &reason)
{
  char text[ErrorHelper::CustomErrorMessageSize];
  std::snprintf(text, sizeof text, "Could not upload file to device %s.  %s.  %s ", host.c_str(),
                reason.c_str(), "Disabling the local and remote firewalls might help.");
  return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_COMMUNICATION, text);
}

// One URL path segment, percent-encoded, so a name cannot change the URL.
std::string Escaped(CURL *curl, std::string const &segment)
{
  char *escaped = curl_easy_escape(curl, segment.c_str(), static_cast<int>(segment.size()));
  std::string result = escaped ? escaped : "";
  curl_free(escaped);
  return result;
}

struct Progress
{
  curl_off_t Sent = -1;
  int64_t LastChange = 0;
};

int OnProgress(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
  auto *progress = static_cast<Progress *>(data);
  if (sent != progress->Sent)
  {
    progress->Sent = sent;
    progress->LastChange = Clock::Now();
  }
  return 0;
}

bool HasLineBreak(std::string const &text)
{
  return text.find_first_of("\r\n") != std::string::npos;
}
} // namespace

void FTPClient::SplitRemotePath(std::string const &path, std::string &folder, std::string &name)
{
  std::string::size_type const cut = path.find_last_of("\\/");
  if (cut == std::string::npos)
  {
    folder.clear();
    name = path;
    return;
  }
  folder = path.substr(0, cut);
  name = path.substr(cut + 1);
}

bool FTPClient::IsPlainHostName(char const *host)
{
  if (!host || !*host)
  {
    return false;
  }
  for (char const *c = host; *c; ++c)
  {
    bool const plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                       (*c >= '0' && *c <= '9') || *c == '.' || *c == '-';
    if (!plain)
    {
      return false;
    }
  }
  return true;
}

int FTPClient::UploadFile(char const *host, char const *localFile, char const *remotePath,
                          char const *user, char const *password, int passive, int gracefulQuit)
{
  std::string const hostName = Text(host);
  if (!IsPlainHostName(host))
  {
    return UploadFailure(hostName, "The host is not a plain host name or numeric address");
  }
  std::string folder, name;
  SplitRemotePath(Text(remotePath), folder, name);
  if (name.empty())
  {
    return UploadFailure(hostName, "The remote path names no file");
  }
  FILE *in = std::fopen(Text(localFile).c_str(), "rb");
  if (!in)
  {
    return UploadFailure(hostName, "Could not open the local file " + Text(localFile));
  }
  struct stat info
  {
  };
  ::fstat(::fileno(in), &info);

  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL *curl = curl_easy_init();
  CURLM *multi = curl ? curl_multi_init() : nullptr;
  if (!curl || !multi)
  {
    if (curl)
    {
      curl_easy_cleanup(curl);
    }
    std::fclose(in);
    return UploadFailure(hostName, "Could not set up the FTP client");
  }

  // Every level of the folder is one directory change, then the file is put.
  std::string url = "ftp://" + hostName + ":" + std::to_string(FTPPort()) + "/";
  std::string::size_type start = 0;
  while (start <= folder.size())
  {
    std::string::size_type end = folder.find_first_of("\\/", start);
    if (end == std::string::npos)
    {
      end = folder.size();
    }
    if (end > start)
    {
      url += Escaped(curl, folder.substr(start, end - start)) + "/";
    }
    start = end + 1;
  }
  url += Escaped(curl, name);

  char error[CURL_ERROR_SIZE] = "";
  Progress progress;
  progress.LastChange = Clock::Now();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_USERNAME, Text(user).c_str());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, Text(password).c_str());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_READDATA, in);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
  curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
  if (!passive)
  {
    curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  }
  if (!gracefulQuit)
  {
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
  }

  // The transfer runs in steps so that its wait goes through the clock.
  curl_multi_add_handle(multi, curl);
  int running = 1;
  bool stalled = false;
  while (true)
  {
    curl_multi_perform(multi, &running);
    if (!running)
    {
      break;
    }
    if (Clock::Now() - progress.LastChange > StallTimeOut)
    {
      stalled = true;
      break;
    }
    Clock::SleepFor(PollStep);
  }
  CURLcode result = CURLE_OK;
  int pending = 0;
  while (CURLMsg *message = curl_multi_info_read(multi, &pending))
  {
    if (message->msg == CURLMSG_DONE)
    {
      result = message->data.result;
    }
  }
  curl_multi_remove_handle(multi, curl);
  curl_easy_cleanup(curl);
  curl_multi_cleanup(multi);
  std::fclose(in);

  if (stalled)
  {
    return UploadFailure(hostName, "No progress for " + std::to_string(StallTimeOut / 1000) + " s");
  }
  if (result != CURLE_OK)
  {
    return UploadFailure(hostName, *error ? error : curl_easy_strerror(result));
  }
  return KVX_SUCCESS;
}

int FTPClient::UploadFileUsingMSFTP(char const *host, char const *localFile, char const *remotePath,
                                    char const *user, char const *password)
{
  if (!IsPlainHostName(host))
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_RUN_EXECUTABLE,
                               "Failed to run ftp command: refused the host '" + Text(host) +
                                   "' (letters, digits, dots and hyphens only)");
  }
  std::string folder, name;
  SplitRemotePath(Text(remotePath), folder, name);
  // A line break would start another command of the script.
  for (std::string const &field : {Text(localFile), folder, name, Text(user), Text(password)})
  {
    if (HasLineBreak(field) || field.find('"') != std::string::npos)
    {
      return kvxCustomErrorMacro(KVX_FAILED_TO_RUN_EXECUTABLE,
                                 "Failed to run ftp command: a line break or quote in its script");
    }
  }

  std::string const script =
      std::string(DirectoryInitializer::GetTempDirectoryName()) + "ftp" + Text(host) + ".txt";
  if (::unlink(script.c_str()) != 0 && errno != ENOENT)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not remove old file: " + script);
  }
  int const fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
  {
    return kvxCustomErrorMacro(KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING,
                               "Could not open file: " + script);
  }
  // The client takes the login on one "user" line, its commands in lower
  // case and lines ended by a line feed (a carriage return would become part
  // of the last word).
  // Every word is quoted, so a blank stays inside it.
  auto quoted = [](std::string const &word) { return "\"" + word + "\""; };
  std::string const lines = "user " + quoted(Text(user)) + " " + quoted(Text(password)) +
                            "\nbinary\ncd " + quoted(folder) + "\nput " + quoted(Text(localFile)) +
                            " " + quoted(name) + "\nquit\n";
  bool const written =
      ::write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
  ::close(fd);

  std::string const port = std::to_string(FTPPort());
  std::string const commandLine = std::string(CommandLineClient) + " -n " + Text(host) + " " + port;
  int status = -1;
  pid_t child = -1;
  if (written)
  {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string program = CommandLineClient, noAutoLogin = "-n", hostName = Text(host),
                portText = port;
    char *argv[] = {program.data(), noAutoLogin.data(), hostName.data(), portText.data(), nullptr};
    if (posix_spawn(&child, CommandLineClient, &actions, nullptr, argv, environ) != 0)
    {
      child = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
  }
  if (child > 0)
  {
    int64_t const start = Clock::Now();
    while (::waitpid(child, &status, WNOHANG) == 0)
    {
      if (Clock::Now() - start > ClientProgramTimeOut)
      {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        status = -1;
        break;
      }
      Clock::SleepFor(PollStep);
    }
  }
  ::unlink(script.c_str());
  if (child <= 0 || status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
  {
    return kvxCustomErrorMacro(KVX_FAILED_TO_RUN_EXECUTABLE,
                               "Failed to run ftp command: " + commandLine);
  }
  return KVX_SUCCESS;
}
} // namespace kvx
