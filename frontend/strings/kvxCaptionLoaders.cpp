#include "kvxCaptionLoaders.h"

#include "kvxStringLibrary.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace kvx
{
namespace frontend
{
namespace
{
struct Caption
{
  char const *Control; // empty: the form itself
  int32_t Id;
};

Caption const g_Main[] = {
    {"menu_file", 155},
    {"menu_file_open", 151},
    {"menu_file_saveas", 153},
    {"menu_file_exit", 156},
    {"menu_opt", 116},
    {"menu_opt_setting", 113},
    {"menu_opt_camera", 263},
    {"menu_opt_geometriccorrection", 114},
    {"menu_help", 117},
    {"menu_help_doc", 213},
    {"menu_help_about", 118},
    {"menu_help_helpversion", 283},
    {"cmdSearch", 247},
    {"cmdResend", 5},
    {"cmdInit", 6},
    {"cmdCorrection", 248},
    {"cmdEnd", 13},
    {"lblConnectTitle", 249},
    {"lblProjectorNameTitle", 250},
    {"lblResolutionTitle", 251},
    {"lblSaveDestination", 258},
    {"framImageBoundary", 253},
    {"optBoundary_0", 254},
    {"optBoundary_1", 255},
    {"optBoundary_2", 256},
};

Caption const g_Splash[] = {
    {"lblSetupVersionTitle", 60},    {"lblApplicationVersionTitle", 286},
    {"lblProfileVersionTitle", 281}, {"lblHelpRevisionTitle", 287},
    {"cmdHelpRevision", 288},
};

Caption const g_Camera[] = {
    {"", 259},
    {"framCamera", 260},
    {"cmdCancel", 261},
    {"cmdOK", 262},
};

Caption const g_GeometricCorrection[] = {
    {"", 21},           {"Option1_0", 400}, {"Option1_1", 401},  {"Option1_2", 402},
    {"Option1_3", 403}, {"okbutton", 9},    {"cancelbutton", 8}, {"applybutton", 10},
};

template <size_t N> void Load(QWidget *form, Caption const (&table)[N])
{
  if (!form)
  {
    return;
  }
  for (Caption const &caption : table)
  {
    std::string const text = LoadResString(caption.Id);
    if (!*caption.Control)
    {
      form->setWindowTitle(QString::fromStdString(text));
    }
    else if (QObject *control = form->findChild<QObject *>(caption.Control))
    {
      SetCaption(control, text);
    }
  }
}
} // namespace

bool SetCaption(QObject *control, std::string const &text)
{
  QString const caption = QString::fromStdString(text);
  if (auto *button = qobject_cast<QAbstractButton *>(control))
  {
    button->setText(caption);
  }
  else if (auto *label = qobject_cast<QLabel *>(control))
  {
    label->setText(caption);
  }
  else if (auto *group = qobject_cast<QGroupBox *>(control))
  {
    group->setTitle(caption);
  }
  else if (auto *menu = qobject_cast<QMenu *>(control))
  {
    menu->setTitle(caption);
  }
  else if (auto *action = qobject_cast<QAction *>(control))
  {
    action->setText(caption);
  }
  else
  {
    return false;
  }
  return true;
}

void LoadCaptionsMain(QWidget *form)
{
  Load(form, g_Main);
}

void LoadCaptionsSplash(QWidget *form)
{
  Load(form, g_Splash);
}

void LoadCaptionsCamera(QWidget *form)
{
  Load(form, g_Camera);
}

void LoadCaptionsGeometricCorrection(QWidget *form)
{
  Load(form, g_GeometricCorrection);
}
} // namespace frontend
} // namespace kvx
