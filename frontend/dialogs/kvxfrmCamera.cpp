#include "kvxfrmCamera.h"

#include "kvxCaptionLoaders.h"
#include "kvxLayoutCheck.h"
#include "kvxProfile.h"
#include "kvxSettingsRecord.h"
#include "kvxStringLibrary.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvx
{
namespace frontend
{
frmCamera::frmCamera(QWidget *parent) : QDialog(parent)
{
  setObjectName("frmCamera");
  m_framCamera = new QGroupBox(this);
  m_framCamera->setObjectName("framCamera");
  m_cmbCamera = new QComboBox(m_framCamera);
  m_cmbCamera->setObjectName("cmbCamera");
  m_cmbCamera->setEditable(false);
  auto *frameLayout = new QVBoxLayout(m_framCamera);
  frameLayout->addWidget(m_cmbCamera);
  m_cmdOK = new QPushButton(this);
  m_cmdOK->setObjectName("cmdOK");
  m_cmdCancel = new QPushButton(this);
  m_cmdCancel->setObjectName("cmdCancel");
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_cmdOK);
  buttons->addWidget(m_cmdCancel);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(m_framCamera);
  layout->addLayout(buttons);
  connect(m_cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmCamera::showEvent(QShowEvent *event)
{
  if (!m_Loaded)
  {
    m_Loaded = true;
    Form_Load();
  }
  QDialog::showEvent(event);
}

void frmCamera::Form_Load()
{
  ApplyFormFont(this);
  LoadCaptionsCamera(this);
  // The frame shows the whole title.
  resize(std::max(width(), forms::LayoutCheck::TitleWidth(this)), height());
  m_cmbCamera->clear();
  ProfileData const &profile = Profile();
  int const count = static_cast<int>(profile.CameraName.size());
  for (int i = 0; i < count; ++i)
  {
    m_cmbCamera->addItem(QString::fromStdString(profile.CameraName[i]), i + 1);
  }
  int16_t const camera = Settings().CameraType;
  m_cmbCamera->setCurrentIndex(camera < 1 || camera > count ? 0 : camera - 1);
}

void frmCamera::cmdOK_Click()
{
  if (m_cmbCamera->currentIndex() >= 0)
  {
    Settings().CameraType = static_cast<int16_t>(m_cmbCamera->currentData().toInt());
  }
  accept();
}

void frmCamera::cmdCancel_Click()
{
  reject();
}
} // namespace frontend
} // namespace kvx
