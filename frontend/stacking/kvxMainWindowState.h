// The main window's state that the stacking correction reads and writes,
// kept apart from its widgets: the editing grid and its lists (from which
// the correction-data block is built), the operator's choices (save
// destination, image boundary, ratio, master projector) and the hook by
// which the workflow asks the window to show its rows again. The window
// shows and edits this state; tests drive it directly.
//
//   kvx::frontend::MainWindow().BoundaryChoice = 1; // the first optBoundary
#ifndef kvxMainWindowState_h
#define kvxMainWindowState_h

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
struct MainWindowState
{
  // Editing grid: columns, rows, and the input picture's size in pixels.
  int16_t GRIDX = 1024;
  int16_t GRIDY = 768;
  double GridWidth = 1024;
  double GridHeight = 768;
  // Each list has one spare slot beyond its last element.
  std::vector<double> GridAxisX;
  std::vector<double> GridAxisY;
  std::vector<double> GridBaseX;
  std::vector<double> GridBaseY;
  std::vector<float> SendPointX;
  std::vector<float> SendPointY;

  // The choices: item data of the selected cmbSaveDestination entry, the
  // set optBoundary button (1 to 3), the ratio edits and the item data of
  // the selected cmbMasterProjector entry.
  int16_t SaveDestinationChoice = 1;
  int16_t BoundaryChoice = 1;
  std::string RatioWidthText = "4";
  std::string RatioHeightText = "3";
  int16_t MasterChoice = 1;

  // UpdateDataQWTmain: the window shows its rows again.
  std::function<void()> UpdateRows;
  int32_t RowUpdates = 0;
};

MainWindowState &MainWindow();
// Asks the window to show the rows again.
void UpdateDataQWTmain();
} // namespace frontend
} // namespace kvx

#endif
