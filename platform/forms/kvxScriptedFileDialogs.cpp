#include "kvxScriptedFileDialogs.h"

namespace kvx
{
namespace forms
{
bool ScriptedFileDialogs::Answer(bool save, FileDialog &dialog)
{
  Shown.push_back(Showing{save, dialog.FileName, dialog.InitDir});
  if (Answers.empty())
  {
    return false;
  }
  std::optional<std::string> const answer = Answers.front();
  Answers.pop_front();
  if (!answer)
  {
    return false;
  }
  dialog.FileName = *answer;
  return true;
}
} // namespace forms
} // namespace kvx
