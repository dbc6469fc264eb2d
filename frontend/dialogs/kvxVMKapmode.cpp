#include "kvxVMKapmode.h"

#include "kvxCaptionLoaders.h"
#include "kvxLayoutCheck.h"
#include "kvxQWTcorrection.h"
#include "kvxSettingsRecord.h"
#include "kvxStringLibrary.h"
#include "kvxVMKglobal.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kvx
{
namespace frontend
{
VMKapmode::VMKapmode(QWidget *parent, std::function<int32_t(int16_t)> apply)
    : QDialog(parent), m_Apply(apply ? std::move(apply) : ApplyCorrectionMode)
{
  setObjectName("VMKapmode");
  auto *options = new QVBoxLayout;
  for (int i = 0; i < 4; ++i)
  {
    m_Option1[i] = new QRadioButton(this);
    m_Option1[i]->setObjectName(QString("Option1_%1").arg(i));
    options->addWidget(m_Option1[i]);
    connect(m_Option1[i], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
  }
  m_okbutton = new QPushButton(this);
  m_okbutton->setObjectName("okbutton");
  m_cancelbutton = new QPushButton(this);
  m_cancelbutton->setObjectName("cancelbutton");
  m_applybutton = new QPushButton(this);
  m_applybutton->setObjectName("applybutton");
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_okbutton);
  buttons->addWidget(m_cancelbutton);
  buttons->addWidget(m_applybutton);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(options);
  layout->addLayout(buttons);
  connect(m_okbutton, &QPushButton::clicked, this, [this] { okbutton_Click(); });
  connect(m_cancelbutton, &QPushButton::clicked, this, [this] { cancelbutton_Click(); });
  connect(m_applybutton, &QPushButton::clicked, this, [this] { applybutton_Click(); });
}

void VMKapmode::showEvent(QShowEvent *event)
{
  if (!m_Loaded)
  {
    m_Loaded = true;
    Form_Load();
  }
  QDialog::showEvent(event);
}

void VMKapmode::Form_Load()
{
  ApplyFormFont(this);
  LoadCaptionsGeometricCorrection(this);
  // The frame shows the whole title.
  resize(std::max(width(), forms::LayoutCheck::TitleWidth(this)), height());
  m_Selected = 0;
  m_Option1[0]->setChecked(true);
  m_applybutton->setEnabled(true);
}

void VMKapmode::Option1_Click(int index)
{
  if (index != m_Selected)
  {
    m_applybutton->setEnabled(true);
    m_Selected = static_cast<int16_t>(index);
  }
}

void VMKapmode::applybutton_Click()
{
  BeginBusy(this);
  m_Apply(m_Selected);
  EndBusy(this);
}

void VMKapmode::okbutton_Click()
{
  if (m_applybutton->isEnabled())
  {
    applybutton_Click();
  }
  accept();
}

void VMKapmode::cancelbutton_Click()
{
  reject();
}

void VMKapmode::done(int result)
{
  for (int i = 0; i < 4; ++i)
  {
    if (m_Option1[i]->isChecked())
    {
      Settings().GeometricCorrectionMode = static_cast<int16_t>(i);
      break;
    }
  }
  QDialog::done(result);
}
} // namespace frontend
} // namespace kvx
