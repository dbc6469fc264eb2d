// kvx::forms::ScriptedFileDialogs plays the file dialogs for the tests: each
// showing is recorded (Open or Save, the file name and starting folder it was
// shown with) and answered by the next entry of Answers, a path, or Cancel;
// with the script used up every dialog is cancelled.
//
//   kvx::forms::ScriptedFileDialogs dialogs;
//   dialogs.Answers = {"/data/run.vrxs", kvx::forms::ScriptedFileDialogs::Cancel};
#ifndef kvxScriptedFileDialogs_h
#define kvxScriptedFileDialogs_h

#include "kvxFileDialogs.h"

#include <deque>
#include <optional>
#include <vector>

namespace kvx
{
namespace forms
{
class ScriptedFileDialogs : public FileDialogs
{
public:
  static constexpr std::nullopt_t Cancel = std::nullopt;

  struct Showing
  {
    bool Save = false;
    std::string FileName;
    std::string InitDir;
  };

  bool ShowOpen(FileDialog &dialog) override { return Answer(false, dialog); }
  bool ShowSave(FileDialog &dialog) override { return Answer(true, dialog); }

  std::deque<std::optional<std::string>> Answers;
  std::vector<Showing> Shown;

private:
  bool Answer(bool save, FileDialog &dialog);
};
} // namespace forms
} // namespace kvx

#endif
