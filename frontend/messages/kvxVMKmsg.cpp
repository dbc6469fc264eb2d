#include "kvxVMKmsg.h"

#include "kvxFormServices.h"
#include "kvxStringLibrary.h"

namespace kvx
{
namespace frontend
{
int ShowMessage(std::string const &text, int style)
{
  return FormServices::MessageBoxes().Show(text, LoadResString(1), style);
}

int ShowMessageId(int32_t id, int style)
{
  return ShowMessage(LoadResString(id), style);
}

int AskSaveChanges()
{
  return ShowMessageId(199,
                       forms::MessageBoxes::YesNoCancel | forms::MessageBoxes::IconExclamation);
}

int AskInitializeEditing()
{
  return ShowMessageId(150, forms::MessageBoxes::YesNo | forms::MessageBoxes::IconExclamation |
                                forms::MessageBoxes::DefaultButton2);
}
} // namespace frontend
} // namespace kvx
