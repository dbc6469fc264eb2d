// kvx::WindowBase holds the settings every window shares: name, position,
// size, mapping, erase, double buffering, off-screen flag, tiling and DPI.
// The operations that touch a real window are supplied by the subclasses.
//
//   window->SetTileScale(2, 3); int *tiled = window->GetSize(); // size x scale
#ifndef kvxWindowBase_h
#define kvxWindowBase_h

#include "kvxObject.h"

namespace kvx
{
class WindowBase : public Object
{
public:
  kvxTypeMacro(WindowBase, Object);
  void PrintSelf(std::ostream &os, Indent indent) const override;

  virtual void SetDisplayId(void *) = 0;
  virtual void SetWindowId(void *) = 0;
  virtual void SetParentId(void *) = 0;
  virtual void *GetGenericDisplayId() = 0;
  virtual void *GetGenericWindowId() = 0;
  virtual void *GetGenericParentId() = 0;
  virtual void *GetGenericContext() = 0;
  virtual void *GetGenericDrawable() = 0;
  virtual void SetWindowInfo(char *) = 0;
  virtual void SetParentInfo(char *) = 0;
  virtual int *GetPosition() { return m_Position; }
  virtual void SetPosition(int *xy) { this->SetPosition(xy[0], xy[1]); }
  virtual void SetPosition(int x, int y);
  // The tiled size: size times tile scale on each axis.
  virtual int *GetSize();
  virtual void SetSize(int *wh) { this->SetSize(wh[0], wh[1]); }
  virtual void SetSize(int width, int height);
  virtual int *GetScreenSize() = 0;
  virtual void MappedOn() { m_Mapped = 1; }
  virtual void MappedOff() { m_Mapped = 0; }
  virtual void EraseOn() { m_Erase = 1; }
  virtual void EraseOff() { m_Erase = 0; }
  virtual void DoubleBufferOn() { m_DoubleBuffer = 1; }
  virtual void DoubleBufferOff() { m_DoubleBuffer = 0; }
  // Logs the change; a null name leaves the window without one.
  virtual void SetWindowName(char const *name);
  virtual void Render() = 0;
  virtual unsigned char *GetPixelData(int x1, int y1, int x2, int y2, int front) = 0;
  // Only the flag: the switch itself belongs to the window that has one.
  virtual void OffScreenRenderingOn() { m_OffScreenRendering = 1; }
  virtual void OffScreenRenderingOff() { m_OffScreenRendering = 0; }
  virtual void MakeCurrent() {}

  void SetOffScreenRendering(int const &v) { m_OffScreenRendering = v; }
  int GetOffScreenRendering() const { return m_OffScreenRendering; }
  char const *GetWindowName() const { return m_WindowName; }
  void SetMapped(int const &v) { m_Mapped = v; }
  int GetMapped() const { return m_Mapped; }
  void SetErase(int const &v) { m_Erase = v; }
  int GetErase() const { return m_Erase; }
  void SetDoubleBuffer(int const &v) { m_DoubleBuffer = v; }
  int GetDoubleBuffer() const { return m_DoubleBuffer; }
  void SetDPI(int const &v) { m_DPI = v; }
  int GetDPI() const { return m_DPI; }
  void SetTileScale(int const &x, int const &y)
  {
    m_TileScale[0] = x;
    m_TileScale[1] = y;
  }
  void SetTileScale(int const *xy) { this->SetTileScale(xy[0], xy[1]); }
  void SetTileScale(int s) { this->SetTileScale(s, s); }
  int *GetTileScale() { return m_TileScale; }
  void GetTileScale(int &x, int &y) const
  {
    x = m_TileScale[0];
    y = m_TileScale[1];
  }

protected:
  WindowBase();
  ~WindowBase() override;
  void Modified() {}

  int m_OffScreenRendering = 0;
  char *m_WindowName = nullptr;
  int m_Size[2] = {0, 0};
  int m_Position[2] = {0, 0};
  int m_Mapped = 0;
  int m_Erase = 1;
  int m_DoubleBuffer = 0;
  int m_DPI = 120;
  double m_TileViewport[4] = {0, 0, 1, 1};
  int m_TileSize[2] = {0, 0};
  int m_TileScale[2] = {1, 1};

  kvxNoCopyMacro(WindowBase);
};
} // namespace kvx

#endif
