// kvx::FTPClient uploads one local file to a device by FTP. UploadFile goes
// through libcurl (passive or active, binary); UploadFileUsingMSFTP drives
// the command-line client /usr/bin/tnftp with a generated script instead.
// Both connect to the port of the setting "FTPPortNumber" (default 21). The
// remote path is split at its last '\' or '/' into folder and file name.
//
//   int err = kvx::FTPClient::UploadFile("10.0.0.9", "/tmp/kvx/blend.bmp",
//                                        "alpha_plane\\white.bmp", "user", "pw", 1, 1);
//
// Only plain host names and numeric addresses (letters, digits, dots and
// hyphens) are accepted, so a host can neither change the URL nor the
// command. Transfers are bounded: no progress for 30 s of kvx::Clock ends one.
#ifndef kvxFTPClient_h
#define kvxFTPClient_h

#include "kvxObject.h"

#include <string>

namespace kvx
{
class FTPClient : public Object
{
public:
  kvxTypeMacro(FTPClient, Object);
  kvxNewMacro(FTPClient);

  // 0, or 147 with "Could not upload file to device <host>.  <reason>.  ...".
  static int UploadFile(char const *host, char const *localFile, char const *remotePath,
                        char const *user, char const *password, int passive, int gracefulQuit);
  // 0; 134 for a host that is not plain or a failed run; 23 when the script
  // cannot be written. The script (with the password) is removed before the
  // call returns.
  static int UploadFileUsingMSFTP(char const *host, char const *localFile, char const *remotePath,
                                  char const *user, char const *password);

  // Splits at the later of the last '\' and the last '/': folder and name
  // (folder empty without a separator).
  static void SplitRemotePath(std::string const &path, std::string &folder, std::string &name);
  // Letters, digits, dots and hyphens only, not empty.
  static bool IsPlainHostName(char const *host);

  // The client program and the poll step of its wait.
  static constexpr char const *CommandLineClient = "/usr/bin/tnftp";
  // A transfer without progress for this long (kvx::Clock ms) fails.
  static constexpr int StallTimeOut = 30000;

protected:
  FTPClient() = default;
  ~FTPClient() override = default;

private:
  kvxNoCopyMacro(FTPClient);
};
} // namespace kvx

#endif
