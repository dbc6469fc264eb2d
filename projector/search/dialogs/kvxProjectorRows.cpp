#include "kvxProjectorRows.h"

#include "kvxLanscout.h"
#include "kvxLanscoutStrings.h"
#include "kvxSearchReplies.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QPointer>
#include <QTimer>

namespace kvx
{
namespace lanscout
{
QString ProjectorStatusText(ProjectorEntry const &entry, uint32_t options)
{
  uint32_t status = SelectionEntries::StatusOf(entry);
  if ((options & 0x400) == 0 && status != LANSCOUT_STATUS_SILENT)
    return {};
  return LanscoutStrings::Text(SelectionEntries::StatusStringId(status));
}

void FillProjectorRow(QTreeWidgetItem *item, ProjectorEntry const &entry, int check,
                      QString const &status)
{
  item->setText(0, QString::fromStdString(SearchReplies::Text(entry.data(), 0, 32)));
  item->setText(1, QString::fromStdString(SelectionEntries::AddressOf(entry)));
  item->setText(2, status);
  bool selectable = entry[104] != 0;
  Qt::ItemFlags flags = Qt::ItemIsEnabled;
  if (selectable)
    flags |= Qt::ItemIsSelectable;
  if (selectable && check >= 0 && check != 3)
  {
    flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(0, check == 1 ? Qt::Checked : Qt::Unchecked);
  }
  else
    item->setFlags(flags);
  if (!selectable)
  {
    QColor grey = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    for (int c = 0; c < 3; ++c)
      item->setForeground(c, grey);
  }
}

void SetUpProjectorColumns(QTreeWidget *tree, int nameWidth)
{
  tree->setRootIsDecorated(false);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setHeaderLabels(
      {LanscoutStrings::Text(11130), LanscoutStrings::Text(11140), LanscoutStrings::Text(11150)});
  tree->setColumnWidth(0, nameWidth);
  tree->setColumnWidth(1, 110);
  tree->setColumnWidth(2, 100);
  tree->header()->setSectionsClickable(false);
}

void FitProjectorColumns(QTreeWidget *tree)
{
  for (int c = 0; c < 2; ++c)
  {
    int const needed = static_cast<QAbstractItemView *>(tree)->sizeHintForColumn(c);
    if (needed > tree->columnWidth(c))
      tree->setColumnWidth(c, needed);
  }
}

QString NothingFoundText()
{
  return LanscoutStrings::Japanese() ? QString::fromUtf8("プロジェクターが見つかりませんでした。")
                                     : QString("No projector was found.");
}

QLabel *NothingFoundLabel(QWidget *parent, QTreeWidget *rows, QComboBox *adapters,
                          std::function<bool()> searching)
{
  auto *label = new QLabel(NothingFoundText(), parent);
  label->setAlignment(Qt::AlignCenter);
  label->setVisible(false);
  auto *look = new QTimer(label);
  look->setInterval(200);
  QPointer<QTreeWidget> watched(rows);
  QPointer<QComboBox> chosen(adapters);
  QObject::connect(look, &QTimer::timeout, label,
                   [label, watched, chosen, searching]
                   {
                     bool nothing = watched && chosen && chosen->currentIndex() >= 0 &&
                                    watched->topLevelItemCount() == 0 && !searching();
                     if (nothing != label->isVisibleTo(label->parentWidget()))
                       label->setVisible(nothing);
                   });
  look->start();
  return label;
}
} // namespace lanscout
} // namespace kvx
