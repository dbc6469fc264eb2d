// The front end's one string library and what depends on the language: the
// shared lookup LoadResString through which every module asks for a text,
// the culture folder of a language and the catalog's path below the program
// folder, and the language's font on forms and controls (face name string
// 111, point size string 112).
//
//   auto strings = std::make_unique<kvx::frontend::clsLoadString>();
//   if (!strings->LoadResDll(kvx::frontend::StringLibraryPath(language))) ... fatal ...
//   kvx::frontend::SetStringLibrary(std::move(strings));
//   kvx::frontend::ApplyFormFont(form);
#ifndef kvxStringLibrary_h
#define kvxStringLibrary_h

#include "kvxclsLoadString.h"

#include <memory>
#include <string>

class QWidget;

namespace kvx
{
namespace frontend
{
// The catalog file of a culture folder.
constexpr char const *StringLibraryFile = "Tandemtrim.resources";

// The process's string library (null: none); setting replaces and frees the
// one held before.
void SetStringLibrary(std::unique_ptr<clsLoadString> library);
clsLoadString *GetStringLibrary();

// The text of the ID in the process's string library; empty without one.
std::string LoadResString(int32_t id);

// "ja-JP" for language 1, "zh-CHS" for 2, else empty (the program folder).
std::string GetCultureFolder(int language);
// The program folder, the culture folder and the catalog's name.
std::string StringLibraryPath(int language);

// Gives the form and each of its widgets the language's font.
void ApplyFormFont(QWidget *form);
// Gives one control the font whose face is the text of a string.
void SetControlFont(QWidget *control, int32_t faceNameId, int16_t size, bool bold);
void SetControlFontDirect(QWidget *control, std::string const &faceName, int16_t size, bool bold);
} // namespace frontend
} // namespace kvx

#endif
