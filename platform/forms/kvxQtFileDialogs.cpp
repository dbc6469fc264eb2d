#include "kvxQtFileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace kvx
{
namespace forms
{
QString QtFileDialogs::QtFilter(std::string const &filter)
{
  // Pairs of description and pattern; Qt reads the patterns from the
  // description, so a description without its pattern gets it appended.
  QStringList const parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
  {
    QString text = parts[i];
    QString const pattern = QString(parts[i + 1]).replace(';', ' ');
    if (!text.contains('('))
    {
      text += " (" + pattern + ")";
    }
    out << text;
  }
  return out.join(";;");
}

bool QtFileDialogs::Show(bool save, FileDialog &dialog)
{
  QFileDialog box;
  box.setWindowTitle(QString::fromStdString(dialog.Title));
  box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  box.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  box.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!dialog.InitDir.empty())
  {
    box.setDirectory(QString::fromStdString(dialog.InitDir));
  }
  QString const filter = QtFilter(dialog.Filter);
  if (!filter.isEmpty())
  {
    box.setNameFilter(filter);
  }
  // A name with wild cards ("*.vrxs") shows as the name to type over.
  if (!dialog.FileName.empty())
  {
    box.selectFile(QString::fromStdString(dialog.FileName));
  }
  if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty())
  {
    return false;
  }
  dialog.FileName = box.selectedFiles().front().toStdString();
  return true;
}
} // namespace forms
} // namespace kvx
