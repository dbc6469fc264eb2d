// kvx::VYRKXRemoteDisplayInterface puts the network display's pictures on the
// projector maker's LAN projectors: each picture, cut down to the part that
// holds its non-black pixels, is written to "temp.bmp" in the temporary root
// and handed to PJSetImageFile of the projector control library, which shows
// it through the projector's picture viewer. The address ends in ":n", n the
// projector number (1 to 9); everything else is left to the library's own
// LAN settings. The other connector operations do nothing.
//
//   auto *vyr = kvx::VYRKXRemoteDisplayInterface::New();
//   int err = vyr->SendBitmapToDisplayOnRemoteComputer(picture, "pj:3", 0, 0, w, h);
//
// The library is "<DLLDirectory>/libHelmlink.so", the folder taken from the
// registry value "DLLDirectory" of "Software\Vyr Projector Toolchest\Tandemtrim"
// (current user); only an absolute folder is accepted. It is loaded on the
// first picture and stays bound for the process.
#ifndef kvxVYRKXRemoteDisplayInterface_h
#define kvxVYRKXRemoteDisplayInterface_h

#include "kvxRemoteDisplayInterface.h"

#include <string>

namespace kvx
{
class VYRKXRemoteDisplayInterface : public RemoteDisplayInterface
{
public:
  kvxTypeMacro(VYRKXRemoteDisplayInterface, RemoteDisplayInterface);
  kvxNewMacro(VYRKXRemoteDisplayInterface);

  // True when the address contains "127.0.0.1".
  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  int StopDisplayOnRemoteComputer(char const *address) override;
  // A 1 x 1 black picture.
  int SendClearDisplayToRemoteComputer(char const *address) override;
  // 0; 1 for a bad address or a library that cannot be bound; the picture
  // writer's code when the file cannot be written; a converted library error.
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  int DisplayBitmapsOnRemoteComputer(char const *address) override;
  int GetFullComponentScreenBitmapFromItsDisplay(Data2D<unsigned char, 3> *image,
                                                 char const *address) override;
  // "ResolutionX" and "ResolutionY" of the registry key, read once; 1024 x 768
  // and a non-zero result until both could be read.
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

  void PrintSelf(std::ostream &os, Indent indent) const override;

  // The part of the picture sent: centred on the picture's centre and holding
  // every non-black pixel; the whole picture when it is 1 pixel wide or high;
  // a 1 x 1 black picture when no pixel is lit. Null when out of memory.
  static Data2D<unsigned char, 3> *CropToLitPixels(Data2D<unsigned char, 3> *image);
  // Forgets the bound library entry, so that the next picture binds again.
  static void ReleaseLibrary();

  static constexpr char const *RegistryKey = "Software\\Vyr Projector Toolchest\\Tandemtrim";
  static constexpr char const *LibraryName = "libHelmlink.so";

protected:
  VYRKXRemoteDisplayInterface() = default;
  ~VYRKXRemoteDisplayInterface() override = default;

  // Host part (all but the last two characters) and projector digit; 1
  // (logged) when the character before the last is not a colon.
  int SplitDNSAddress(char const *address, std::string &host, std::string &number);
  // The projectors take no commands: 0.
  int SendAndReceiveResponse(char const *address, char const *command, std::string &answer);

  int m_DisplayWidth = 1024;
  int m_DisplayHeight = 768;
  bool m_ResolutionRead = false;

private:
  // The system's code and text for a result of the library.
  static void ConvertVYRErrorToKVXError(int result, int &code, std::string &text);

  kvxNoCopyMacro(VYRKXRemoteDisplayInterface);
};
} // namespace kvx

#endif
