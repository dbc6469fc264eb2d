// kvx::DefaultRemoteDisplayInterface gives every operation of the remote
// display interface the answer of a connector that does not do it, so that a
// connector overrides only what it does: the display's own steps and the file
// and mesh copies succeed without doing anything; reading the screen back, the
// programs, the movie and the window bounds fail with 1; the warp switches
// give 50 (not implemented). Delivering a picture stays each connector's own.
//
//   class SpyderConnector : public kvx::DefaultRemoteDisplayInterface
//   {
//     int SendBitmapToDisplayOnRemoteComputer(...) override;   // the one real job
//   };
#ifndef kvxDefaultRemoteDisplayInterface_h
#define kvxDefaultRemoteDisplayInterface_h

#include "kvxRemoteDisplayInterface.h"

namespace kvx
{
class DefaultRemoteDisplayInterface : public RemoteDisplayInterface
{
public:
  kvxTypeMacro(DefaultRemoteDisplayInterface, RemoteDisplayInterface);

  // False: no address names this computer.
  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  int StopDisplayOnRemoteComputer(char const *address) override;
  int SendClearDisplayToRemoteComputer(char const *address) override;
  int DisplayBitmapsOnRemoteComputer(char const *address) override;
  int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                 char const *address) override;
  // 1, the sizes untouched.
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
                                              int &height) override;
  int SendStringToComponentDisplay(char const *address, int const &x, int const &y,
                                   unsigned char const *const color, char *text,
                                   int const &size) override;
  int UploadFileToComponentDisplay(char const *address, char *localFile, char *remoteName) override;
  int DownloadFileFromComponentDisplay(char const *address, char *localFile,
                                       char *remoteName) override;
  int DrawLineOnComponentDisplay(char const *address, unsigned char const *const color,
                                 int const &x0, int const &y0, int const &x1,
                                 int const &y1) override;
  int UploadMeshToRemoteComputer(char const *address, char const *localMesh,
                                 char const *remoteName) override;
  int CopyMeshOnLocalComputer(char const *address, char const *source, char const *target) override;
  int EnableWarp(char const *address) override;
  int DisableWarp(char const *address) override;
  int PlayMovieOnRemoteComputer(char const *address, wchar_t const *movie,
                                wchar_t const *arguments) override;
  int UploadFileToRemoteComputer(char const *address, char const *localFile,
                                 char const *remoteName) override;
  int RunExecutableOnRemoteComputer(char const *address, wchar_t const *program,
                                    wchar_t const *arguments, int const &waitLimit,
                                    wchar_t const *further) override;
  int StartExecutableOnRemoteMachine(char const *address, wchar_t const *program,
                                     wchar_t const *arguments, wchar_t const *further,
                                     int &process) override;
  int IsExecutableFinished(char const *address, int const &process, bool &finished) override;
  int KillExecution(char const *address, int const &process, bool &killed) override;
  int GetRemoteDisplayWindowBounds(char const *address, int &x, int &y, int &width,
                                   int &height) override;

protected:
  DefaultRemoteDisplayInterface() = default;
  ~DefaultRemoteDisplayInterface() override = default;

private:
  kvxNoCopyMacro(DefaultRemoteDisplayInterface);
};
} // namespace kvx

#endif
