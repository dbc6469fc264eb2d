// kvx::ImageAnywhereWarpEngine drives a Silicon Optix Image Anywhere warping
// box over a serial line. The calibration's reverse warp grid is scaled,
// shifted (and optionally tuned), turned into the box's coefficient maps by
// the Silicon Optix helper programs and flashed into one of the box's warp
// memories in checksummed chunks; pan and zoom, the edge blend and the warp
// selection are 9-character text commands, each confirmed with "X" LF CR.
//
//   kvx::ImageAnywhereWarpEngine *box = kvx::ImageAnywhereWarpEngine::New();
//   int err = box->Initialize("COM3");          // powered, identity warp, blend off
//   if (!err) err = box->SetEngineIndex(0);     // <information>SiliconOptix-reverse0.txt
//   if (!err) err = box->Update();               // maps flashed into warp memory 1
//   if (!err) err = box->WarpOn();               // A00Fjc000
#ifndef kvxImageAnywhereWarpEngine_h
#define kvxImageAnywhereWarpEngine_h

#include "kvxWarpEngine.h"

#include <string>
#include <vector>

namespace kvx
{
class DeprecatedSerialPort;

class ImageAnywhereWarpEngine : public WarpEngine
{
public:
  kvxTypeMacro(ImageAnywhereWarpEngine, WarpEngine);
  static ImageAnywhereWarpEngine *New();

  int Initialize(char const *connection) override;
  int Disconnect() override;
  int SetEngineIndex(int index) override;
  int GetWarpingEnabled(int &on) override;
  int GetBlendingEnabled(int &on) override;
  // Selects the custom warp memory.
  int WarpOn() override;
  // Pan and zoom reset, then the identity map.
  int WarpOff() override;
  int BlendOn() override;
  int BlendOff() override;
  int BlankOutput() override;
  int UnBlankOutput() override;
  // The four corner points of the warp-data grid.
  int GetCorners(Vector2 corners[4]) override;
  int SetOverlap(Vector2 quad[4], int direction) override;
  // Writes a tuned copy of the warp-data grid, used by later updates.
  int TuneMeshInTextureSpace(char const *tuningFile) override;
  int Update() override;

  // The serial port type of a port name: "COM" names of 4 or 5 characters
  // are always local ports; any other name uses the setting "SerialPortType".
  static std::string SerialPortTypeFor(std::string const &portName);

  // Flash layout: warp memory n lies at (n + 736) x 131072.
  static unsigned BaseAddress(int memory) { return unsigned(memory + 736) << 17; }
  static constexpr unsigned XMapOffset = 138;
  static constexpr unsigned YMapOffset = 0x4000;
  static constexpr int ChunkPayload = 1024;

  // The erase chunk of a memory and a data chunk, both without checksum.
  static std::string EraseChunk(int memory);
  static std::string DataChunk(unsigned address, std::string const &payload);
  // The selection command of memory `raise` - 1 ("A00Fja000" with its sixth
  // character raised).
  static std::string SelectCommand(int raise);
  // The edge mask digit of the sides that blend, or 0 for none.
  static char EdgeMask(bool left, bool right, bool top, bool bottom);

  int SendCommand(std::string const &command);
  int SendChunk(std::string const &chunk);
  // The file in chunks of 1024 payload bytes from `address`, then one last
  // (possibly empty) chunk.
  int SendFile(std::string const &path, unsigned address);

  std::string const &GetBaseName() const { return m_BaseName; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ImageAnywhereWarpEngine();
  ~ImageAnywhereWarpEngine() override;

  // The older serial port of `type`.
  virtual DeprecatedSerialPort *NewSerialPort(std::string const &type);
  // The box's error: `code` with "ImageAnywhere box for display <n>, <port>: <message>".
  int BoxError(int code);
  int ReadReply(std::string &reply, int size);
  int EraseMemory(int memory);
  int SendFileHeader(unsigned address);
  int UploadIdentity();
  int ResetPanAndZoom();
  int Transform();
  int CreateMaps();
  int PanAndZoom();
  int EdgeBlend();

  DeprecatedSerialPort *m_SerialPort = nullptr;
  std::string m_BaseName;
  std::string m_WarpFileX;
  std::string m_WarpFileY;
  std::string m_TunedFile;
  std::string m_TransformedFile;
  bool m_Warping = false;
  bool m_Blending = false;
  bool m_Blanked = false;
  // Overlap bounds, -1 where there is no neighbour: left low and high x,
  // right low and high x, top low and high y, bottom low and high y.
  double m_Overlap[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Pan and zoom: left offset, right edge, top offset, bottom edge.
  double m_Extent[4] = {2147483647.0, 2147483647.0, 2147483647.0, 2147483647.0};

private:
  kvxNoCopyMacro(ImageAnywhereWarpEngine);
};
} // namespace kvx

#endif
