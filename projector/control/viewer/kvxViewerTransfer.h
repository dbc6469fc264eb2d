// kvx::helmlink::ViewerTransfer sends a picture file to a projector's
// built-in viewer: the conversion library makes it a JPEG of the
// projector's size, a file header announces it, numbered blocks carry it
// and a last header asks the projector to show it. One transfer at a time
// for the process; a transfer that stopped part-way (one block a call, a
// failure, a cancel) resumes at the next call with the same file, rotation
// and connection. A closed connection ends it: a new connection that gets
// the same handle number starts with the header.
//
//   ViewerTransfer &viewer = process.Viewer();
//   int left = viewer.SetFile(link, messages, picmill, handle, "/tmp/a.jpg", 0, 1, 0, 0);
#ifndef kvxViewerTransfer_h
#define kvxViewerTransfer_h

#include "kvxPicmillLibrary.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace helmlink
{
class HelmlinkMessages;
class ProjectorLink;

class ViewerTransfer
{
public:
  enum State
  {
    Started = 0,
    PartlySent = 1,
    Cancelled = 2,
    Complete = 3,
    Failed = 4
  };
  static constexpr int MaxBlockSize = 4000;
  static constexpr int MaxPath = 256;

  int SetFile(ProjectorLink &link, HelmlinkMessages &messages, PicmillLibrary &picmill, int handle,
              char const *path, int mode, int show, int rotation, int dialog);
  int GetInformation(ProjectorLink &link, int handle, std::uint16_t *o1, std::uint16_t *o2,
                     std::uint16_t *o3, std::uint16_t *o4);
  int ClearCache(ProjectorLink &link, int handle);
  int SetBlockSize(int size);

  // The indicator dialog exports.
  int OpenDialog(HelmlinkMessages &messages, char const *path);
  int CloseDialog(HelmlinkMessages &messages);
  int SetDialogProcessMessage(HelmlinkMessages &messages, int kind);
  int SetDialogMessage(HelmlinkMessages &messages, char const *text, int kind);
  int IsDialogCancel(HelmlinkMessages &messages);

  // A connection that closed: its resumable transfer and viewer support go.
  void Forget(int handle);

  // What the picture hand-over asks of the last transfer.
  int CurrentState() const { return m_State; }
  bool Resumable(std::string const &fullPath, int rotation, int handle) const;
  int ConnectionHandle() const { return m_Handle; }
  // The picture size of this call's conversion (0 when none was read).
  int PictureWidth() const { return m_CallWidth; }
  int PictureHeight() const { return m_CallHeight; }
  int BlockSize() const { return m_BlockSize; }

  // The full path as the transfer forms it: "" with -9 or -14 in `code`.
  static std::string FullPath(char const *path, std::size_t limit, int &code);
  // Fits pw × ph into W × H; false for W or H not above 0.
  static bool Fit(int pw, int ph, int W, int H, int &width, int &height);
  // The file header's data.
  static std::vector<std::uint8_t> Header(int request, PicmillInformation const &info,
                                          std::string const &name, int width, int height,
                                          int blockSize);

private:
  int Support(ProjectorLink &link, int handle);
  int Prepare(ProjectorLink &link, HelmlinkMessages &messages, PicmillLibrary &picmill, int mode,
              int show, int dialog);
  // The transfer dialog opened, updated or closed as `dialog` asks; 0, or
  // the code of a cancel or a dialog that would not open.
  int UpdateDialog(HelmlinkMessages &messages, int dialog);
  // The picture converted for the projector's panel and its file header
  // sent, fitted once when the picture does not fit; 0 or a failure code.
  int ConvertAndSendHeader(ProjectorLink &link, HelmlinkMessages &messages,
                           PicmillLibrary &picmill);
  // The converted picture's information read; 0 or the conversion's code.
  int ReadInformation(PicmillLibrary &picmill);
  int SendBlocks(ProjectorLink &link, HelmlinkMessages &messages, int mode);
  int Finish(ProjectorLink &link, HelmlinkMessages &messages, int result, int show, int dialog);
  int SendHeader(ProjectorLink &link, int request, int blockSize);
  void Abort(ProjectorLink &link);
  void CloseOpenDialog(HelmlinkMessages &messages);
  std::string SentName() const;

  int m_State = Complete;
  std::string m_Path;
  int m_Handle = -1;
  int m_Rotation = 0;
  int m_Total = 0;
  int m_Sent = 0;
  int m_Width = 0xFFFF;
  int m_Height = 0xFFFF;
  PicmillInformation m_Info{};
  std::string m_ConvertedPath;
  int m_StartTick = 0;
  int m_BlockSize = MaxBlockSize;
  int m_CallWidth = 0;
  int m_CallHeight = 0;
  bool m_DialogOpen = false;
  int m_Cancels = 0;
  std::array<bool, 2048> m_Supported{};
};
} // namespace helmlink
} // namespace kvx

#endif
