// The front end's message boxes: every box is titled with string 1, the
// product name, and takes its text from the string library. Two questions of
// the main window live here; the projector-error box is in VMKcheck.
//
//   if (kvx::frontend::AskSaveChanges() == kvx::forms::MessageBoxes::AnswerYes) Save();
#ifndef kvxVMKmsg_h
#define kvxVMKmsg_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace frontend
{
// Shows the text in a box titled with string 1; returns the answer.
int ShowMessage(std::string const &text, int style);
// The same with the text of a string ID.
int ShowMessageId(int32_t id, int style);

// String 199 with Yes, No and Cancel and the exclamation icon (style 51).
int AskSaveChanges();
// String 150 with Yes and No, the exclamation icon, No the default (308).
int AskInitializeEditing();
} // namespace frontend
} // namespace kvx

#endif
