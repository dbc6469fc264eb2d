// The camera dialog frmCamera of the Options menu: chooses which camera of
// the profile's list the calibration uses (the settings record's
// CameraType, 1-based). OK stores the chosen entry's number, Cancel nothing.
//
//   kvx::frontend::frmCamera dialog;
//   dialog.exec();
#ifndef kvxfrmCamera_h
#define kvxfrmCamera_h

#include <QDialog>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace kvx
{
namespace frontend
{
class frmCamera : public QDialog
{
public:
  explicit frmCamera(QWidget *parent = nullptr);

  void Form_Load();
  void cmdOK_Click();
  void cmdCancel_Click();

  QComboBox *cmbCamera() const { return m_cmbCamera; }
  QPushButton *cmdOK() const { return m_cmdOK; }
  QPushButton *cmdCancel() const { return m_cmdCancel; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  bool m_Loaded = false;
  QGroupBox *m_framCamera = nullptr;
  QComboBox *m_cmbCamera = nullptr;
  QPushButton *m_cmdOK = nullptr;
  QPushButton *m_cmdCancel = nullptr;
};
} // namespace frontend
} // namespace kvx

#endif
