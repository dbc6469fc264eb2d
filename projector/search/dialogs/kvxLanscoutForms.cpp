#include "kvxLanscoutForms.h"

#include "kvxLanscoutStrings.h"
#include "kvxQtMessageBoxes.h"

#include <QApplication>
#include <QThread>

namespace kvx
{
namespace lanscout
{
namespace
{
forms::MessageBoxes *Chosen = nullptr;
} // namespace

forms::MessageBoxes &LanscoutForms::Boxes()
{
  static forms::QtMessageBoxes qt;
  return Chosen ? *Chosen : qt;
}

void LanscoutForms::SetBoxes(forms::MessageBoxes *boxes)
{
  Chosen = boxes;
}

void LanscoutForms::Message(int titleId, int textId)
{
  Boxes().Show(LanscoutStrings::Text(textId).toStdString(),
               LanscoutStrings::Text(titleId).toStdString(), forms::MessageBoxes::Ok);
}

bool LanscoutForms::Ask(int titleId, int textId)
{
  return Boxes().Show(LanscoutStrings::Text(textId).toStdString(),
                      LanscoutStrings::Text(titleId).toStdString(),
                      forms::MessageBoxes::YesNo | forms::MessageBoxes::IconQuestion) ==
         forms::MessageBoxes::AnswerYes;
}

QFont LanscoutForms::DialogFont(int englishPoints)
{
  return LanscoutStrings::Japanese() ? QFont(QString::fromUtf8("ＭＳ Ｐゴシック"), 9)
                                     : QFont("MS Shell Dlg", englishPoints);
}

bool LanscoutForms::WidgetsAvailable()
{
  return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace lanscout
} // namespace kvx
