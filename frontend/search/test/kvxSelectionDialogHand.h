// A hand for the search library's selection dialog in the front end's
// tests: it finds the dialog while it is shown and acts on it as the
// operator's mouse and keys arrive, through the dialog's window (so that a
// window a modal one blocks gets nothing, as on a real display).
//
//   if (QWidget *dialog = test::SelectionWindow(); dialog && test::OnLoopback(dialog)) ...
//   test::Tick(rows, test::RowOf(rows, "127.0.0.4")); test::Click(test::ButtonOf(dialog,
//   "&Connect"));
#ifndef kvxSelectionDialogHand_h
#define kvxSelectionDialogHand_h

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
namespace test
{
// The port the search library at `library` searches from now on (the
// process's own, so that test programs running side by side do not answer
// each other). The library stays loaded, as the front end's binding keeps it.
inline void SetSearchPort(std::string const &library, int port)
{
  void *bound = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  ASSERT_NE(bound, nullptr) << ::dlerror();
  reinterpret_cast<int (*)(int)>(::dlsym(bound, "ConnectSelectSetPort"))(port);
  ::dlclose(bound);
}

// The library's selection dialog while it is shown.
inline QWidget *SelectionWindow()
{
  for (QWidget *top : QApplication::topLevelWidgets())
  {
    if (top->objectName() == "SelectionDialog" && top->isVisible())
    {
      return top;
    }
  }
  return nullptr;
}

// A left click on a control, delivered to its window as the window system
// delivers it (so a window that a modal one blocks does not get it).
inline void Click(QWidget *control, QPoint at)
{
  QWidget *top = control->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, control->mapTo(top, at));
}

inline void Click(QWidget *control)
{
  Click(control, control->rect().center());
}

// Ticks a projector's row: a click on its name, then the space bar.
inline void Tick(QTreeWidget *rows, QTreeWidgetItem *row)
{
  QRect const place = rows->visualItemRect(row);
  Click(rows->viewport(), QPoint(place.left() + rows->columnWidth(0) / 2, place.center().y()));
  QTest::keyClick(rows->window()->windowHandle(), Qt::Key_Space);
}

// The loopback connection chosen in the dialog, as the operator chooses
// it; false while the search starts anew on it.
inline bool OnLoopback(QWidget *dialog)
{
  auto *connections = dialog->findChild<QComboBox *>();
  int const loopback = connections ? connections->findText("lo") : -1;
  EXPECT_GE(loopback, 0) << "no loopback connection listed";
  if (loopback < 0 || connections->currentIndex() == loopback)
  {
    return loopback >= 0;
  }
  connections->setCurrentIndex(loopback);
  return false;
}

inline QTreeWidgetItem *RowOf(QTreeWidget *rows, std::string const &address)
{
  for (int i = 0; i < rows->topLevelItemCount(); ++i)
  {
    if (rows->topLevelItem(i)->text(1).toStdString() == address)
    {
      return rows->topLevelItem(i);
    }
  }
  return nullptr;
}

inline QPushButton *ButtonOf(QWidget *dialog, QString const &caption)
{
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
  {
    if (button->text() == caption)
    {
      return button;
    }
  }
  return nullptr;
}
// Once the dialog lists each of `addresses`: ticks those not ticked yet and
// presses Connect. False while one is missing.
inline bool TickAndConnect(QWidget *dialog, std::vector<std::string> const &addresses)
{
  auto *rows = dialog->findChild<QTreeWidget *>();
  for (std::string const &address : addresses)
  {
    if (rows == nullptr || RowOf(rows, address) == nullptr)
    {
      return false;
    }
  }
  for (std::string const &address : addresses)
  {
    if (RowOf(rows, address)->checkState(0) != Qt::Checked)
    {
      Tick(rows, RowOf(rows, address));
      EXPECT_EQ(RowOf(rows, address)->checkState(0), Qt::Checked) << address;
    }
  }
  QPushButton *connect = ButtonOf(dialog, "&Connect");
  EXPECT_TRUE(connect && connect->isEnabled());
  if (connect)
  {
    Click(connect);
  }
  return true;
}
} // namespace test
} // namespace frontend
} // namespace kvx

#endif
