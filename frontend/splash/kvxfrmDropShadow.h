// The shadow frmDropShadow: a translucent picture 75 twips larger than the
// splash screen on every side. Shown modally at start-up, it shows the
// splash screen (closing by itself after 3000 ms, not on Esc), follows it
// when it moves (a 1 ms Qt timer compares positions) and closes with it.
//
//   kvx::frontend::frmDropShadow shadow;
//   shadow.SetAlphaParameter(100);
//   shadow.exec();
#ifndef kvxfrmDropShadow_h
#define kvxfrmDropShadow_h

#include <QDialog>

class QLabel;
class QTimer;

namespace kvx
{
namespace frontend
{
class frmSplash;

class frmDropShadow : public QDialog
{
public:
  explicit frmDropShadow(QWidget *parent = nullptr);
  ~frmDropShadow() override;

  void SetAlphaParameter(int32_t alpha) { m_Alpha = alpha; }

  void Form_Load();
  // Shows the splash screen modally, then closes.
  void Form_Activate();
  void tmrCheckPosition_Timer();
  void CloseShadow();

  frmSplash *Splash() const { return m_Splash; }
  QTimer *tmrCheckPosition() const { return m_tmrCheckPosition; }
  // The splash screen's expected top left, in pixels.
  QPoint Expected() const { return m_Expected; }

protected:
  void showEvent(QShowEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;

private:
  // Full size, in the middle of the primary monitor's work area.
  void CentreOnScreen();

  int32_t m_Alpha = 255;
  bool m_Loaded = false;
  QPoint m_Expected;
  QLabel *m_picSplashShadow = nullptr;
  QTimer *m_tmrCheckPosition = nullptr;
  frmSplash *m_Splash = nullptr;
};
} // namespace frontend
} // namespace kvx

#endif
