#include "kvxScriptedMessageBoxes.h"

namespace kvx
{
namespace forms
{
int ScriptedMessageBoxes::Show(std::string const &text, std::string const &title, int style)
{
  Shown.push_back(Box{text, title, style});
  if (Answers.empty())
  {
    return DefaultAnswer(style);
  }
  int const answer = Answers.front();
  Answers.pop_front();
  return answer;
}
} // namespace forms
} // namespace kvx
