// kvx::forms::FileDialog is the state of one Open or Save As dialog, kept
// between showings as the common-dialog control kept it (filter, file name,
// starting folder); kvx::forms::FileDialogs shows it. A shown dialog puts the
// chosen path into FileName and returns true; Cancel returns false and leaves
// FileName as it was. Filters are written "Text (*.ext)|*.ext|...".
//
//   kvx::forms::FileDialog dialog;
//   dialog.Filter = "VRXS Files (*.vrxs)|*.vrxs|All Files (*.*)|*.*";
//   if (dialogs.ShowOpen(dialog)) Open(dialog.FileName);
#ifndef kvxFileDialogs_h
#define kvxFileDialogs_h

#include <string>

namespace kvx
{
namespace forms
{
struct FileDialog
{
  std::string Filter;
  std::string FileName;
  std::string InitDir;
  std::string Title;
};

class FileDialogs
{
public:
  virtual ~FileDialogs() = default;
  virtual bool ShowOpen(FileDialog &dialog) = 0;
  // Asks nothing about an existing file: the caller does.
  virtual bool ShowSave(FileDialog &dialog) = 0;
};
} // namespace forms
} // namespace kvx

#endif
