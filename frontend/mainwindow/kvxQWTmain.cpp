#include "kvxQWTmain.h"

#include "kvxCaptionLoaders.h"
#include "kvxCorrectionData.h"
#include "kvxFormServices.h"
#include "kvxMainWindowState.h"
#include "kvxQWTcorrection.h"
#include "kvxQWTmainFields.h"
#include "kvxSearchDll.h"
#include "kvxSettingsRecord.h"
#include "kvxStandLib.h"
#include "kvxStartUp.h"
#include "kvxStringLibrary.h"
#include "kvxVMKapmode.h"
#include "kvxVMKfile.h"
#include "kvxVMKglobal.h"
#include "kvxVMKmsg.h"
#include "kvxfrmCamera.h"
#include "kvxfrmLanscoutCallDlg.h"
#include "kvxfrmSplash.h"
#include "kvxinifile.h"
#include "kvxvrtfile.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace kvx
{
namespace frontend
{
namespace
{
// The design's layout is in twips at 15 twips a pixel.
constexpr int LayoutTwips = 15;
constexpr int WindowWidth = 6315;
constexpr int WindowHeight = 4665;
constexpr int RowTop = 420;
constexpr int RowStep = 360;

void Place(QWidget *widget, int left, int top, int width, int height)
{
  widget->setGeometry(left / LayoutTwips, top / LayoutTwips, width / LayoutTwips,
                      height / LayoutTwips);
}

void Move(QWidget *widget, int top, int left)
{
  widget->move(left / LayoutTwips, top / LayoutTwips);
}

QLabel *Label(QWidget *parent, char const *name, char const *text)
{
  auto *label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  return label;
}

QPushButton *Button(QWidget *parent, char const *name)
{
  auto *button = new QPushButton(parent);
  button->setObjectName(name);
  return button;
}

std::string Text(QLineEdit const *edit)
{
  return edit->text().toStdString();
}

void Uncheck(QRadioButton *option)
{
  option->setAutoExclusive(false);
  option->setChecked(false);
  option->setAutoExclusive(true);
}

int KeyCode(QKeyEvent const *key)
{
  switch (key->key())
  {
  case Qt::Key_Backspace:
    return 8;
  case Qt::Key_Return:
  case Qt::Key_Enter:
    return 13;
  default:
    return key->text().isEmpty() ? -1 : key->text().at(0).unicode();
  }
}
} // namespace

QWTmain::QWTmain(QWidget *parent) : QMainWindow(parent)
{
  setObjectName("QWTmain");
  BuildControls();
  BuildMenus();
  MainWindow().UpdateRows = [this]
  {
    bool save = false;
    UpdateDataQWTmain(save);
  };
}

QWTmain::~QWTmain()
{
  MainWindow().UpdateRows = nullptr;
}

void QWTmain::BuildControls()
{
  m_fraMain = new QFrame(this);
  m_fraMain->setObjectName("fraMain");
  setCentralWidget(m_fraMain);
  QWidget *f = m_fraMain;
  Place(Label(f, "lblConnectTitle", "IP Address"), 480, 120, 1920, 255);
  Place(Label(f, "lblProjectorNameTitle", "Projector Name"), 2520, 120, 1920, 255);
  Place(Label(f, "lblResolutionTitle", "Resolution"), 4560, 120, 1500, 255);
  for (int r = 0; r < 4; ++r)
  {
    int const top = RowTop + r * RowStep;
    std::string const number = std::to_string(r + 1);
    m_lblProjectorNumber[r] = Label(f, ("lblProjectorNumber_" + number).c_str(), number.c_str());
    Place(m_lblProjectorNumber[r], 180, top + 30, 240, 255);
    auto *pic = new QFrame(f);
    pic->setObjectName(QString("picIpInp_%1").arg(r));
    pic->setFrameShape(QFrame::StyledPanel);
    pic->setAutoFillBackground(true);
    Place(pic, 480, top, 1920, 300);
    m_picIpInp[r] = pic;
    for (int p = 0; p < 4; ++p)
    {
      auto *box = new QLineEdit("255", pic);
      box->setObjectName(QString("txtIpInp_%1").arg(4 * r + p));
      box->setReadOnly(true);
      box->setFocusPolicy(Qt::NoFocus);
      box->setFrame(false);
      box->setAlignment(Qt::AlignCenter);
      Place(box, 60 + p * 465, 30, 360, 240);
      m_txtIpInp[size_t(4 * r + p)] = box;
      if (p < 3)
      {
        auto *dot = Label(pic, "", ".");
        dot->setObjectName(QString("lblIpInp_%1").arg(3 * r + p));
        dot->setAutoFillBackground(true);
        Place(dot, 420 + p * 465, 30, 105, 240);
        m_lblIpInp[size_t(3 * r + p)] = dot;
      }
    }
    m_lblProjector[r] = Label(f, "", ("Projector" + number).c_str());
    m_lblProjector[r]->setObjectName(QString("lblProjector_%1").arg(r));
    Place(m_lblProjector[r], 2520, top + 30, 1920, 255);
    m_lblPanel[r] = Label(f, "", "1024x768");
    m_lblPanel[r]->setObjectName(QString("lblPanel_%1").arg(r));
    Place(m_lblPanel[r], 4560, top + 30, 1500, 255);
  }
  Place(Label(f, "lblSaveDestination", ""), 120, 1860, 6075, 255);
  for (int r = 0; r < 4; ++r)
  {
    auto *combo = new QComboBox(f);
    combo->setObjectName(QString("cmbSaveDestination_%1").arg(r));
    Place(combo, 480 + r * 900, 2130, 780, 330);
    m_cmbSaveDestination[r] = combo;
  }
  m_framImageBoundary = new QGroupBox(f);
  m_framImageBoundary->setObjectName("framImageBoundary");
  Place(m_framImageBoundary, 120, 2520, 6075, 1020);
  QWidget *g = m_framImageBoundary;
  for (int i = 0; i < 3; ++i)
  {
    m_optBoundary[i] = new QRadioButton(g);
    m_optBoundary[i]->setObjectName(QString("optBoundary_%1").arg(i));
    Place(m_optBoundary[i], 120, 240 + i * 255, i == 2 ? 3600 : 2280, 255);
    connect(m_optBoundary[i], &QRadioButton::clicked, this, [this, i] { optBoundary_Click(i); });
  }
  Place(Label(g, "lblSeparate", ":"), 2400, 240, 105, 255);
  m_cmbMasterProjector = new QComboBox(g);
  m_cmbMasterProjector->setObjectName("cmbMasterProjector");
  Place(m_cmbMasterProjector, 2580, 195, 2100, 330);
  m_edtRatioWidth = new QLineEdit("4", g);
  m_edtRatioWidth->setObjectName("edtRatioWidth");
  Place(m_edtRatioWidth, 3840, 735, 540, 270);
  Place(Label(g, "lblRatioSeparate", ":"), 4440, 750, 105, 255);
  m_edtRatioHeight = new QLineEdit("3", g);
  m_edtRatioHeight->setObjectName("edtRatioHeight");
  Place(m_edtRatioHeight, 4620, 735, 540, 270);
  m_edtRatioWidth->installEventFilter(this);
  m_edtRatioHeight->installEventFilter(this);

  m_lblStatus = Label(f, "lblStatus", "");
  Place(m_lblStatus, 120, 3660, 1680, 255);
  m_lblStatus->setVisible(false);
  m_cmdCorrection = Button(f, "cmdCorrection");
  m_cmdEnd = Button(f, "cmdEnd");
  m_cmdSearch = Button(f, "cmdSearch");
  m_cmdResend = Button(f, "cmdResend");
  m_cmdInit = Button(f, "cmdInit");
  m_cmdApply = Button(f, "cmdApply");
  m_cmdCorrection->resize(2475 / LayoutTwips, 420 / LayoutTwips);
  for (QPushButton *button : {m_cmdEnd, m_cmdSearch, m_cmdResend, m_cmdInit, m_cmdApply})
  {
    button->resize(1065 / LayoutTwips, 375 / LayoutTwips);
  }
  // Not offered: Search is the Options menu's, the other three have no
  // grid that the block could carry.
  for (QPushButton *button : {m_cmdSearch, m_cmdResend, m_cmdInit, m_cmdApply})
  {
    button->setVisible(false);
  }
  connect(m_cmdCorrection, &QPushButton::clicked, this, [this] { cmdCorrection_Click(); });
  connect(m_cmdEnd, &QPushButton::clicked, this, [this] { cmdEnd_Click(); });
  connect(m_cmdSearch, &QPushButton::clicked, this, [this] { cmdSearch_Click(); });
}

void QWTmain::BuildMenus()
{
  auto action = [this](QMenu *menu, char const *name, void (QWTmain::*handler)())
  {
    QAction *a = menu->addAction(QString());
    a->setObjectName(name);
    if (handler)
    {
      connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    return a;
  };
  m_menu_file = menuBar()->addMenu(QString());
  m_menu_file->setObjectName("menu_file");
  action(m_menu_file, "menu_file_open", &QWTmain::menu_file_open_Click);
  m_menu_file_saveas = action(m_menu_file, "menu_file_saveas", &QWTmain::menu_file_saveas_Click);
  m_menu_file->addSeparator()->setObjectName("menu_file_separate");
  action(m_menu_file, "menu_file_exit", &QWTmain::menu_file_exit_Click);
  connect(m_menu_file, &QMenu::aboutToShow, this, [this] { menu_file_Click(); });

  m_menu_opt = menuBar()->addMenu(QString());
  m_menu_opt->setObjectName("menu_opt");
  action(m_menu_opt, "menu_opt_setting", &QWTmain::menu_opt_setting_Click);
  action(m_menu_opt, "menu_opt_camera", &QWTmain::menu_opt_camera_Click);
  m_menu_opt_geometriccorrection = action(m_menu_opt, "menu_opt_geometriccorrection",
                                          &QWTmain::menu_opt_geometriccorrection_Click);
  // The test pattern item has no handler and no caption: not shown.
  action(m_menu_opt, "menu_opt_testpattern", nullptr)->setVisible(false);
  connect(m_menu_opt, &QMenu::aboutToShow, this, [this] { menu_opt_Click(); });

  QMenu *help = menuBar()->addMenu(QString());
  help->setObjectName("menu_help");
  action(help, "menu_help_doc", &QWTmain::menu_help_doc_Click);
  action(help, "menu_help_about", &QWTmain::menu_help_about_Click);
  action(help, "menu_help_helpversion", &QWTmain::menu_help_helpversion_Click);
}

void QWTmain::showEvent(QShowEvent *event)
{
  if (!m_Loaded)
  {
    m_Loaded = true;
    Form_Load();
  }
  QMainWindow::showEvent(event);
}

void QWTmain::KeepPlace()
{
  // The settings keep the frame's place. Before the window is mapped its
  // frame is unknown and a window manager may put the client there, the
  // frame a border or title bar higher; once the frame is known, it goes
  // where it was meant to, so the window keeps its place from start to
  // start. Without a frame in 2 s there is none to mind.
  auto *look = new QTimer(this);
  look->setInterval(50);
  auto const started = std::chrono::steady_clock::now();
  connect(look, &QTimer::timeout, this,
          [this, look, started]
          {
            bool const framed = frameGeometry().topLeft() != geometry().topLeft();
            if (m_Placed && framed && frameGeometry().topLeft() != *m_Placed)
            {
              move(*m_Placed);
            }
            if (framed || std::chrono::steady_clock::now() - started > std::chrono::seconds(2))
            {
              m_Placed.reset();
              look->deleteLater();
            }
          });
  look->start();
}

void QWTmain::Form_Load()
{
  ArrangeMainWindow();
  LockAddressRows(true);
  ResetEditingPoints();
  InitMainWindow();
  bool save = false;
  UpdateDataQWTmain(save);
  BuildGridBase();
  ApplyFormFont(this);
  LoadCaptionsMain(this);
  FitToContents();
  m_Placed = pos();
  KeepPlace();
  BuildGridBase();
  WindowBusy = false;
  m_cmdCorrection->setEnabled(true);
}

void QWTmain::ArrangeMainWindow()
{
  m_fraMain->setVisible(false);
  resize(WindowWidth / LayoutTwips, WindowHeight / LayoutTwips + menuBar()->sizeHint().height());
  Move(m_cmdSearch, 4140, 120);
  Move(m_cmdResend, 4140, 1080);
  Move(m_cmdInit, 4140, 1200);
  Move(m_cmdEnd, 4140, 5130);
  Move(m_cmdApply, 4140, 5130);
  Move(m_cmdCorrection, 3600, 1920);
  forms::MonitorList const &monitors = FormServices::MonitorList();
  int const ty = monitors.TwipsPerPixelY();
  int const top = ArrangedTop(y() * ty, frameGeometry().height() * ty);
  move(x(), top / ty);
  m_fraMain->setVisible(true);
}

void QWTmain::FitToContents()
{
  // The design's twips leave no room for the style's margins or a wider
  // font: buttons and texts grow to their own size, toward the left where
  // they sit at the right edge, and the window to hold them all.
  int const margin = 120 / LayoutTwips;
  int right = width();
  int bottom = 0;
  for (QWidget *w : m_fraMain->findChildren<QWidget *>())
  {
    if (!w->isVisibleTo(m_fraMain) || w->parentWidget() == nullptr)
    {
      continue;
    }
    int width = w->width();
    if (auto *button = qobject_cast<QPushButton *>(w))
    {
      width = std::max(width, button->minimumSizeHint().width());
    }
    else if (qobject_cast<QRadioButton *>(w) != nullptr)
    {
      width = std::max(width, w->sizeHint().width());
    }
    else if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
    {
      width = std::max(width, QFontMetrics(label->font()).horizontalAdvance(label->text()) +
                                  2 * label->margin() + 2);
    }
    int const height = std::max(w->height(), QFontMetrics(w->font()).height());
    int const room = w->parentWidget()->width() - w->x();
    int const left = width > room && w->parentWidget() == m_fraMain
                         ? std::max(0, w->x() + w->width() - width)
                         : w->x();
    w->setGeometry(left, w->y(), width, height);
    if (w->parentWidget() == m_fraMain)
    {
      right = std::max(right, w->geometry().right() + margin);
      bottom = std::max(bottom, w->geometry().bottom() + margin);
    }
    else if (w->geometry().right() >= w->parentWidget()->width())
    {
      w->parentWidget()->resize(w->geometry().right() + margin, w->parentWidget()->height());
      right = std::max(right, w->parentWidget()->geometry().right() + margin);
    }
  }
  // The frame's own size is not laid out yet: the menu bar's height is.
  int const needed = menuBar()->sizeHint().height() + bottom + 1;
  if (right > width() || needed > height())
  {
    resize(std::max(width(), right), std::max(height(), needed));
    // Still inside the work area.
    forms::MonitorList const &monitors = FormServices::MonitorList();
    int const tx = monitors.TwipsPerPixelX();
    int const ty = monitors.TwipsPerPixelY();
    forms::MonitorRect const work = GetWorkArea();
    int const left =
        std::max(work.Left, std::min(x() * tx, work.Right - frameGeometry().width() * tx));
    int const top =
        std::max(work.Top, std::min(y() * ty, work.Bottom - frameGeometry().height() * ty));
    move(left / tx, top / ty);
  }
}

void QWTmain::InitMainWindow()
{
  SettingsRecord &s = Settings();
  switch (s.ConnectionKind)
  {
  case 0:
    s.AckTimeOut = s.SerialAckTimeOut;
    break;
  case 1:
    s.AckTimeOut = s.LANTimeOut;
    break;
  case 2:
    s.AckTimeOut = s.UsbAckTimeOut;
    break;
  default:
    break;
  }
  std::string caption = LoadResString(1);
  if (s.DemoMode == 1)
  {
    caption += " (Demo) ";
  }
  setWindowTitle(QString::fromStdString(caption));

  forms::MonitorList const &monitors = FormServices::MonitorList();
  int const tx = monitors.TwipsPerPixelX();
  int const ty = monitors.TwipsPerPixelY();
  forms::MonitorRect const work = GetWorkArea();
  int const width = frameGeometry().width() * tx;
  int const height = frameGeometry().height() * ty;
  int const left = std::max(work.Left, std::min(s.DialogPosX, work.Right - width));
  int const top = std::max(work.Top, std::min(s.DialogPosY, work.Bottom - height));
  move(left / tx, top / ty);

  s.CurrentMemory = 1;
  if (s.FilePath.empty())
  {
    s.FilePath = GetSpecialFolderPath(5);
  }
  m_cmbMasterProjector->clear();
  for (int i = 1; i <= 4; ++i)
  {
    m_cmbMasterProjector->addItem(QString::number(i), i);
  }
  m_cmbMasterProjector->addItem(QString::fromStdString(LoadResString(292)), 5);
  for (QComboBox *combo : m_cmbSaveDestination)
  {
    combo->clear();
    for (int i = 1; i <= 3; ++i)
    {
      combo->addItem(QString::number(i), i);
    }
  }
  // The ratio the settings keep, so that a run and a close do not put the
  // design's 4 : 3 over it.
  m_edtRatioWidth->setText(QString::number(s.RatioWidth));
  m_edtRatioHeight->setText(QString::number(s.RatioHeight));
  m_open_comdlg.Filter = StackFileFilter;
  m_save_comdlg.Filter = StackFileFilter;
  m_save_comdlg.FileName = "*.vrxs";
}

void QWTmain::LockAddressRows(bool locked)
{
  QPalette::ColorRole const role = locked ? QPalette::Button : QPalette::Base;
  QColor const colour = palette().color(role);
  auto paint = [&colour](QWidget *w)
  {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
  };
  for (QLineEdit *box : m_txtIpInp)
  {
    paint(box);
  }
  for (QLabel *dot : m_lblIpInp)
  {
    paint(dot);
  }
  for (QFrame *pic : m_picIpInp)
  {
    paint(pic);
    pic->setEnabled(!locked);
  }
}

void QWTmain::LanIPAddressStrSet(std::string const &address, int row)
{
  std::string p[4];
  LanIPAddressSprit(address, p[0], p[1], p[2], p[3]);
  for (int i = 0; i < 4; ++i)
  {
    m_txtIpInp[size_t(4 * row + i)]->setText(QString::fromStdString(p[i]));
  }
}

void QWTmain::ShowRow(int r)
{
  ProjectorRow const &row = Settings().Rows[size_t(r)];
  QLabel *name = m_lblProjector[size_t(r)];
  if (row.IPAddress.empty())
  {
    for (int i = 0; i < 4; ++i)
    {
      m_txtIpInp[size_t(4 * r + i)]->clear();
    }
    name->clear();
    name->setToolTip(QString());
    m_lblPanel[size_t(r)]->clear();
    return;
  }
  LanIPAddressStrSet(row.IPAddress, r);
  QFontMetrics const metrics(name->font());
  int const limit = name->width() - 30 / LayoutTwips;
  name->setText(QString::fromStdString(
      ShortenToWidth(row.ProjectorName, limit,
                     [&metrics](std::string const &text)
                     { return metrics.horizontalAdvance(QString::fromStdString(text)); })));
  name->setToolTip(QString::fromStdString(row.ProjectorName));
  m_lblPanel[size_t(r)]->setText(row.PanelWidth == 0 || row.PanelHeight == 0
                                     ? QString()
                                     : QString("%1x%2").arg(row.PanelWidth).arg(row.PanelHeight));
}

bool QWTmain::UpdateDataQWTmain(bool &save)
{
  SettingsRecord &s = Settings();
  if (!save)
  {
    for (int r = 0; r < RowCount; ++r)
    {
      ShowRow(r);
      int16_t const d = s.Rows[size_t(r)].SaveDestination;
      m_cmbSaveDestination[size_t(r)]->setCurrentIndex(d < 1 || d > 3 ? 0 : d - 1);
    }
    int16_t const type =
        s.ImageBoundaryType < 1 || s.ImageBoundaryType > 3 ? 1 : s.ImageBoundaryType;
    if (type == 3)
    {
      Uncheck(m_optBoundary[0]);
      Uncheck(m_optBoundary[1]);
    }
    else
    {
      m_optBoundary[size_t(type - 1)]->setChecked(true);
    }
    optBoundary_Click(type - 1);
    int16_t const master = s.MasterProjector < 1 || s.MasterProjector > 5 ? 1 : s.MasterProjector;
    m_cmbMasterProjector->setCurrentIndex(HasMasterPosition() ? 4 : master - 1);
    StoreChoices();
    return true;
  }
  if (m_cmbSaveDestination[0]->currentIndex() < 0 || m_cmbMasterProjector->currentIndex() < 0)
  {
    return false;
  }
  int16_t const destination = int16_t(m_cmbSaveDestination[0]->currentData().toInt());
  for (int r = 0; r < RowCount; ++r)
  {
    ProjectorRow &row = s.Rows[size_t(r)];
    std::string parts[4];
    bool complete = true;
    for (int i = 0; i < 4; ++i)
    {
      parts[i] = Text(m_txtIpInp[size_t(4 * r + i)]);
      complete = complete && !parts[i].empty();
    }
    if (complete)
    {
      row.IPAddress = parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
    }
    else
    {
      row.IPAddress.clear();
      row.ProjectorName.clear();
      row.PanelWidth = 0;
      row.PanelHeight = 0;
    }
    row.SaveDestination = destination;
  }
  s.ImageBoundaryType = m_optBoundary[0]->isChecked() ? 1 : m_optBoundary[1]->isChecked() ? 2 : 3;
  s.MasterProjector = int16_t(m_cmbMasterProjector->currentData().toInt());
  StoreChoices();
  return true;
}

void QWTmain::StoreChoices()
{
  MainWindowState &w = MainWindow();
  if (m_cmbSaveDestination[0]->currentIndex() >= 0)
  {
    w.SaveDestinationChoice = int16_t(m_cmbSaveDestination[0]->currentData().toInt());
  }
  w.BoundaryChoice = m_optBoundary[0]->isChecked() ? 1 : m_optBoundary[1]->isChecked() ? 2 : 3;
  w.RatioWidthText = Text(m_edtRatioWidth);
  w.RatioHeightText = Text(m_edtRatioHeight);
  if (m_cmbMasterProjector->currentIndex() >= 0)
  {
    w.MasterChoice = int16_t(m_cmbMasterProjector->currentData().toInt());
  }
}

void QWTmain::ShowStatusCode(int32_t code, bool shown)
{
  m_lblStatus->setText(QString::fromStdString(LoadResString(284) + " : " + std::to_string(code)));
  m_lblStatus->setVisible(shown);
}

void QWTmain::HideStatusCode()
{
  ShowStatusCode(0, false);
}

void QWTmain::optBoundary_Click(int index)
{
  m_cmbMasterProjector->setEnabled(index == 0 && m_optBoundary[0]->isChecked());
}

bool QWTmain::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::KeyPress &&
      (watched == m_edtRatioWidth || watched == m_edtRatioHeight))
  {
    int const code = KeyCode(static_cast<QKeyEvent *>(event));
    if (code < 0)
    {
      return false;
    }
    if (!IPAddrInputKeyCheck(int16_t(code)))
    {
      return true;
    }
    if (code == 13)
    {
      if (watched == m_edtRatioWidth)
      {
        m_edtRatioHeight->setFocus();
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// The rows and choices go into the settings, then `run` unless a run is
// going on already or the input is refused; "Next..." stays disabled
// meanwhile.
void QWTmain::RunGuarded(std::function<void()> const &run)
{
  // A click that comes while the projector calls let events through does
  // nothing, not even end the running one's busy marking.
  if (WindowBusy)
  {
    return;
  }
  BeginBusy(this);
  {
    WindowBusy = true;
    m_cmdCorrection->setEnabled(false);
    HideStatusCode();
    bool save = true;
    if (!UpdateDataQWTmain(save))
    {
      ShowMessageId(274, forms::MessageBoxes::IconCritical);
    }
    else
    {
      run();
    }
    WindowBusy = false;
    m_cmdCorrection->setEnabled(true);
  }
  EndBusy(this);
}

void QWTmain::cmdCorrection_Click()
{
  RunGuarded(
      [this]
      {
        if (std::all_of(Settings().Rows.begin(), Settings().Rows.end(),
                        [](ProjectorRow const &row) { return row.IPAddress.empty(); }))
        {
          ShowMessageId(279, forms::MessageBoxes::IconExclamation);
          menu_opt_setting_Click();
        }
        else
        {
          RunStackingCorrection();
        }
      });
}

void QWTmain::cmdEnd_Click()
{
  close();
}

void QWTmain::menu_file_exit_Click()
{
  close();
}

bool QWTmain::RunSearch()
{
  bool save = true;
  UpdateDataQWTmain(save);
  frmLanscoutCallDlg host(this);
  host.exec();
  return Search().Connected;
}

void QWTmain::menu_opt_setting_Click()
{
  if (!RunSearch())
  {
    return;
  }
  BeginBusy(this);
  CheckRows();
  EndBusy(this);
  bool save = false;
  UpdateDataQWTmain(save);
  SetAutoCheck();
  ClearCorrectionApplied();
  HideStatusCode();
}

void QWTmain::cmdSearch_Click()
{
  if (RunSearch())
  {
    bool save = false;
    UpdateDataQWTmain(save);
    SetAutoCheck();
  }
}

void QWTmain::menu_file_Click()
{
  m_menu_file_saveas->setEnabled(IsCorrectionApplied());
}

void QWTmain::menu_file_open_Click()
{
  m_open_comdlg.InitDir = Settings().FilePath;
  std::string const path = ShowOpenDialog(m_open_comdlg, "");
  if (path.empty())
  {
    return;
  }
  Settings().FilePath = DirectoryPart(path);
  RunGuarded([&path] { ApplyStackFile(path); });
}

void QWTmain::menu_file_saveas_Click()
{
  m_save_comdlg.InitDir = Settings().FilePath;
  std::string const path = ShowSaveDialog(m_save_comdlg, "", "vrxs");
  if (path.empty())
  {
    return;
  }
  Settings().FilePath = DirectoryPart(path);
  WriteStackFile(path);
}

void QWTmain::menu_opt_Click()
{
  m_menu_opt_geometriccorrection->setEnabled(
      std::any_of(Settings().Rows.begin(), Settings().Rows.end(),
                  [](ProjectorRow const &row) { return !row.IPAddress.empty(); }));
}

void QWTmain::menu_opt_camera_Click()
{
  frmCamera dialog(this);
  dialog.exec();
}

void QWTmain::menu_opt_geometriccorrection_Click()
{
  if (WindowBusy)
  {
    return;
  }
  WindowBusy = true;
  VMKapmode dialog(this);
  dialog.exec();
  WindowBusy = false;
}

void QWTmain::menu_help_doc_Click()
{
  std::string const help = ProgramFolderPath(LoadResString(290));
  std::error_code ignored;
  if (!std::filesystem::exists(help, ignored))
  {
    ShowMessageId(501, forms::MessageBoxes::IconInformation);
  }
  else if (!FormServices::Shell().Open(help))
  {
    ShowMessageId(500, forms::MessageBoxes::IconInformation);
  }
}

void QWTmain::menu_help_about_Click()
{
  frmSplash about(this);
  about.SetCloseTimerEnable(false);
  about.SetCloseEscKeyEnable(true);
  about.SetAboutMode(true);
  about.exec();
}

void QWTmain::menu_help_helpversion_Click()
{
  FormServices::Shell().Open(HelpVersionPagePath());
}

void QWTmain::closeEvent(QCloseEvent *event)
{
  // A close request of the window manager while a run waits for the
  // launcher is refused: the run still owns the settings.
  if (WindowBusy && !isEnabled())
  {
    event->ignore();
    return;
  }
  Form_Unload();
  QMainWindow::closeEvent(event);
}

void QWTmain::Form_Unload()
{
  if (m_Unloaded)
  {
    return;
  }
  m_Unloaded = true;
  bool save = true;
  UpdateDataQWTmain(save);
  forms::MonitorList const &monitors = FormServices::MonitorList();
  Settings().DialogPosX = x() * monitors.TwipsPerPixelX();
  Settings().DialogPosY = y() * monitors.TwipsPerPixelY();
  SaveSettings();
}
} // namespace frontend
} // namespace kvx
