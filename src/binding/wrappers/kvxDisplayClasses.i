// The foundation and display classes as the Java side sees them: the
// object base, the two-float vector, the monitor layout, the displays and
// the display manager. Only what the front end calls is declared, in the
// order that numbers the overloads.
%{
#include "kvxBindingTypes.h"
#include "kvxDisplay.h"
#include "kvxDisplayCoordinates.h"
#include "kvxDisplayManager.h"
#include "kvxObject.h"
#include "kvxVector2.h"
#include "kvxWindowsDisplay.h"
#include "kvxWindowsGDIDisplay.h"
%}

namespace kvx
{
class Object
{
public:
  virtual void Release();
  virtual void Register() const;
  virtual void UnRegister() const;
  virtual int GetReferenceCount() const;
  void Print(std::ostream &os) const;
  virtual char const *GetClassName() const;
};

class Vector2
{
public:
  Vector2();
  Vector2(float const &x, float const &y);
  Vector2(float const *const xy);
  Vector2(Vector2 const &v);
  ~Vector2();
  float Getx() const;
  float Gety() const;
  float &Setx();
  float &Sety();
  void Set2Vec(float const &x, float const &y);
  void Set2VecInArray(float const *const xy);
  void Get2VecInArray(float *xy) const;
  void Get2Vec(float &x, float &y) const;
  void Get2Vec(double &x, double &y) const;
  bool IsInitialized() const;
  float Dot(Vector2 const &v) const;
  float MagnitudeSquared() const;
  void Normalize();
  double NormalizedDot(Vector2 const &v) const;
  float DistanceSquared(Vector2 const &v) const;
  bool ApproximateEqualsLINF(Vector2 const &v, float const &eps) const;
  %extend {
    bool ApproximateEqualsLINF(kvx::Vector2 const &v) const
    {
      return $self->ApproximateEqualsLINF(v, 0.0001f);
    }
  }
  static void GetBoundingBox(Vector2 const *points, int const &count, Vector2 &min, Vector2 &max);
};

class DisplayCoordinates : public Object
{
public:
  static DisplayCoordinates *New();
  char const *GetClassName() const;
  void Reset();
  void InitializeForAddingMonitors(int const &count);
  void AddClusterMonitor(int const &a, int const &b, int const &c, int const &d, int &e, int &f);
  virtual void SetDisplaysToBeUsed(int const &count, int const *list);
  int GetNumMonitorUsed() const;
  int const &GetTotalNumMonitorThatCouldBeUsed() const;
  unsigned int GetNumClusterMonitor() const;
  int GetNumMonitorInCluster(int const &cluster) const;
  int GetNumMonitorUsedInCluster(int const &cluster) const;
  void GetGlobalMonitorCoordinates(int const &i, int &left, int &top, int &right, int &bottom) const;
  %extend {
    // The same operation under the older name.
    void GetMonitorCoordinates(int const &i, int &left, int &top, int &right, int &bottom) const
    {
      $self->GetGlobalMonitorCoordinates(i, left, top, right, bottom);
    }
  }
  void GetGlobalMonitorCoordinatesAnyMonitor(int const &i, int &left, int &top, int &right,
                                             int &bottom) const;
  void GetClusterMonitorBoundingBox(int const &c, int &left, int &top, int &right, int &bottom) const;
  void GetFullWindowSize(int &left, int &top, int &right, int &bottom) const;
  virtual void GetFullWindowSizeLocalMachine(int &KVX_INT_CELL, int &KVX_INT_CELL, int &KVX_INT_CELL,
                                             int &KVX_INT_CELL) const;
  void GetNumMonitorPerRowAndColumn(int &perRow, int &perColumn) const;
  unsigned int GetWidth() const;
  unsigned int GetHeight() const;
};

class Display : public DisplayCoordinates
{
public:
  char const *GetClassName() const;
  virtual int Clear();
  virtual int GetColorOrder();
  virtual int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                        unsigned int const &x1, unsigned int const &y1, void *pixels);
  virtual int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                        unsigned int const &y1, void *pixels);
  virtual int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                        unsigned int const &y1, void *pixels);
  virtual int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
                       unsigned char const *const colour);
  virtual void ResetWarping();
  virtual int LoadTexture(char const *const file);
  virtual int DisplayMessage(char const *const text, int const &x, int const &y);
  virtual int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour,
                       int const &size);
  void Reset();
  int GetInputTextureWidth() const;
  int GetInputTextureHeight() const;
  void SetShowInitialLineImage(int const &on);
  int GetShowInitialLineImage() const;
};

class WindowsDisplay : public Display
{
public:
  char const *GetClassName() const;
  void SetWindowHandle(HWND const &window);
  HWND GetWindowHandle() const;
  void SetMonitorCoordinates();
};

class WindowsGDIDisplay : public WindowsDisplay
{
public:
  static WindowsGDIDisplay *New();
  char const *GetClassName() const;
  int Clear();
  int GetColorOrder();
  int PushBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels);
  int PushBytes(int const &monitor, unsigned int const &x0, unsigned int const &y0,
                unsigned int const &x1, unsigned int const &y1, void *pixels);
  int PullBytes(unsigned int const &x0, unsigned int const &y0, unsigned int const &x1,
                unsigned int const &y1, void *pixels);
  int DrawLine(int const &x0, int const &y0, int const &x1, int const &y1,
               unsigned char const *const colour);
  void ResetWarping();
  int LoadTexture(char const *const file);
  int DisplayMessage(char const *const text, int const &x, int const &y);
  int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour,
               int const &size);
  %extend {
    // The front end's default text size.
    int DrawText(wchar_t *text, int const &x, int const &y, unsigned char *const colour)
    {
      return $self->DrawText(text, x, y, colour, 24);
    }
    KVXLong Initialize(HWND const &window) { return $self->Initialize(window); }
    KVXLong Initialize() { return $self->Initialize(); }
    KVXLong Render() { return $self->Render(); }
    KVXLong Render(HDC dc) { return $self->Render(dc); }
  }
  virtual bool InitializedP();
  virtual void Uninitialize();
  KVXLong SetInputTextureMapSize(DWORD width, DWORD height);
  int SaveImageToFile(char const *file);
  void SetWireFrameMode(int const &on);
  int GetWireFrameMode() const;
  void SetEmulateResults(int const &on);
  int GetEmulateResults() const;
};

class DisplayManager : public Object
{
public:
  static DisplayManager *New();
  char const *GetClassName() const;
  void SetDisplay(Display *display);
  Display *GetDisplay() const;
  int GetTotalNumMonitorThatCouldBeUsed() const;
  void GetNumberedMonitorCoordinates(int const &monitor, int &KVX_INT_CELL, int &KVX_INT_CELL,
                                     int &KVX_INT_CELL, int &KVX_INT_CELL) const;
  void SetImageFileName(std::string const &name);
  virtual std::string GetImageFileName();
  void InitializeDisplayUseArrayFromClassInitializer();
  int ResetDisplaysUsedInfo();
  int SetDisplaysUsed(int const &a, int const &b);
  void ActivateUseOfComponentDisplaySubset();
  void DrawBigNumbersWithOneOffset();
  void ShowCameraFocusPattern();
  void ShowCameraFocusPattern(int which);
};
} // namespace kvx
