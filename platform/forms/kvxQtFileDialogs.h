// kvx::forms::QtFileDialogs shows the file dialogs as modal Qt file dialogs
// in the starting folder, with the dialog's filter. Needs a QApplication.
//
//   kvx::forms::QtFileDialogs dialogs;
//   dialogs.ShowSave(dialog);
#ifndef kvxQtFileDialogs_h
#define kvxQtFileDialogs_h

#include "kvxFileDialogs.h"

#include <QString>

namespace kvx
{
namespace forms
{
class QtFileDialogs : public FileDialogs
{
public:
  bool ShowOpen(FileDialog &dialog) override { return Show(false, dialog); }
  bool ShowSave(FileDialog &dialog) override { return Show(true, dialog); }

  // "Text (*.a)|*.a|All (*.*)|*.*" as Qt writes it: "Text (*.a);;All (*.*)".
  static QString QtFilter(std::string const &filter);

private:
  bool Show(bool save, FileDialog &dialog);
};
} // namespace forms
} // namespace kvx

#endif
