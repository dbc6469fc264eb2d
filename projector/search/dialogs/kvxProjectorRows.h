// The rows of found projectors in the selection and search dialogs: name,
// address and status text; a projector that may not be chosen is grey, has
// no check box and cannot be selected. Free functions shared by both.
//
//   auto *item = new QTreeWidgetItem(tree);
//   FillProjectorRow(item, entry, check, ProjectorStatusText(entry, options));
#ifndef kvxProjectorRows_h
#define kvxProjectorRows_h

#include "kvxSelectionEntries.h"

#include <QComboBox>
#include <QLabel>
#include <QString>
#include <QTreeWidget>

#include <functional>

namespace kvx
{
namespace lanscout
{
// The status column: the status text with option 0x400 or for a projector
// that never answered, else empty.
QString ProjectorStatusText(ProjectorEntry const &entry, uint32_t options);
// check: 0 unchecked, 1 checked, 3 no check box (not selectable); -1 a row of
// single selection (no check box, selectable when the entry is).
void FillProjectorRow(QTreeWidgetItem *item, ProjectorEntry const &entry, int check,
                      QString const &status);
// Sets up the three columns with the given widths.
void SetUpProjectorColumns(QTreeWidget *tree, int nameWidth);
// Widens the name and address columns to their rows, never narrows them.
void FitProjectorColumns(QTreeWidget *tree);
// Our own word for a search that found nothing, in the current language.
QString NothingFoundText();
// A label (of `parent`) with that word, shown while a connection is chosen,
// `rows` is empty and `searching` says no search runs; it looks every
// 200 ms, as the searches end on their own threads.
QLabel *NothingFoundLabel(QWidget *parent, QTreeWidget *rows, QComboBox *adapters,
                          std::function<bool()> searching);
} // namespace lanscout
} // namespace kvx

#endif
