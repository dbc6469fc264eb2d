// The front end's standard functions, shared by every module: its folders
// (special folders under one data root, the program folder), folder paths,
// byte-array building blocks of the projector frames and the correction
// block, writing a byte array to a file, locale-free number checks and
// parsing, the "[@]" placeholder, and the screen and monitor facts of the
// monitor list of the dialog services. None of them shows a message.
//
// Indexes and counts are 16-bit as the frames use them; an index outside the
// array changes nothing. Special folders: folder 26 (the user's application
// data) is the data root, $KVX_DATA_DIR, else $XDG_DATA_HOME, else
// ~/.local/share; folder 35 (common application data) is its "Common"
// folder.
//
//   kvx::frontend::PutInt16BigEndian(0x7BCD, frame, 5);
//   std::string ini = kvx::frontend::GetSpecialFolderPath(35) + "/Vyr Projector Toolchest";
#ifndef kvxStandLib_h
#define kvxStandLib_h

#include "kvxMonitorList.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;
class QRect;

namespace kvx
{
namespace frontend
{
constexpr int CsidlAppData = 26;
constexpr int CsidlLocalAppData = 28;
constexpr int CsidlCommonAppData = 35;

// The folder's path without a separator at its end; empty for a folder this
// system does not know.
std::string GetSpecialFolderPath(int folderId);
// The program's folder, a separator, then the file name.
std::string ProgramFolderPath(std::string const &fileName);
// Makes the folder (its path without a separator at the end) the program
// folder of ProgramFolderPath; "" gives back the running program's folder.
// The front end's tests place the profile, the projector control library
// and the launcher in a scratch folder this way.
void SetProgramFolder(std::string const &folder);
// The path with "/" appended unless it ends in "/" or "\".
std::string AddTrailingSeparator(std::string const &path);
// Creates every missing folder of the path up to its last "/"; what follows
// the last "/" is a file name and is not created. A level that cannot be made
// does not stop the walk.
void CreateDirectoryPath(std::string const &path);

void CopyBytes(std::vector<uint8_t> &target, int16_t targetStart,
               std::vector<uint8_t> const &source, int16_t sourceStart, int16_t count);
void PutInt16BigEndian(int16_t value, std::vector<uint8_t> &array, int16_t index);
void PutInt16LittleEndian(int16_t value, std::vector<uint8_t> &array, int16_t index);
void PutInt32BigEndian(int32_t value, std::vector<uint8_t> &array, int16_t index);
// The sum of the elements first .. last, modulo 256.
uint8_t SumBytes8(std::vector<uint8_t> const &array, int16_t first, int16_t last);
// The file holds exactly the array afterwards (written by temporary file and
// rename); false when it could not be written, the old file then unchanged.
bool WriteBytesToFile(std::string const &path, std::vector<uint8_t> const &array);
// Every whole-file write of the front end: the content goes to a temporary
// file beside the target, which is then renamed over it (keeping the old
// file's mode), so a failure never leaves half a file.
bool ReplaceFile(std::string const &path, std::string const &content);

// The text as a 16-bit integer: blanks around it allowed, a fraction rounded
// to the nearest (even on a tie), outside -32768 .. 32767 refused.
bool ToInteger16(std::string const &text, int16_t &value);
bool IsInteger16(std::string const &text);
// The number in the text with the given decimal separator and an optional
// exponent "e"/"E"; 0 when the text is not a number.
double ParseDecimal(std::string const &text, std::string const &separator);
// The same reading; false (and `value` untouched) when the text is no number.
bool TryParseDecimal(std::string const &text, std::string const &separator, double &value);
// Replaces the first "[@]" of the text by the value and trims blanks from the
// result; a text without "[@]" stays as it is. Returns the text.
std::string ReplacePlaceholder(std::string &text, std::string const &value);

// The primary monitor's size in pixels and the number of monitors.
int16_t GetScreenWidthPixels();
int16_t GetScreenHeightPixels();
int32_t GetMonitorCount();

// What GetMonitorForWindow tells of a monitor.
struct MonitorInfo
{
  int32_t Size = 72;
  forms::MonitorRect Monitor;
  forms::MonitorRect Work;
  uint32_t Flags = 0; // 1: the primary monitor
  std::string Device;
};
constexpr uint32_t MonitorDefaultToNull = 0;
constexpr uint32_t MonitorDefaultToPrimary = 1;
constexpr uint32_t MonitorDefaultToNearest = 2;
// The monitor that holds most of the window's rectangle (virtual-screen
// pixels); with none, as the flags say. Returns its handle (1 for the first
// monitor of the list, ...) and fills info, or 0 leaving info untouched.
int32_t GetMonitorForWindow(QRect const &window, MonitorInfo &info, uint32_t flags);
// Moves the form to the centre of the monitor that holds the window (the
// primary monitor when there is no window or it lies on none); returns the
// monitor handle.
int32_t CenterFormOnMonitor(QWidget &form, QWidget const *window);
} // namespace frontend
} // namespace kvx

#endif
