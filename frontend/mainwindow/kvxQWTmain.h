// The front end's main window QWTmain: the four projector rows (address
// boxes that only the search and the settings fill, the name shortened to
// its label with the whole name as tool tip, the panel resolution), the
// correction memory, the calibration mode with the master projector and the
// ratio, "Next..." and "Exit", and the File, Options and Help menus. It
// shows the settings record and the main window's state (the choices the
// stacking correction reads) and writes them back; the workflow asks it to
// show the rows again through the state's UpdateRows hook. The buttons
// Search, Resend, Initialize and Apply stay hidden; only Search has a
// handler.
//
//   kvx::frontend::QWTmain window;
//   window.show(); // loads: layout, rows locked, settings shown, captions
#ifndef kvxQWTmain_h
#define kvxQWTmain_h

#include "kvxFileDialogs.h"

#include <QMainWindow>
#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace kvx
{
namespace frontend
{
class QWTmain : public QMainWindow
{
public:
  explicit QWTmain(QWidget *parent = nullptr);
  ~QWTmain() override;

  // Public operations.
  bool UpdateDataQWTmain(bool &save);
  void SetAutoCheck() {}
  void LanIPAddressStrSet(std::string const &address, int row);
  void ShowStatusCode(int32_t code, bool shown);
  void HideStatusCode();
  void LockAddressRows(bool locked);
  void InitMainWindow();
  void ArrangeMainWindow();

  // Handlers.
  void Form_Load();
  void Form_Unload();
  void cmdCorrection_Click();
  void cmdEnd_Click();
  void cmdSearch_Click();
  void menu_file_Click();
  void menu_file_open_Click();
  void menu_file_saveas_Click();
  void menu_file_exit_Click();
  void menu_opt_Click();
  void menu_opt_setting_Click();
  void menu_opt_camera_Click();
  void menu_opt_geometriccorrection_Click();
  void menu_help_doc_Click();
  void menu_help_about_Click();
  void menu_help_helpversion_Click();
  void optBoundary_Click(int index);

  // The form field that keeps a second run or dialog from starting.
  bool WindowBusy = false;

  QLineEdit *txtIpInp(int index) const { return m_txtIpInp[size_t(index)]; }
  QLabel *lblProjector(int row) const { return m_lblProjector[size_t(row)]; }
  QLabel *lblPanel(int row) const { return m_lblPanel[size_t(row)]; }
  QFrame *picIpInp(int row) const { return m_picIpInp[size_t(row)]; }
  QComboBox *cmbSaveDestination(int row) const { return m_cmbSaveDestination[size_t(row)]; }
  QRadioButton *optBoundary(int index) const { return m_optBoundary[size_t(index)]; }
  QComboBox *cmbMasterProjector() const { return m_cmbMasterProjector; }
  QLineEdit *edtRatioWidth() const { return m_edtRatioWidth; }
  QLineEdit *edtRatioHeight() const { return m_edtRatioHeight; }
  QLabel *lblStatus() const { return m_lblStatus; }
  QPushButton *cmdCorrection() const { return m_cmdCorrection; }
  QPushButton *cmdEnd() const { return m_cmdEnd; }
  QPushButton *cmdSearch() const { return m_cmdSearch; }
  QAction *menu_file_saveas() const { return m_menu_file_saveas; }
  QAction *menu_opt_geometriccorrection() const { return m_menu_opt_geometriccorrection; }
  forms::FileDialog &open_comdlg() { return m_open_comdlg; }
  forms::FileDialog &save_comdlg() { return m_save_comdlg; }

protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildControls();
  void BuildMenus();
  // Grows what the fonts and captions made too small, and the window.
  void FitToContents();
  // Puts the frame at m_Placed once a window manager's frame is known.
  void KeepPlace();
  void ShowRow(int row);
  // The choices as the workflow reads them.
  void StoreChoices();
  // The search dialog; true when the operator connected.
  bool RunSearch();
  void RunGuarded(std::function<void()> const &run);

  bool m_Loaded = false;
  bool m_Unloaded = false;
  // Where the frame's top left is to be, until a window manager's frame
  // is known and there.
  std::optional<QPoint> m_Placed;
  QFrame *m_fraMain = nullptr;
  std::array<QFrame *, 4> m_picIpInp{};
  std::array<QLineEdit *, 16> m_txtIpInp{};
  std::array<QLabel *, 12> m_lblIpInp{};
  std::array<QLabel *, 4> m_lblProjectorNumber{};
  std::array<QLabel *, 4> m_lblProjector{};
  std::array<QLabel *, 4> m_lblPanel{};
  std::array<QComboBox *, 4> m_cmbSaveDestination{};
  std::array<QRadioButton *, 3> m_optBoundary{};
  QGroupBox *m_framImageBoundary = nullptr;
  QComboBox *m_cmbMasterProjector = nullptr;
  QLineEdit *m_edtRatioWidth = nullptr;
  QLineEdit *m_edtRatioHeight = nullptr;
  QLabel *m_lblStatus = nullptr;
  QPushButton *m_cmdCorrection = nullptr;
  QPushButton *m_cmdEnd = nullptr;
  QPushButton *m_cmdSearch = nullptr;
  QPushButton *m_cmdResend = nullptr;
  QPushButton *m_cmdInit = nullptr;
  QPushButton *m_cmdApply = nullptr;
  QMenu *m_menu_file = nullptr;
  QMenu *m_menu_opt = nullptr;
  QAction *m_menu_file_saveas = nullptr;
  QAction *m_menu_opt_geometriccorrection = nullptr;
  forms::FileDialog m_open_comdlg;
  forms::FileDialog m_save_comdlg;
};
} // namespace frontend
} // namespace kvx

#endif
