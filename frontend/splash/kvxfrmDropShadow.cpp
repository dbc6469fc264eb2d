#include "kvxfrmDropShadow.h"

#include "kvxFormServices.h"
#include "kvxfrmSplash.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>

namespace kvx
{
namespace frontend
{
namespace
{
constexpr int ShadowWidth = 8685;
constexpr int ShadowHeight = 6555;
constexpr int Margin = 75;

int PixelsX(int twips)
{
  int const tpp = FormServices::MonitorList().TwipsPerPixelX();
  return twips / (tpp > 0 ? tpp : 15);
}

int PixelsY(int twips)
{
  int const tpp = FormServices::MonitorList().TwipsPerPixelY();
  return twips / (tpp > 0 ? tpp : 15);
}

QPixmap ShadowPicture(int width, int height)
{
  QPixmap picture(std::max(width, 1), std::max(height, 1));
  picture.fill(QColor(0, 0, 0));
  return picture;
}
} // namespace

frmDropShadow::frmDropShadow(QWidget *parent) : QDialog(parent)
{
  setObjectName("frmDropShadow");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  m_picSplashShadow = new QLabel(this);
  m_picSplashShadow->setObjectName("picSplashShadow");
  m_tmrCheckPosition = new QTimer(this);
  m_tmrCheckPosition->setObjectName("tmrCheckPosition");
  m_tmrCheckPosition->setInterval(1);
  connect(m_tmrCheckPosition, &QTimer::timeout, this, [this] { tmrCheckPosition_Timer(); });
  m_Splash = new frmSplash(this);
}

frmDropShadow::~frmDropShadow() = default;

void frmDropShadow::showEvent(QShowEvent *event)
{
  QDialog::showEvent(event);
  if (!m_Loaded)
  {
    m_Loaded = true;
    CentreOnScreen();
    Form_Load();
    // Activation once the shadow is on screen.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
  }
}

void frmDropShadow::CentreOnScreen()
{
  // Placed at its full size, so that the splash inside it is centred too.
  QSize const size(PixelsX(ShadowWidth), PixelsY(ShadowHeight));
  resize(size);
  std::vector<forms::Monitor> const monitors = FormServices::MonitorList().Monitors();
  auto primary = std::find_if(monitors.begin(), monitors.end(),
                              [](forms::Monitor const &m) { return m.Primary; });
  if (primary == monitors.end())
  {
    primary = monitors.begin();
  }
  if (primary != monitors.end())
  {
    forms::MonitorRect const &work = primary->WorkArea;
    move(work.Left + (work.Width() - size.width()) / 2,
         work.Top + (work.Height() - size.height()) / 2);
  }
}

void frmDropShadow::Form_Load()
{
  int const width = PixelsX(ShadowWidth);
  int const height = PixelsY(ShadowHeight);
  m_picSplashShadow->setGeometry(0, 0, width, height);
  m_picSplashShadow->setPixmap(ShadowPicture(width, height));
  m_Expected = pos() + QPoint(PixelsX(Margin), PixelsY(Margin));
  m_tmrCheckPosition->start();
  m_picSplashShadow->hide();
}

void frmDropShadow::Form_Activate()
{
  m_picSplashShadow->show();
  setFixedSize(m_picSplashShadow->size());
  setWindowOpacity(std::clamp(m_Alpha, 0, 255) / 255.0);
  m_Splash->SetCloseTimerEnable(true);
  m_Splash->SetCloseEscKeyEnable(false);
  m_Splash->SetAboutMode(false);
  m_Splash->move(m_Expected);
  m_Splash->exec();
  CloseShadow();
}

void frmDropShadow::tmrCheckPosition_Timer()
{
  if (!m_Splash->isVisible())
  {
    return;
  }
  QPoint const at = m_Splash->pos();
  if (at != m_Expected)
  {
    m_Expected = at;
    move(at - QPoint(PixelsX(Margin), PixelsY(Margin)));
  }
}

void frmDropShadow::CloseShadow()
{
  m_tmrCheckPosition->stop();
  if (m_Splash->isVisible())
  {
    m_Splash->CloseSplash();
  }
  done(QDialog::Accepted);
}

void frmDropShadow::mousePressEvent(QMouseEvent *event)
{
  CloseShadow();
  QDialog::mousePressEvent(event);
}
} // namespace frontend
} // namespace kvx
