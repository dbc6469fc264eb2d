// kvx::forms::LayoutCheck lists what a shown window cuts off: a visible
// widget reaching outside its parent, a label, button or check box whose
// text is wider or taller than its place, a list column narrower than its
// heading or a row's text, and a window narrower than its own title. The
// tests of every window call it at the window's default size; an empty list
// means every widget is whole.
//
//   dialog.setMinimumWidth(LayoutCheck::TitleWidth(&dialog));
//   for (std::string const &problem : LayoutCheck::Problems(&dialog)) ADD_FAILURE() << problem;
#ifndef kvxLayoutCheck_h
#define kvxLayoutCheck_h

#include <QWidget>

#include <string>
#include <vector>

namespace kvx
{
namespace forms
{
class LayoutCheck
{
public:
  // Each problem names the widget (its object name or class and text).
  static std::vector<std::string> Problems(QWidget const *window);
  // The width a window's frame needs to show its title whole: the text in
  // a title bar's font (bold, a fifth larger than the window's) and room
  // for the frame's icon and buttons. Dialogs take it as their minimum.
  static int TitleWidth(QWidget const *window);
  static constexpr int TitleRoom = 110;
};
} // namespace forms
} // namespace kvx

#endif
