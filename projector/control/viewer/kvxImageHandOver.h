// kvx::helmlink::ImageHandOver shows a picture file on the LAN projector
// number N that the front end registered (registry key
// "Software\Vyr Projector Toolchest\LanSettings": LanName<N>, LanPort<N>,
// DrawWait, PJSetImageFileTimeout): it connects, runs the viewer transfer
// with the transfer's own acknowledgement time-outs and waits on the
// library's clock until the projector has drawn the picture. In one-block
// mode the connection stays open between calls until the last block.
//
//   int result = handOver.SetImageFile(link, messages, picmill, viewer, 1, "/tmp/p.bmp", 0);
#ifndef kvxImageHandOver_h
#define kvxImageHandOver_h

namespace kvx
{
namespace helmlink
{
class HelmlinkMessages;
class PicmillLibrary;
class ProjectorLink;
class ViewerTransfer;

class ImageHandOver
{
public:
  static constexpr char const *Key = "Software\\Vyr Projector Toolchest\\LanSettings";
  static constexpr int DefaultTimeoutMs = 7000;
  static constexpr int ConnectPollMs = 10;

  int SetImageFile(ProjectorLink &link, HelmlinkMessages &messages, PicmillLibrary &picmill,
                   ViewerTransfer &viewer, int projector, char const *path, int mode);

  // The connection kept for an unfinished transfer (-1 none) and its number.
  int KeptConnection() const { return m_Connection; }
  int KeptProjector() const { return m_Projector; }

private:
  void Forget(ProjectorLink &link);

  int m_Projector = 0;
  int m_Connection = -1;
};
} // namespace helmlink
} // namespace kvx

#endif
