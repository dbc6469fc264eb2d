// kvx::DisplayManager holds the display that shows the calibration patterns
// and decides which of its monitors take part: a monitor-use array (1 used,
// 0 not) that the operator or the setting "DisplayUse" edits and that is
// handed to the display in one step. It draws two operator aids on the used
// monitors: their numbers in large digits and a camera focus pattern; both
// stay off while an edit has not been handed to the display.
//
//   auto m = kvx::MakeNew<kvx::DisplayManager>();
//   m->SetDisplay(display);
//   m->SetDisplaysUsed(1, 0);
//   m->ActivateUseOfComponentDisplaySubset();
//   m->DrawBigNumbersWithOneOffset();
#ifndef kvxDisplayManager_h
#define kvxDisplayManager_h

#include "kvxDisplay.h"
#include "kvxObject.h"

#include <string>

namespace kvx
{
class DisplayManager : public Object
{
  kvxTypeMacro(DisplayManager, Object);
  kvxNewMacro(DisplayManager);
  kvxNoCopyMacro(DisplayManager);

public:
  void SetDisplay(Display *display);
  Display *GetDisplay() const { return m_Display; }
  void SetImageFileName(std::string const &name) { m_ImageFileName = name; }
  virtual std::string GetImageFileName() { return m_ImageFileName; }

  // All monitors of the display; 0 without one.
  int GetTotalNumMonitorThatCouldBeUsed() const;
  // 1 without a display; otherwise every monitor used again (to be handed
  // over) and 0.
  int ResetDisplaysUsedInfo();
  // 1 without a display, 56 for a negative i, 55 for i not below the count.
  int SetDisplaysUsed(int const &i, int const &used);
  // Hands an edited array to the display.
  void ActivateUseOfComponentDisplaySubset();
  // The int list "DisplayUse", when it has one value per monitor.
  void InitializeDisplayUseArrayFromClassInitializer();
  // Monitor i of all monitors; -1 four times when there is none.
  void GetNumberedMonitorCoordinates(int const &i, int &left, int &top, int &right,
                                     int &bottom) const;
  int GetDisplayUseChanged() const { return m_DisplayUseChanged; }
  // The entry of monitor i, or -1 without the array or outside it.
  int GetDisplayUse(int const &i) const;

  void DrawBigNumbersWithOneOffset();
  void ShowCameraFocusPattern();
  // Clears the display, then the pattern on used monitor k only.
  void ShowCameraFocusPattern(int k);

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  DisplayManager();
  ~DisplayManager() override;

  void InitializeDisplayUseArray();
  void FocusPatternOn(int const &k);

  Display *m_Display = nullptr;
  int *m_DisplayUseArray = nullptr;
  int m_DisplayUseArrayLength = -1;
  int m_DisplayUseChanged = 0;
  std::string m_ImageFileName;
};
} // namespace kvx

#endif
