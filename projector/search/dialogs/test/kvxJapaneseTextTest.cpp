// The selection dialog in Japanese, captured as a PNG: its texts render as
// Japanese glyphs with the machine's fonts, not as the boxes of a missing
// glyph (every box looks the same, distinct characters look different).
#include "kvxLanscout.h"
#include "kvxLanscoutTestSupport.h"
#include "kvxSelectionDialog.h"
#include "kvxSelectionObject.h"
#include "kvxTestOutputFile.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace kvx
{
namespace lanscout
{
namespace
{
// One character drawn black on white in the given font.
QImage Glyph(QFont const &font, char32_t character)
{
  QImage image(48, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont big = font;
  big.setPixelSize(32);
  painter.setFont(big);
  painter.setPen(Qt::black);
  painter.drawText(image.rect(), Qt::AlignCenter, QString::fromUcs4(&character, 1));
  return image;
}

bool Blank(QImage const &image)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != image.pixel(0, 0))
        return false;
  return true;
}

TEST(JapaneseText, TheSelectionDialogShowsJapaneseGlyphsNotBoxes)
{
  test::DialogScope scope;
  void *handle = ConnectSelectCreate(0, nullptr, 0, nullptr);
  ASSERT_EQ(ConnectSelectStart(handle, [](int, int, void *, intptr_t, intptr_t) { return 0; }), 1);
  SelectionDialog *dialog = static_cast<SelectionObject *>(handle)->Dialog();
  dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

  // The Japanese characters of every text the dialog shows.
  QStringList texts{dialog->windowTitle()};
  for (QLabel const *label : dialog->findChildren<QLabel *>())
    texts << label->text();
  for (QAbstractButton const *button : dialog->findChildren<QAbstractButton *>())
    texts << button->text();
  for (QGroupBox const *group : dialog->findChildren<QGroupBox *>())
    texts << group->title();
  std::set<char32_t> characters;
  for (QString const &text : texts)
    for (char32_t c : text.toUcs4())
      if (c >= 0x3000)
        characters.insert(c);
  ASSERT_GE(characters.size(), 10u) << "the dialog is not in Japanese";

  std::map<QByteArray, char32_t> seen;
  for (char32_t c : characters)
  {
    QImage const image = Glyph(dialog->font(), c);
    EXPECT_FALSE(Blank(image)) << "U+" << std::hex << uint32_t(c) << " draws nothing";
    QByteArray const bits(reinterpret_cast<char const *>(image.constBits()),
                          static_cast<int>(image.sizeInBytes()));
    auto const [at, added] = seen.emplace(bits, c);
    EXPECT_TRUE(added) << "U+" << std::hex << uint32_t(c) << " and U+" << uint32_t(at->second)
                       << " draw the same (a missing glyph's box)";
  }

  QImage const shot = dialog->grab().toImage();
  EXPECT_FALSE(Blank(shot));
  std::string const png =
      kvx::testing::OwnOutputFile(KVX_TEST_OUTPUT_DIR, "SelectionDialogJapanese.png");
  EXPECT_TRUE(shot.save(QString::fromStdString(png), "PNG"));
  kvx::testing::PublishOutputFile(png, KVX_TEST_OUTPUT_DIR, "SelectionDialogJapanese.png");
  ConnectSelectDestroy(handle);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace
} // namespace lanscout
} // namespace kvx
