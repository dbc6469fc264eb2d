// kvx::RemoteDisplayInterface is the connector through which a network
// display reaches the screens of other computers or devices: pictures, text
// and lines go to a screen named by its network address, and files, meshes,
// warp switches and programs are handled on that computer. Images handed in
// stay the caller's; a connector neither keeps nor frees them.
//
//   int err = connector->StartDisplayOnRemoteComputer("10.0.0.5");
//   if (!err) err = connector->SendBitmapToDisplayOnRemoteComputer(piece, "10.0.0.5", 0, 0, w, h);
//   if (!err) err = connector->DisplayBitmapsOnRemoteComputer("10.0.0.5");
#ifndef kvxRemoteDisplayInterface_h
#define kvxRemoteDisplayInterface_h

#include "kvxData2D.h"
#include "kvxObject.h"

namespace kvx
{
class RemoteDisplayInterface : public Object
{
public:
  kvxTypeMacro(RemoteDisplayInterface, Object);

  // 0 is the virtual screen covering all monitors of the remote computer.
  enum RemoteScreenType : int
  {
    VirtualScreen = 0
  };

  RemoteScreenType GetRemoteScreenType() const { return m_RemoteScreenType; }
  void SetRemoteScreenType(RemoteScreenType type) { m_RemoteScreenType = type; }

  virtual bool IsDNSAddressTheLocalComputer(char const *address) = 0;
  virtual int StartDisplayOnRemoteComputer(char const *address) = 0;
  virtual int StopDisplayOnRemoteComputer(char const *address) = 0;
  virtual int SendClearDisplayToRemoteComputer(char const *address) = 0;
  // The image goes to [left, right) x [top, bottom) of the target screen.
  virtual int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image,
                                                  char const *address, int left, int top, int right,
                                                  int bottom) = 0;
  virtual int DisplayBitmapsOnRemoteComputer(char const *address) = 0;
  // The image's size is the target screen's, set by the caller.
  virtual int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                         char const *address) = 0;
  virtual int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
                                                      int &height) = 0;
  virtual int SendStringToComponentDisplay(char const *address, int const &x, int const &y,
                                           unsigned char const *const color, char *text,
                                           int const &size) = 0;
  virtual int UploadFileToComponentDisplay(char const *address, char *localFile,
                                           char *remoteName) = 0;
  virtual int DownloadFileFromComponentDisplay(char const *address, char *localFile,
                                               char *remoteName) = 0;
  virtual int DrawLineOnComponentDisplay(char const *address, unsigned char const *const color,
                                         int const &x0, int const &y0, int const &x1,
                                         int const &y1) = 0;
  virtual int UploadMeshToRemoteComputer(char const *address, char const *localMesh,
                                         char const *remoteName) = 0;
  virtual int CopyMeshOnLocalComputer(char const *address, char const *source,
                                      char const *target) = 0;
  virtual int EnableWarp(char const *address) = 0;
  virtual int DisableWarp(char const *address) = 0;
  virtual int PlayMovieOnRemoteComputer(char const *address, wchar_t const *movie,
                                        wchar_t const *arguments) = 0;
  virtual int UploadFileToRemoteComputer(char const *address, char const *localFile,
                                         char const *remoteName) = 0;
  virtual int RunExecutableOnRemoteComputer(char const *address, wchar_t const *program,
                                            wchar_t const *arguments, int const &waitLimit,
                                            wchar_t const *further) = 0;
  virtual int StartExecutableOnRemoteMachine(char const *address, wchar_t const *program,
                                             wchar_t const *arguments, wchar_t const *further,
                                             int &process) = 0;
  virtual int IsExecutableFinished(char const *address, int const &process, bool &finished) = 0;
  virtual int KillExecution(char const *address, int const &process, bool &killed) = 0;
  virtual int GetRemoteDisplayWindowBounds(char const *address, int &x, int &y, int &width,
                                           int &height) = 0;

protected:
  RemoteDisplayInterface() = default;
  ~RemoteDisplayInterface() override = default;

  RemoteScreenType m_RemoteScreenType = VirtualScreen;

private:
  kvxNoCopyMacro(RemoteDisplayInterface);
};
} // namespace kvx

#endif
