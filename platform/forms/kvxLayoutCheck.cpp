#include "kvxLayoutCheck.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

namespace kvx
{
namespace forms
{
namespace
{
std::string Name(QWidget const *w)
{
  std::string name = w->objectName().toStdString();
  if (name.empty())
    name = w->metaObject()->className();
  QString text;
  if (auto const *label = qobject_cast<QLabel const *>(w))
    text = label->text();
  else if (auto const *button = qobject_cast<QAbstractButton const *>(w))
    text = button->text();
  else if (auto const *group = qobject_cast<QGroupBox const *>(w))
    text = group->title();
  if (!text.isEmpty())
    name += " \"" + text.toStdString() + "\"";
  return name;
}

std::string Size(QRect const &r)
{
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// A label's plain one-line text against its contents.
void CheckLabel(QLabel const *label, std::vector<std::string> &problems)
{
  if (label->text().isEmpty() || label->wordWrap() || label->textFormat() == Qt::RichText ||
      label->text().contains('\n') || label->text().contains('<'))
    return;
  QFontMetrics const metrics(label->font());
  QString const shown = QString(label->text()).remove('&');
  int const width = metrics.horizontalAdvance(shown);
  QRect const room = label->contentsRect();
  if (width > room.width() || metrics.height() > room.height())
    problems.push_back(Name(label) + ": text " + std::to_string(width) + "x" +
                       std::to_string(metrics.height()) + " in " + Size(room));
}

void CheckButton(QAbstractButton const *button, std::vector<std::string> &problems)
{
  if (button->text().isEmpty())
    return;
  // The style's own measure of the text with its margins and indicator.
  QSize const needed = button->minimumSizeHint();
  QSize const hint = button->sizeHint();
  int const width = qobject_cast<QPushButton const *>(button) ? needed.width() : hint.width();
  QFontMetrics const metrics(button->font());
  int const height = metrics.height();
  if (width > button->width() || height > button->height())
    problems.push_back(Name(button) + ": needs " + std::to_string(width) + "x" +
                       std::to_string(height) + ", has " + Size(button->geometry()));
}

void CheckColumns(QTreeWidget const *tree, std::vector<std::string> &problems)
{
  QHeaderView const *header = tree->header();
  for (int c = 0; c < tree->columnCount(); ++c)
  {
    if (tree->isColumnHidden(c) || (c == tree->columnCount() - 1 && header->stretchLastSection()))
      continue;
    int const width = tree->columnWidth(c);
    int const heading = header->sectionSizeHint(c);
    if (heading > width)
      problems.push_back(Name(tree) + ": column " + std::to_string(c) + " heading needs " +
                         std::to_string(heading) + ", has " + std::to_string(width));
    // The widest row's text with its check box and margins.
    int const needed = tree->topLevelItemCount() == 0
                           ? 0
                           : static_cast<QAbstractItemView const *>(tree)->sizeHintForColumn(c);
    if (needed > width)
      problems.push_back(Name(tree) + ": column " + std::to_string(c) + " rows need " +
                         std::to_string(needed) + ", has " + std::to_string(width));
  }
}

void CheckChildren(QWidget const *parent, std::vector<std::string> &problems)
{
  for (QObject const *object : parent->children())
  {
    auto const *w = qobject_cast<QWidget const *>(object);
    if (w == nullptr || w->isWindow() || !w->isVisibleTo(parent))
      continue;
    // Scroll areas' own parts are sized by their area.
    if (!parent->rect().contains(w->geometry()) && !w->geometry().isEmpty())
      problems.push_back(Name(w) + " at " + Size(w->geometry()) + " outside " + Name(parent) + " " +
                         Size(parent->rect()));
    if (auto const *label = qobject_cast<QLabel const *>(w))
      CheckLabel(label, problems);
    else if (auto const *button = qobject_cast<QAbstractButton const *>(w))
      CheckButton(button, problems);
    else if (auto const *tree = qobject_cast<QTreeWidget const *>(w))
      CheckColumns(tree, problems);
    if (qobject_cast<QAbstractScrollArea const *>(w) == nullptr &&
        qobject_cast<QComboBox const *>(w) == nullptr)
      CheckChildren(w, problems);
  }
}
} // namespace

int LayoutCheck::TitleWidth(QWidget const *window)
{
  QFont title = window->font();
  title.setBold(true);
  if (title.pointSizeF() > 0)
    title.setPointSizeF(title.pointSizeF() * 1.2);
  else
    title.setPixelSize(title.pixelSize() * 6 / 5);
  return QFontMetrics(title).horizontalAdvance(window->windowTitle()) + TitleRoom;
}

std::vector<std::string> LayoutCheck::Problems(QWidget const *window)
{
  std::vector<std::string> problems;
  if (window == nullptr)
    return problems;
  if (!window->windowTitle().isEmpty() && !(window->windowFlags() & Qt::FramelessWindowHint))
  {
    int const width = TitleWidth(window);
    if (width > window->width())
      problems.push_back(Name(window) + ": title \"" + window->windowTitle().toStdString() +
                         "\" needs " + std::to_string(width) + ", has " +
                         std::to_string(window->width()));
  }
  CheckChildren(window, problems);
  return problems;
}
} // namespace forms
} // namespace kvx
