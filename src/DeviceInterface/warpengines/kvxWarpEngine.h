// kvx::WarpEngine is the base of every driver for warping hardware: a box,
// projector or cluster computer that warps (and may blend) the video signal
// of one projector. The warp-engine manager creates one engine per configured
// connection, hands it its display, the display signal resolution and the
// overlap geometry, and drives it through the operations below.
//
//   engine->SetDisplay(display);
//   int err = engine->Initialize("COM3");
//   if (!err) err = engine->SetEngineIndex(i);
//   if (!err) err = engine->Update();
#ifndef kvxWarpEngine_h
#define kvxWarpEngine_h

#include "kvxErrorCode.h"
#include "kvxHardwareObject.h"
#include "kvxVector2.h"

namespace kvx
{
class Display;

class WarpEngine : public HardwareObject
{
public:
  kvxTypeMacro(WarpEngine, HardwareObject);

  // Longest file name or connection text, terminator not counted.
  static constexpr int MaxNameLength = 260;
  static constexpr int NumColorFileNames = 3;

  // Keeps the connection text and marks the engine initialized; 1 (nothing
  // kept, not initialized) for a null text or one longer than 260 characters.
  // Every driver calls this first and stops on its failure.
  virtual int Initialize(char const *connection);
  // Gives up the connection; later operations reopen it when they need it.
  virtual int Disconnect() = 0;
  // Makes i the hardware id and derives the driver's warp-data file from it.
  virtual int SetEngineIndex(int index) = 0;
  virtual int GetWarpingEnabled(int &on) = 0;
  virtual int GetBlendingEnabled(int &on) = 0;
  // Custom warp on (uploading it where the hardware needs that), or identity.
  virtual int WarpOn() = 0;
  virtual int WarpOff() = 0;
  virtual int BlendOn() = 0;
  virtual int BlendOff() = 0;
  virtual int BlankOutput() = 0;
  virtual int UnBlankOutput() = 0;
  // The four corners of the warped area in input pixels: top-left,
  // top-right, bottom-left, bottom-right.
  virtual int GetCorners(Vector2 corners[4]) = 0;
  // The overlap quadrilateral (same corner order) shared with the neighbour
  // in `direction`: 0 left, 1 right, 2 above, 3 below.
  virtual int SetOverlap(Vector2 quad[4], int direction) = 0;
  virtual int TuneMeshInTextureSpace(char const *tuningFile);
  // Computes and uploads the warp (and blend) data.
  virtual int Update();

  int GetInResX() const { return m_InResX; }
  int GetInResY() const { return m_InResY; }
  int GetOutResX() const { return m_OutResX; }
  int GetOutResY() const { return m_OutResY; }
  void SetDisplaySignalResolution(int x, int y)
  {
    m_DisplaySignalResX = x;
    m_DisplaySignalResY = y;
  }
  int GetDisplaySignalResX() const { return m_DisplaySignalResX; }
  int GetDisplaySignalResY() const { return m_DisplaySignalResY; }
  void SetEnableBlending(bool const &on) { m_EnableBlending = on; }
  bool GetEnableBlending() const { return m_EnableBlending; }
  void SetXScale(double const &v) { m_XScale = v; }
  void SetXShift(double const &v) { m_XShift = v; }
  void SetYScale(double const &v) { m_YScale = v; }
  void SetYShift(double const &v) { m_YShift = v; }
  double GetXScale() const { return m_XScale; }
  double GetXShift() const { return m_XShift; }
  double GetYScale() const { return m_YScale; }
  double GetYShift() const { return m_YShift; }
  void SetPerColorGeometry(int const &v) { m_PerColorGeometry = v; }
  int GetPerColorGeometry() const { return m_PerColorGeometry; }
  void SetWarpNumber(int const &v) { m_WarpNumber = v; }
  int GetWarpNumber() const { return m_WarpNumber; }
  // Counted replacement of the display whose output this engine corrects.
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  int GetWarpEngineID() const { return m_HardwareId; }

  // 0; 3 (nothing copied) for a null name or one longer than 260 characters.
  int SetFileName(char const *name);
  // Entry i (0 to 2) of the per-colour names; 3 also for another i.
  int SetFileName(char const *name, int i);
  char const *GetFileName() const { return m_FileName; }
  char const *GetFileName(int i) const;
  char const *GetPortName() const { return m_PortName; }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    HardwareObject::PrintSelf(os, indent);
  }

protected:
  WarpEngine();
  ~WarpEngine() override;

  char m_FileName[MaxNameLength + 1];
  char m_FileNames[NumColorFileNames][MaxNameLength + 1];
  char m_PortName[MaxNameLength + 1];
  int m_InResX = 0;
  int m_InResY = 0;
  int m_OutResX = 0;
  int m_OutResY = 0;
  int m_GridColumns = 0;
  int m_GridRows = 0;
  bool m_EnableBlending = false;
  double m_XScale = 1.0;
  double m_YScale = 1.0;
  double m_XShift = 0.0;
  double m_YShift = 0.0;
  int m_DisplaySignalResX = 0;
  int m_DisplaySignalResY = 0;
  int m_WarpNumber = 0;
  int m_PerColorGeometry = -1;
  Display *m_Display = nullptr;

private:
  kvxNoCopyMacro(WarpEngine);
};
} // namespace kvx

#endif
