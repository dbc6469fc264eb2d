// kvx::BarcoSIM5WarpEngine drives the warping module of a Barco SIM5
// projector over TCP: framed commands (FE, address, command, escaped data and
// checksum, FF), each answered by the acknowledgement FE 01 00 06 07 FF and a
// reply frame. The warp is a 17 x 17 table of x and y displacements written
// into the module's current warp block; the edge blend is a bitmap uploaded
// by FTP before the blend is switched on.
//
//   kvx::BarcoSIM5WarpEngine *barco = kvx::BarcoSIM5WarpEngine::New();
//   int err = barco->Initialize("192.168.0.40");  // port "BarcoTCPPortNumber"
//   if (!err) err = barco->SetEngineIndex(0);     // <calibration>Barco-forward0.txt
//   if (!err) err = barco->Update();               // warp on, then blend on
#ifndef kvxBarcoSIM5WarpEngine_h
#define kvxBarcoSIM5WarpEngine_h

#include "kvxWarpEngine.h"

#include <string>
#include <vector>

namespace kvx
{
class TCPSocket2;

class BarcoSIM5WarpEngine : public WarpEngine
{
public:
  kvxTypeMacro(BarcoSIM5WarpEngine, WarpEngine);
  static BarcoSIM5WarpEngine *New();

  int Initialize(char const *connection) override;
  // Every command connects on its own: nothing to give up.
  int Disconnect() override;
  int SetEngineIndex(int index) override;
  int GetWarpingEnabled(int &on) override;
  int GetBlendingEnabled(int &on) override;
  // Loads the warp-data file and writes its tables into the warp block.
  int WarpOn() override;
  // Writes all-zero tables: the identity warp.
  int WarpOff() override;
  // The blend command, then the blend bitmap onto the module's FTP server.
  int BlendOn() override;
  int BlendOff() override;
  int BlankOutput() override;
  int UnBlankOutput() override;
  // The unit square.
  int GetCorners(Vector2 corners[4]) override;
  int SetOverlap(Vector2 quad[4], int direction) override;
  // WarpOn, then BlendOn.
  int Update() override;

  // Size of the two tables.
  static constexpr int TableColumns = 17;
  static constexpr int TableRows = 17;
  // The warp block keeps its own header before the tables.
  static constexpr int BlockHeaderSize = 76;
  using Table = std::vector<short>;

  // Reads the tables of a warp-data file: comment and empty lines skipped,
  // 17 rows of x, then 17 rows of y; entries a short file lacks are 0.
  // 0, or 25 when the file cannot be opened.
  static int ReadWarpFile(char const *fileName, Table &x, Table &y);

  // The last reply held, from the first byte of the acknowledgement.
  std::vector<unsigned char> const &GetReply() const { return m_Reply; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  BarcoSIM5WarpEngine();
  ~BarcoSIM5WarpEngine() override;

  // One frame out, its acknowledgement and reply in; 0, 47 before
  // Initialize, the transport's code, or 137 without the acknowledgement.
  int Exchange(std::string const &command, std::string const &data);
  int ExchangeOnOpenConnection(std::string const &command, std::string const &data);
  // An exchange whose reply must hold 00 01 at positions 8 and 9, else 124.
  int ConfirmedExchange(std::string const &command, std::string const &data);
  int QueryWarpNumber(int &n);
  int WriteTables(Table const &x, Table const &y);
  void UploadBlend(std::string const &localFile);

  int m_TCPPortNumber = 6363;
  unsigned char m_DeviceAddress = 0;
  TCPSocket2 *m_Communication = nullptr;
  bool m_Warping = false;
  bool m_Blending = false;
  int m_Columns = TableColumns;
  int m_Rows = TableRows;
  std::vector<unsigned char> m_Reply;

private:
  kvxNoCopyMacro(BarcoSIM5WarpEngine);
};
} // namespace kvx

#endif
