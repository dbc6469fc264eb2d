#include "kvxQtMessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>

#include <map>

namespace kvx
{
namespace forms
{
namespace
{
QMessageBox::StandardButton ButtonOf(int answer)
{
  switch (answer)
  {
  case MessageBoxes::AnswerCancel:
    return QMessageBox::Cancel;
  case MessageBoxes::AnswerAbort:
    return QMessageBox::Abort;
  case MessageBoxes::AnswerRetry:
    return QMessageBox::Retry;
  case MessageBoxes::AnswerIgnore:
    return QMessageBox::Ignore;
  case MessageBoxes::AnswerYes:
    return QMessageBox::Yes;
  case MessageBoxes::AnswerNo:
    return QMessageBox::No;
  default:
    return QMessageBox::Ok;
  }
}

QMessageBox::Icon IconOf(int style)
{
  switch (style & 0xF0)
  {
  case MessageBoxes::IconCritical:
    return QMessageBox::Critical;
  case MessageBoxes::IconQuestion:
    return QMessageBox::Question;
  case MessageBoxes::IconExclamation:
    return QMessageBox::Warning;
  case MessageBoxes::IconInformation:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}
} // namespace

int QtMessageBoxes::Show(std::string const &text, std::string const &title, int style)
{
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(title));
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.setIcon(IconOf(style));
  std::map<QAbstractButton *, int> answers;
  int const wanted = DefaultAnswer(style);
  for (int answer : Buttons(style))
  {
    QPushButton *button = box.addButton(ButtonOf(answer));
    answers[button] = answer;
    if (answer == wanted)
    {
      box.setDefaultButton(button);
    }
  }
  box.exec();
  auto found = answers.find(box.clickedButton());
  return found == answers.end() ? CloseAnswer(style) : found->second;
}
} // namespace forms
} // namespace kvx
