// The result codes of the image conversion library by name: the values of
// the int the exports of kvxPicmill.h return. Private to the library; one
// value may carry several names where its meaning differs between calls.
//
//   if (result == kvx::picmill::code::NoPicture) ...
#ifndef kvxPicmillResultCodes_h
#define kvxPicmillResultCodes_h

namespace kvx
{
namespace picmill
{
namespace code
{
constexpr int Ok = 0;               // done (not Success: X11 defines that name)
constexpr int NotFound = -1;        // the picture file was not found
constexpr int Armed = -1;           // a capture slot armed and waiting for its hot key
constexpr int BadArgument = -2;     // an open or resize argument out of range
constexpr int NotArmed = -2;        // no armed capture slot to cancel, or the slot is idle
constexpr int UnknownPicture = -3;  // no picture the conversion kit reads
constexpr int NoDisplay = -4;       // no X display, or the capture thread is lost
constexpr int NoMemory = -4;        // the conversion kit ran out of memory
constexpr int WriteFailed = -5;     // the converted file could not be created or written
constexpr int ReadFailed = -6;      // the picture file could not be read
constexpr int OutOfRange = -9;      // a capture or quality argument out of range
constexpr int NoPicture = -10;      // no picture is open
constexpr int PathTooLong = -14;    // a capture path longer than 256 characters
constexpr int SlotArmed = -23;      // the capture slot is already armed
constexpr int HotKeyUnusable = -24; // the hot key cannot be registered, or is Escape alone
constexpr int Escaped = -99;        // the capture was cancelled with Escape
constexpr int Cancelled = -99;      // the conversion kit's cancel
constexpr int Other = -999;         // any other kit result, or the capture thread did not answer
} // namespace code
} // namespace picmill
} // namespace kvx

#endif
