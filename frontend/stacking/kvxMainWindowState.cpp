#include "kvxMainWindowState.h"

namespace kvx
{
namespace frontend
{
MainWindowState &MainWindow()
{
  static MainWindowState state;
  return state;
}

void UpdateDataQWTmain()
{
  ++MainWindow().RowUpdates;
  if (MainWindow().UpdateRows)
  {
    MainWindow().UpdateRows();
  }
}
} // namespace frontend
} // namespace kvx
