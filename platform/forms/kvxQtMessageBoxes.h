// kvx::forms::QtMessageBoxes shows message boxes as modal Qt message boxes
// with the style's buttons, icon and default button; the text is plain (line
// feeds break lines, "&" is literal). Needs a QApplication.
//
//   kvx::forms::QtMessageBoxes boxes;
//   int answer = boxes.Show(text, "Tandemtrim", 16);
#ifndef kvxQtMessageBoxes_h
#define kvxQtMessageBoxes_h

#include "kvxMessageBoxes.h"

namespace kvx
{
namespace forms
{
class QtMessageBoxes : public MessageBoxes
{
public:
  int Show(std::string const &text, std::string const &title, int style) override;
};
} // namespace forms
} // namespace kvx

#endif
