// kvx::forms::MessageBoxes is the message-box service: a text, a title and
// the Windows style flags (buttons in the low four bits, the icon in the next
// four, the default button in 0x300) in, the number of the button pressed
// out (1 OK, 2 Cancel, 6 Yes, 7 No, ...). The Qt implementation shows a
// modal box; the scripted one answers from a script for the tests.
//
//   int answer = boxes.Show("Do you want to save the change?", "Tandemtrim",
//                           kvx::forms::MessageBoxes::YesNoCancel |
//                               kvx::forms::MessageBoxes::IconExclamation);
#ifndef kvxMessageBoxes_h
#define kvxMessageBoxes_h

#include <string>
#include <vector>

namespace kvx
{
namespace forms
{
class MessageBoxes
{
public:
  // Button sets.
  static constexpr int Ok = 0;
  static constexpr int OkCancel = 1;
  static constexpr int AbortRetryIgnore = 2;
  static constexpr int YesNoCancel = 3;
  static constexpr int YesNo = 4;
  static constexpr int RetryCancel = 5;
  // Icons.
  static constexpr int IconCritical = 16;
  static constexpr int IconQuestion = 32;
  static constexpr int IconExclamation = 48;
  static constexpr int IconInformation = 64;
  // Default button (the first when none is given).
  static constexpr int DefaultButton2 = 256;
  static constexpr int DefaultButton3 = 512;
  // Answers.
  static constexpr int AnswerOk = 1;
  static constexpr int AnswerCancel = 2;
  static constexpr int AnswerAbort = 3;
  static constexpr int AnswerRetry = 4;
  static constexpr int AnswerIgnore = 5;
  static constexpr int AnswerYes = 6;
  static constexpr int AnswerNo = 7;

  virtual ~MessageBoxes() = default;
  // Shows the box and returns the answer once it is closed.
  virtual int Show(std::string const &text, std::string const &title, int style) = 0;

  // The answers of the style's buttons, left to right.
  static std::vector<int> Buttons(int style);
  // The answer of the style's default button (what Enter gives).
  static int DefaultAnswer(int style);
  // The answer when the box is closed without a button (Escape, the close box).
  static int CloseAnswer(int style);
};
} // namespace forms
} // namespace kvx

#endif
