// The geometric-correction dialog VMKapmode of the Options menu: OFF, 1, 2
// or 3, sent to the registered projectors with Apply (and with OK while
// Apply is enabled, which it stays once a choice was made). However it
// closes, the option that is on becomes the settings record's
// GeometricCorrectionMode; it opens with OFF on.
//
//   kvx::frontend::VMKapmode dialog;
//   dialog.exec();
#ifndef kvxVMKapmode_h
#define kvxVMKapmode_h

#include <QDialog>

#include <cstdint>
#include <functional>

class QPushButton;
class QRadioButton;

namespace kvx
{
namespace frontend
{
class VMKapmode : public QDialog
{
public:
  // `apply` sends a mode to the projectors (the workflow's mode application
  // unless a test gives another).
  explicit VMKapmode(QWidget *parent = nullptr, std::function<int32_t(int16_t)> apply = {});

  void Form_Load();
  void Option1_Click(int index);
  void applybutton_Click();
  void okbutton_Click();
  void cancelbutton_Click();

  QRadioButton *Option1(int index) const { return m_Option1[index]; }
  QPushButton *applybutton() const { return m_applybutton; }
  QPushButton *okbutton() const { return m_okbutton; }
  QPushButton *cancelbutton() const { return m_cancelbutton; }

protected:
  void showEvent(QShowEvent *event) override;
  void done(int result) override;

private:
  std::function<int32_t(int16_t)> m_Apply;
  bool m_Loaded = false;
  int16_t m_Selected = 0;
  QRadioButton *m_Option1[4] = {};
  QPushButton *m_okbutton = nullptr;
  QPushButton *m_cancelbutton = nullptr;
  QPushButton *m_applybutton = nullptr;
};
} // namespace frontend
} // namespace kvx

#endif
