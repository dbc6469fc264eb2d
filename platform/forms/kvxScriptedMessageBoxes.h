// kvx::forms::ScriptedMessageBoxes answers message boxes for the tests: it
// records every box (title, text, style) and answers from Answers, first
// first; with the script used up it answers the default button, as Enter
// would.
//
//   kvx::forms::ScriptedMessageBoxes boxes;
//   boxes.Answers = {kvx::forms::MessageBoxes::AnswerNo};
//   ... code under test ...
//   EXPECT_EQ(boxes.Shown.at(0).Text, "Do you want to save the change?");
#ifndef kvxScriptedMessageBoxes_h
#define kvxScriptedMessageBoxes_h

#include "kvxMessageBoxes.h"

#include <deque>

namespace kvx
{
namespace forms
{
class ScriptedMessageBoxes : public MessageBoxes
{
public:
  struct Box
  {
    std::string Text;
    std::string Title;
    int Style = 0;
  };

  int Show(std::string const &text, std::string const &title, int style) override;

  std::deque<int> Answers;
  std::vector<Box> Shown;
};
} // namespace forms
} // namespace kvx

#endif
