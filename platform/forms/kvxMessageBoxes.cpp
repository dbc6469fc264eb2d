#include "kvxMessageBoxes.h"

namespace kvx
{
namespace forms
{
std::vector<int> MessageBoxes::Buttons(int style)
{
  switch (style & 0xF)
  {
  case OkCancel:
    return {AnswerOk, AnswerCancel};
  case AbortRetryIgnore:
    return {AnswerAbort, AnswerRetry, AnswerIgnore};
  case YesNoCancel:
    return {AnswerYes, AnswerNo, AnswerCancel};
  case YesNo:
    return {AnswerYes, AnswerNo};
  case RetryCancel:
    return {AnswerRetry, AnswerCancel};
  default:
    return {AnswerOk};
  }
}

int MessageBoxes::DefaultAnswer(int style)
{
  std::vector<int> const buttons = Buttons(style);
  size_t const index = size_t((style >> 8) & 0x3);
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBoxes::CloseAnswer(int style)
{
  std::vector<int> const buttons = Buttons(style);
  for (int answer : buttons)
  {
    if (answer == AnswerCancel)
    {
      return AnswerCancel;
    }
  }
  // Windows closes a box without Cancel only when it has a single button;
  // a Yes/No box closed by other means reads as No.
  return buttons.size() == 1 ? buttons.front() : buttons.back();
}
} // namespace forms
} // namespace kvx
