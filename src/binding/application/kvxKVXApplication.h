// KVXApplication is the object through which the Java calibration front end
// runs a calibration: it loads the engine's configuration for this library's
// folder, owns the calibration sequence, keeps the mode the Java side sets,
// steps the task sequence at every Update, lets the operator edit the four
// keystone corners and a grid of control points, creates and checks
// projector connections, hands the output representations to calibration
// control and leaves errors for the front-end program (registry and message
// file). Abstract: window, painting and the movie player come from
// kvx::KVXGDIApplication. Not reference counted; Release gives up what it
// holds, deletion destroys it.
//
//   KVXApplication *app = new kvx::KVXGDIApplication;
//   app->Initialize(window);  app->SetMode(CalibrateSystem);
//   while (!app->GetCalibrationSequence()->IsDone()) app->Update();
#ifndef kvxKVXApplication_h
#define kvxKVXApplication_h

#include "kvxFullModelName.h"
#include "kvxOrderedQuadrilateral.h"
#include "kvxVector2.h"

#include <cstdint>
#include <string>

namespace kvx
{
class CalibrationSequence;
class ControlPoints;
class WindowsGDIDisplay;
} // namespace kvx

// Application modes (the low byte) and the flag that draws projector numbers.
enum KVXApplicationMode
{
  SetupProjectors = 0,
  FillRegion = 1,
  CalibrateSystem = 2,
  DisplayImage = 3,
  ShowDisplayIDs = 256
};

class KVXApplication
{
public:
  // The native window of the Java canvas: an X11 drawable in 64 bits.
  using WindowHandle = uint64_t;

  virtual ~KVXApplication();

  virtual int Initialize(WindowHandle const &window) = 0;
  // Frees the sequence and the control-point editor; the object stays.
  virtual void Release();
  virtual void SetMode(int const &mode);
  virtual int &GetMode() { return m_Mode; }
  // One step: the error code of the step, 0 for success.
  virtual int Update();
  virtual void Paint() = 0;
  virtual int ShowImage(char const *file);

  virtual void KeyboardSelectKeyStonePoint(int const &index);
  // direction 0 left, 1 right, 2 up, 3 down; a step of 10 when fast, else 1.
  virtual void MoveKeyStonePoint(int const &direction, bool const &fast);
  // 1 when a corner closer than 20 pixels was grabbed.
  virtual int MouseSelectKeyStonePoint(uint16_t const &x, uint16_t const &y);
  virtual void MouseSetKeyStonePoint(uint16_t const &x, uint16_t const &y);
  virtual kvx::Vector2 GetClosestKeyStonePoint(uint16_t const &x, uint16_t const &y);
  virtual void SetDefaultKeyStonePointPositions(uint32_t const &width, uint32_t const &height);
  virtual void SetKeyStonePointPosition(int const &index, uint16_t const &x, uint16_t const &y);
  virtual int FinishSettingKeystonePoints();
  virtual void SelectNextControlPoint();
  virtual void SelectControlPointById(int const &id);
  // The index of the point closer than 50 pixels, or -1.
  virtual int SelectControlPointByPosition(int const &x, int const &y);
  virtual void SetCurrentControlPointPosition(int const &x, int const &y);
  virtual void TranslateControlPoint(int const &direction, bool const &fast);
  virtual int FinishSettingControlPoints();
  virtual void SetControlPointsGrid(int const &numx, int const &numy);
  virtual void SetDefaultControlPointPositions(uint32_t const &width, uint32_t const &height);
  virtual int PrepareForParallelProjectorConnectionInit(int const &n);
  // Tries max(1, attempts) times; true on the first success.
  virtual bool CreateNewProjectorConnection(int const &index, FullModelName const &model,
                                            std::wstring const &address, int const &attempts);
  virtual bool VisualVerifyProjectorConnection(int const &index);
  // The names before the first empty string, each kept to the low byte of
  // every unit (the names are ASCII).
  virtual int SetOutputRepresentations(std::wstring const *names);
  virtual int LaunchMoviePlayer(std::wstring player, std::wstring a, std::wstring b,
                                std::wstring c) = 0;
  virtual void DisplayMessage(std::wstring const &text);

  // 0 gives 1; any other number is the window of Initialize.
  int UnsignedLongInitialize(unsigned long const &window);
  kvx::CalibrationSequence *GetCalibrationSequence() const { return m_Sequence; }

  // The error hand-off to the front-end program: LastError and
  // LastErrorMessage under its registry key (opened, never created), and the
  // message file "LastErrorMessage" in the information folder.
  int WriteMessageToRegistry(int const &code, std::wstring const &text);
  int WriteMessageToFile(std::wstring const &text);
  int DeleteMessageFile();

  // Readouts for the Java side's own drawing and for tests.
  kvx::OrderedQuadrilateral const &GetKeyStoneCorners() const { return m_Corners; }
  kvx::ControlPoints *GetControlPoints() const;
  int GetSelectedControlPoint() const;
  int GetKeyboardSelectedKeyStonePoint() const { return m_KeyboardCorner; }
  int GetMouseSelectedKeyStonePoint() const { return m_MouseCorner; }
  bool IsRunning() const { return m_Running != 0; }

protected:
  KVXApplication();
  KVXApplication(KVXApplication const &) = delete;
  KVXApplication &operator=(KVXApplication const &) = delete;

  struct ControlPointEditor;

  void LoadKeyStoneCorners(uint32_t const &width, uint32_t const &height);
  void LoadControlPoints(uint32_t const &width, uint32_t const &height);
  void DisplaySize(uint32_t &width, uint32_t &height) const;
  bool IsEditingControlPoints() const;
  static void Step(kvx::Vector2 &point, int const &direction, bool const &fast);

  WindowHandle m_WindowHandle = 0;
  kvx::CalibrationSequence *m_Sequence = nullptr;
  int m_MouseCorner = -1;
  int m_KeyboardCorner = -1;
  kvx::OrderedQuadrilateral m_Corners;
  ControlPointEditor *m_Editor = nullptr;
  int m_Running = 0;
  kvx::WindowsGDIDisplay *m_Display = nullptr;
  int m_Mode = 0;
  bool m_ClearOnProjectorSetup = true;
};

#endif
