// The splash screen frmSplash: the program's picture, closing by itself
// after 3000 ms at start-up, or, in about mode, the version window with the
// setup, application and profile versions below the picture and the button
// that opens the help file's version page. The shadow frmDropShadow shows it
// at start-up; the main window's About entry shows it as the version window.
//  - The setup version is the installer's product record: the file named by
//    the product code under the common data root, holding the version text;
//    "---" without it.
//  - The help page is <program folder>/<string 290 without its
//    extension>/_RESOURCE/html/helpversion.htm, opened through the shell.
//
//   kvx::frontend::frmSplash about;
//   about.SetCloseTimerEnable(false); about.SetCloseEscKeyEnable(true); about.SetAboutMode(true);
//   about.exec();
#ifndef kvxfrmSplash_h
#define kvxfrmSplash_h

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace kvx
{
namespace frontend
{
constexpr char const *ProductCode = "{5D2F8C41-7A3E-4B96-8E0D-2C71F4A9B638}";
constexpr int ApplicationMajorVersion = 1;
constexpr int ApplicationMinorVersion = 0;

// The installed product's version text, or "---".
std::string GetSetupVersion();
// The setup version cut before its second dot, a space, the extra version.
std::string SetupVersionText(std::string const &setupVersion, std::string const &extraVersion);
// "1.03" for 1 and 3.
std::string ApplicationVersionText(int major, int minor);
// Where the help file's version page lies.
std::string HelpVersionPagePath();
// The program's own splash picture (drawn, not a file).
QPixmap SplashPicture(int width, int height);

class frmSplash : public QDialog
{
public:
  explicit frmSplash(QWidget *parent = nullptr);

  void SetCloseTimerEnable(bool enable) { m_CloseTimer = enable; }
  void SetCloseEscKeyEnable(bool enable) { m_CloseEsc = enable; }
  void SetAboutMode(bool about) { m_About = about; }

  // The form's load: captions, picture, size, versions, close timer.
  void Form_Load();
  void CloseSplash();
  void tmrClose_Timer();
  void cmdHelpRevision_Click();

  QTimer *tmrClose() const { return m_tmrClose; }
  QLabel *lblSetupVersion() const { return m_lblSetupVersion; }
  QLabel *lblApplicationVersion() const { return m_lblApplicationVersion; }
  QLabel *lblProfileVersion() const { return m_lblProfileVersion; }
  QPushButton *cmdHelpRevision() const { return m_cmdHelpRevision; }
  QLabel *picSplash() const { return m_picSplash; }

protected:
  void showEvent(QShowEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void reject() override;

private:
  // Lays the version strip out below the picture's `top` and sizes the form.
  void PlaceStrip(int top);
  bool m_CloseTimer = false;
  bool m_CloseEsc = false;
  bool m_About = false;
  bool m_Loaded = false;
  QLabel *m_picSplash = nullptr;
  QLabel *m_lblSetupVersion = nullptr;
  QLabel *m_lblApplicationVersion = nullptr;
  QLabel *m_lblProfileVersion = nullptr;
  QPushButton *m_cmdHelpRevision = nullptr;
  QTimer *m_tmrClose = nullptr;
};
} // namespace frontend
} // namespace kvx

#endif
