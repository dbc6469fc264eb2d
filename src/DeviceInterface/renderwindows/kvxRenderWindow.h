// kvx::RenderWindow adds the rendering settings of a window (borders, full
// screen, stereo, smoothing, alpha planes, sub-frames, abort handling) and
// the interface of pixel access; the OpenGL windows supply the drawing.
//
//   window->Start(); /* draw */ window->Frame();
//   unsigned char *rgb = window->GetPixelData(0, 0, w - 1, h - 1, 1);
#ifndef kvxRenderWindow_h
#define kvxRenderWindow_h

#include "kvxWindowBase.h"

namespace kvx
{
class RenderWindow : public WindowBase
{
public:
  kvxTypeMacro(RenderWindow, WindowBase);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  enum StereoTypes
  {
    StereoCrystalEyes = 1,
    StereoRedBlue = 2,
    StereoInterlaced = 3,
    StereoLeft = 4,
    StereoRight = 5,
    StereoDresden = 6,
    StereoAnaglyph = 7
  };

  // Clears the abort, never-rendered and in-render flags; draws nothing.
  void Render() override;

  virtual void Start() = 0;
  virtual void Finalize() = 0;
  virtual void Frame() = 0;
  // Writes a held result frame back over the whole window, then Frame().
  virtual void CopyResultFrame();
  virtual void HideCursor() = 0;
  virtual void ShowCursor() = 0;
  virtual void SetCursorPosition(int, int) {}
  virtual void SetFullScreen(int) = 0;
  virtual void FullScreenOn() { this->SetFullScreen(1); }
  virtual void FullScreenOff() { this->SetFullScreen(0); }
  virtual void BordersOn() { m_Borders = 1; }
  virtual void BordersOff() { m_Borders = 0; }
  virtual void StereoCapableWindowOn() { this->SetStereoCapableWindow(1); }
  virtual void StereoCapableWindowOff() { this->SetStereoCapableWindow(0); }
  virtual void SetStereoCapableWindow(int v);
  virtual void StereoRenderOn() { this->SetStereoRender(1); }
  virtual void StereoRenderOff() { this->SetStereoRender(0); }
  virtual void AlphaBitPlanesOn() { m_AlphaBitPlanes = 1; }
  virtual void AlphaBitPlanesOff() { m_AlphaBitPlanes = 0; }
  virtual void PointSmoothingOn() { m_PointSmoothing = 1; }
  virtual void PointSmoothingOff() { m_PointSmoothing = 0; }
  virtual void LineSmoothingOn() { m_LineSmoothing = 1; }
  virtual void LineSmoothingOff() { m_LineSmoothing = 0; }
  virtual void PolygonSmoothingOn() { m_PolygonSmoothing = 1; }
  virtual void PolygonSmoothingOff() { m_PolygonSmoothing = 0; }
  virtual void WindowRemap() = 0;
  virtual void SwapBuffersOn() { m_SwapBuffers = 1; }
  virtual void SwapBuffersOff() { m_SwapBuffers = 0; }
  // Rectangles are inclusive, corners in either order; 0 on success.
  virtual int SetPixelData(int x1, int y1, int x2, int y2, unsigned char *rgb, int front) = 0;
  virtual float *GetRGBAPixelData(int x1, int y1, int x2, int y2, int front) = 0;
  virtual int SetRGBAPixelData(int x1, int y1, int x2, int y2, float *rgba, int front,
                               int blend) = 0;
  virtual void ReleaseRGBAPixelData(float *data) = 0;
  virtual unsigned char *GetRGBACharPixelData(int x1, int y1, int x2, int y2, int front) = 0;
  virtual int SetRGBACharPixelData(int x1, int y1, int x2, int y2, unsigned char *rgba, int front,
                                   int blend) = 0;
  virtual int GetZbufferData(int x1, int y1, int x2, int y2, float *z) = 0;
  virtual float *GetZbufferData(int x1, int y1, int x2, int y2) = 0;
  virtual int SetZbufferData(int x1, int y1, int x2, int y2, float *z) = 0;
  // Resets the current sub-frame when it no longer fits.
  virtual void SetSubFrames(int n);
  virtual int CheckAbortStatus() { return m_AbortRender; }
  virtual void IsPickingOn() { m_IsPicking = 1; }
  virtual void IsPickingOff() { m_IsPicking = 0; }
  virtual int GetEventPending() = 0;
  virtual int CheckInRenderStatus() { return m_InRender; }
  virtual void ClearInRenderStatus() { m_InRender = 0; }
  virtual void SetNextWindowId(void *) = 0;
  virtual void SetNextWindowInfo(char *) = 0;
  virtual void SetForceMakeCurrent() {}
  virtual char const *ReportCapabilities() { return "Not Implemented"; }
  virtual int SupportsOpenGL() { return 0; }
  virtual int IsDirect() { return 0; }
  virtual int GetDepthBufferSize() = 0;

  void SetBorders(int const &v) { m_Borders = v; }
  int GetBorders() const { return m_Borders; }
  int GetFullScreen() const { return m_FullScreen; }
  void SetPointSmoothing(int const &v) { m_PointSmoothing = v; }
  int GetPointSmoothing() const { return m_PointSmoothing; }
  void SetLineSmoothing(int const &v) { m_LineSmoothing = v; }
  int GetLineSmoothing() const { return m_LineSmoothing; }
  void SetPolygonSmoothing(int const &v) { m_PolygonSmoothing = v; }
  int GetPolygonSmoothing() const { return m_PolygonSmoothing; }
  // Ignored for CrystalEyes without a stereo-capable window.
  void SetStereoRender(int v);
  int GetStereoRender() const { return m_StereoRender; }
  void SetStereoType(int const &v) { m_StereoType = v; }
  int GetStereoType() const { return m_StereoType; }
  void SetStereoTypeToCrystalEyes() { m_StereoType = StereoCrystalEyes; }
  void SetStereoTypeToRedBlue() { m_StereoType = StereoRedBlue; }
  void SetStereoTypeToInterlaced() { m_StereoType = StereoInterlaced; }
  void SetStereoTypeToLeft() { m_StereoType = StereoLeft; }
  void SetStereoTypeToRight() { m_StereoType = StereoRight; }
  void SetStereoTypeToDresden() { m_StereoType = StereoDresden; }
  void SetStereoTypeToAnaglyph() { m_StereoType = StereoAnaglyph; }
  char const *GetStereoTypeAsString() const;
  int GetStereoStatus() const { return m_StereoStatus; }
  int GetStereoCapableWindow() const { return m_StereoCapableWindow; }
  void SetAlphaBitPlanes(int const &v) { m_AlphaBitPlanes = v; }
  int GetAlphaBitPlanes() const { return m_AlphaBitPlanes; }
  void SetAAFrames(int const &v) { m_AAFrames = v; }
  int GetAAFrames() const { return m_AAFrames; }
  void SetFDFrames(int const &v) { m_FDFrames = v; }
  int GetFDFrames() const { return m_FDFrames; }
  int GetSubFrames() const { return m_SubFrames; }
  int GetCurrentSubFrame() const { return m_CurrentSubFrame; }
  void SetSwapBuffers(int const &v) { m_SwapBuffers = v; }
  int GetSwapBuffers() const { return m_SwapBuffers; }
  double GetDesiredUpdateRate() const { return m_DesiredUpdateRate; }
  void SetAbortRender(int const &v) { m_AbortRender = v; }
  int GetAbortRender() const { return m_AbortRender; }
  void SetInAbortCheck(int const &v) { m_InAbortCheck = v; }
  int GetInAbortCheck() const { return m_InAbortCheck; }
  int GetNeverRendered() const { return m_NeverRendered; }
  void SetNumberOfLayers(int const &v) { m_NumberOfLayers = v; }
  int GetNumberOfLayers() const { return m_NumberOfLayers; }
  void SetCurrentCursor(int const &v) { m_CurrentCursor = v; }
  int GetCurrentCursor() const { return m_CurrentCursor; }
  void SetIsPicking(int const &v) { m_IsPicking = v; }
  int GetIsPicking() const { return m_IsPicking; }
  void SetAnaglyphColorSaturation(float const &v) { m_AnaglyphColorSaturation = v; }
  float GetAnaglyphColorSaturation() const { return m_AnaglyphColorSaturation; }
  void SetAnaglyphColorMask(int const &left, int const &right)
  {
    m_AnaglyphColorMask[0] = left;
    m_AnaglyphColorMask[1] = right;
  }
  void SetAnaglyphColorMask(int const *lr) { this->SetAnaglyphColorMask(lr[0], lr[1]); }
  int *GetAnaglyphColorMask() { return m_AnaglyphColorMask; }
  void GetAnaglyphColorMask(int &left, int &right) const
  {
    left = m_AnaglyphColorMask[0];
    right = m_AnaglyphColorMask[1];
  }

protected:
  RenderWindow();
  ~RenderWindow() override;

  int m_Borders = 1;
  int m_FullScreen = 0;
  // The screen before full screen: x, y, width, height, borders.
  int m_OldScreen[5] = {0, 0, 300, 300, 1};
  int m_PointSmoothing = 0;
  int m_LineSmoothing = 0;
  int m_PolygonSmoothing = 0;
  int m_StereoRender = 0;
  int m_StereoType = StereoRedBlue;
  int m_StereoStatus = 0;
  int m_StereoCapableWindow = 0;
  int m_AlphaBitPlanes = 0;
  unsigned char *m_AccumulationBuffer = nullptr;
  int m_AccumulationBufferSize = 0;
  int m_AAFrames = 0;
  int m_FDFrames = 0;
  int m_SubFrames = 0;
  int m_CurrentSubFrame = 0;
  unsigned char *m_ResultFrame = nullptr;
  int m_SwapBuffers = 1;
  double m_DesiredUpdateRate = 0.0001;
  int m_AbortRender = 0;
  int m_InAbortCheck = 0;
  int m_InRender = 0;
  int m_NeverRendered = 1;
  int m_NumberOfLayers = 1;
  int m_CurrentCursor = 0;
  int m_IsPicking = 0;
  float m_AnaglyphColorSaturation = 0.65f;
  int m_AnaglyphColorMask[2] = {4, 3};
};
} // namespace kvx

#endif
