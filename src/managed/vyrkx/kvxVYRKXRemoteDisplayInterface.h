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

#include "kvxDefaultRemoteDisplayInterface.h"

#include <string>

namespace kvx
{
class VYRKXRemoteDisplayInterface : public DefaultRemoteDisplayInterface
{
public:
  kvxTypeMacro(VYRKXRemoteDisplayInterface, DefaultRemoteDisplayInterface);
  kvxNewMacro(VYRKXRemoteDisplayInterface);

  // True when the address contains "127.0.0.1".
  bool IsDNSAddressTheLocalComputer(char const *address) override;
  int StartDisplayOnRemoteComputer(char const *address) override;
  // A 1 x 1 black picture.
  int SendClearDisplayToRemoteComputer(char const *address) override;
  // 0; 1 for a bad address or a library that cannot be bound; the picture
  // writer's code when the file cannot be written; a converted library error.
  int SendBitmapToDisplayOnRemoteComputer(Data2D<unsigned char, 3> *image, char const *address,
                                          int left, int top, int right, int bottom) override;
  // "ResolutionX" and "ResolutionY" of the registry key, read once; 1024 x 768
  // and a non-zero result until both could be read.
  int GetWidthHeightOfDisplayOnRemoteComputer(char const *address, int &width,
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
