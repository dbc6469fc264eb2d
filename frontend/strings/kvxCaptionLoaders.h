// The caption loaders of the main window, the splash screen, the camera
// dialog and the geometric-correction dialog: each sets the captions of its
// form's controls from the string library when the form loads (after
// ApplyFormFont). A control is found by its object name ("cmdSearch",
// "menu_file_open"); an element of a control array by the name, "_" and its
// index ("optBoundary_1"). Buttons, labels, group boxes, menus and actions
// take the text; a control the form does not have is passed over, and a
// string the library lacks leaves its caption empty.
//
//   QWidget *dialog = ...; // children named after the controls
//   kvx::frontend::ApplyFormFont(dialog);
//   kvx::frontend::LoadCaptionsCamera(dialog);
#ifndef kvxCaptionLoaders_h
#define kvxCaptionLoaders_h

#include <cstdint>
#include <string>

class QObject;
class QWidget;

namespace kvx
{
namespace frontend
{
// Sets the caption of one control; false when it has none.
bool SetCaption(QObject *control, std::string const &text);

void LoadCaptionsMain(QWidget *form);
void LoadCaptionsSplash(QWidget *form);
// These two also give the dialog itself its caption.
void LoadCaptionsCamera(QWidget *form);
void LoadCaptionsGeometricCorrection(QWidget *form);
} // namespace frontend
} // namespace kvx

#endif
