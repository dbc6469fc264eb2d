#include "kvxQtShell.h"

#include <QDesktopServices>
#include <QUrl>

namespace kvx
{
namespace forms
{
bool QtShell::Open(std::string const &target)
{
  QString const text = QString::fromStdString(target);
  QUrl const url = text.startsWith('/') ? QUrl::fromLocalFile(text) : QUrl(text);
  return url.isValid() && QDesktopServices::openUrl(url);
}
} // namespace forms
} // namespace kvx
