#include "kvxStringLibrary.h"

#include "kvxStandLib.h"

#include <QFont>
#include <QWidget>

namespace kvx
{
namespace frontend
{
namespace
{
std::unique_ptr<clsLoadString> g_Library;

QFont MakeFont(std::string const &faceName, int16_t size, bool sized, bool bold)
{
  QFont font;
  font.setFamily(QString::fromStdString(faceName));
  // A size that is no positive number keeps the new font's own.
  if (sized && size > 0)
  {
    font.setPointSize(size);
  }
  font.setBold(bold);
  return font;
}
} // namespace

void SetStringLibrary(std::unique_ptr<clsLoadString> library)
{
  g_Library = std::move(library);
}

clsLoadString *GetStringLibrary()
{
  return g_Library.get();
}

std::string LoadResString(int32_t id)
{
  return g_Library ? g_Library->LoadResString(id) : std::string();
}

std::string GetCultureFolder(int language)
{
  switch (language)
  {
  case 1:
    return "ja-JP";
  case 2:
    return "zh-CHS";
  default:
    return "";
  }
}

std::string StringLibraryPath(int language)
{
  std::string const folder = GetCultureFolder(language);
  return ProgramFolderPath(folder.empty() ? std::string(StringLibraryFile)
                                          : folder + "/" + StringLibraryFile);
}

void ApplyFormFont(QWidget *form)
{
  if (!form)
  {
    return;
  }
  int16_t size = 0;
  bool const sized = ToInteger16(LoadResString(112), size);
  QFont const font = MakeFont(LoadResString(111), size, sized, false);
  form->setFont(font);
  // Timers, actions and the like are no widgets and have no font.
  for (QWidget *control : form->findChildren<QWidget *>())
  {
    control->setFont(font);
  }
}

void SetControlFont(QWidget *control, int32_t faceNameId, int16_t size, bool bold)
{
  SetControlFontDirect(control, LoadResString(faceNameId), size, bold);
}

void SetControlFontDirect(QWidget *control, std::string const &faceName, int16_t size, bool bold)
{
  if (control)
  {
    control->setFont(MakeFont(faceName, size, true, bold));
  }
}
} // namespace frontend
} // namespace kvx
