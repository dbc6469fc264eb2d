#include "kvxfrmSplash.h"

#include "kvxCaptionLoaders.h"
#include "kvxFormServices.h"
#include "kvxProfile.h"
#include "kvxStandLib.h"
#include "kvxStringLibrary.h"
#include "kvxVMKsub.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <fstream>

namespace kvx
{
namespace frontend
{
namespace
{
// Design sizes in twips.
constexpr int PictureWidth = 8535;
constexpr int PictureHeight = 6405;
constexpr int StripHeight = 885;

int Pixels(int twips, int twipsPerPixel)
{
  return twipsPerPixel > 0 ? twips / twipsPerPixel : twips / 15;
}
} // namespace

std::string GetSetupVersion()
{
  std::ifstream in(GetSpecialFolderPath(CsidlCommonAppData) + "/" + ProductCode);
  if (!in)
  {
    return "---";
  }
  std::string version;
  std::getline(in, version);
  if (!version.empty() && version.back() == '\r')
  {
    version.pop_back();
  }
  // The product query's buffer holds 255 characters.
  return version.substr(0, 255);
}

std::string SetupVersionText(std::string const &setupVersion, std::string const &extraVersion)
{
  return MajorMinorVersion(setupVersion) + " " + extraVersion;
}

std::string ApplicationVersionText(int major, int minor)
{
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", major, minor);
  return text;
}

std::string HelpVersionPagePath()
{
  std::string help = LoadResString(290);
  if (size_t const dot = help.rfind('.'); dot != std::string::npos)
  {
    help = help.substr(0, dot);
  }
  return ProgramFolderPath(help + "/_RESOURCE/html/helpversion.htm");
}

QPixmap SplashPicture(int width, int height)
{
  QPixmap picture(std::max(width, 1), std::max(height, 1));
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(18, 52, 96));
  gradient.setColorAt(1, QColor(6, 16, 34));
  painter.fillRect(picture.rect(), gradient);
  // Two overlapping frames: the stacked projectors.
  painter.setPen(QPen(QColor(120, 190, 255), 3));
  painter.drawRect(width / 5, height / 4, width * 2 / 5, height / 3);
  painter.setPen(QPen(QColor(255, 200, 90), 3));
  painter.drawRect(width / 5 + width / 10, height / 4 + height / 12, width * 2 / 5, height / 3);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(std::max(height / 9, 8));
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, height * 2 / 3, width, height / 4), Qt::AlignCenter, "Tandemtrim");
  return picture;
}

frmSplash::frmSplash(QWidget *parent) : QDialog(parent)
{
  setObjectName("frmSplash");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  m_picSplash = new QLabel(this);
  m_picSplash->setObjectName("picSplash");
  auto label = [this](char const *name)
  {
    auto *control = new QLabel(this);
    control->setObjectName(name);
    control->installEventFilter(this);
    return control;
  };
  for (char const *title : {"lblSetupVersionTitle", "lblApplicationVersionTitle",
                            "lblProfileVersionTitle", "lblHelpRevisionTitle"})
  {
    label(title);
  }
  m_lblSetupVersion = label("lblSetupVersion");
  m_lblApplicationVersion = label("lblApplicationVersion");
  m_lblProfileVersion = label("lblProfileVersion");
  m_picSplash->installEventFilter(this);
  m_cmdHelpRevision = new QPushButton(this);
  m_cmdHelpRevision->setObjectName("cmdHelpRevision");
  m_cmdHelpRevision->installEventFilter(this);
  connect(m_cmdHelpRevision, &QPushButton::clicked, this, [this] { cmdHelpRevision_Click(); });
  m_tmrClose = new QTimer(this);
  m_tmrClose->setObjectName("tmrClose");
  m_tmrClose->setSingleShot(true);
  connect(m_tmrClose, &QTimer::timeout, this, [this] { tmrClose_Timer(); });
}

void frmSplash::PlaceStrip(int top)
{
  // The strip below the picture: titles left, values right, the button at
  // the end of the last row; each row at least as tall as its text.
  int const tx = FormServices::MonitorList().TwipsPerPixelX();
  int const ty = FormServices::MonitorList().TwipsPerPixelY();
  int const width = Pixels(PictureWidth, tx);
  QLabel *titles[] = {findChild<QLabel *>("lblSetupVersionTitle"),
                      findChild<QLabel *>("lblApplicationVersionTitle"),
                      findChild<QLabel *>("lblProfileVersionTitle"),
                      findChild<QLabel *>("lblHelpRevisionTitle")};
  QLabel *values[] = {m_lblSetupVersion, m_lblApplicationVersion, m_lblProfileVersion, nullptr};
  int row = Pixels(StripHeight, ty) / 4;
  for (int i = 0; i < 4; ++i)
  {
    for (QWidget *w : {static_cast<QWidget *>(titles[i]), static_cast<QWidget *>(values[i])})
    {
      if (w)
      {
        row = std::max(row, QFontMetrics(w->font()).height() + 2);
      }
    }
  }
  row = std::max(row, m_cmdHelpRevision->minimumSizeHint().height());
  for (int i = 0; i < 4; ++i)
  {
    titles[i]->setGeometry(8, top + i * row, width / 2 - 8, row);
    titles[i]->setVisible(m_About);
    if (values[i])
    {
      values[i]->setGeometry(width / 2, top + i * row, width / 2 - 8, row);
      values[i]->setVisible(m_About);
    }
  }
  m_cmdHelpRevision->setGeometry(width / 2, top + 3 * row,
                                 std::max(width / 4, m_cmdHelpRevision->minimumSizeHint().width()),
                                 row);
  m_cmdHelpRevision->setVisible(m_About);
  setFixedSize(width, top + (m_About ? std::max(4 * row, Pixels(StripHeight, ty)) : 0));
}

void frmSplash::showEvent(QShowEvent *event)
{
  if (!m_Loaded)
  {
    m_Loaded = true;
    Form_Load();
  }
  QDialog::showEvent(event);
}

void frmSplash::Form_Load()
{
  ApplyFormFont(this);
  LoadCaptionsSplash(this);
  int const tx = FormServices::MonitorList().TwipsPerPixelX();
  int const ty = FormServices::MonitorList().TwipsPerPixelY();
  int const width = Pixels(PictureWidth, tx);
  int const height = Pixels(PictureHeight, ty);
  m_picSplash->setGeometry(0, 0, width, height);
  m_picSplash->setPixmap(SplashPicture(width, height));
  int16_t const size = static_cast<int16_t>(std::atoi(LoadResString(289).c_str()));
  SetControlFont(findChild<QLabel *>("lblSetupVersionTitle"), 111, size, true);
  SetControlFont(m_lblSetupVersion, 111, size, true);
  PlaceStrip(height);
  m_lblSetupVersion->setText(
      QString::fromStdString(SetupVersionText(GetSetupVersion(), Profile().ExtraVersion)));
  m_lblApplicationVersion->setText(QString::fromStdString(
      ApplicationVersionText(ApplicationMajorVersion, ApplicationMinorVersion)));
  m_lblProfileVersion->setText(QString::fromStdString(Profile().ProfileVersion));

  m_tmrClose->setInterval(3000);
  if (m_CloseTimer)
  {
    m_tmrClose->start();
  }
  else
  {
    m_tmrClose->stop();
  }
}

void frmSplash::CloseSplash()
{
  m_tmrClose->stop();
  done(QDialog::Accepted);
}

void frmSplash::tmrClose_Timer()
{
  CloseSplash();
}

void frmSplash::cmdHelpRevision_Click()
{
  FormServices::Shell().Open(HelpVersionPagePath());
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape)
  {
    if (m_CloseEsc)
    {
      CloseSplash();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

void frmSplash::reject()
{
  // QDialog's own Esc and window-close route: Esc only where allowed.
  if (m_CloseEsc)
  {
    CloseSplash();
  }
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
  CloseSplash();
  QDialog::mousePressEvent(event);
}

bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::MouseButtonPress && watched != m_cmdHelpRevision)
  {
    CloseSplash();
    return true;
  }
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
  {
    if (m_CloseEsc)
    {
      CloseSplash();
    }
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
} // namespace frontend
} // namespace kvx
