// The result codes of the projector control library by name: the values of
// the int every export of kvxHelmlink.h returns, with where the library gives
// each. Private to the library; the C interface states only the ranges
// (0 or more success, -1 to -99 transport, argument and file failures,
// -100 to -190 the projector's error replies). One value may carry several
// names where its meaning differs between commands.
//
//   if (result == kvx::helmlink::code::PictureDoesNotFit) ...
#ifndef kvxHelmlinkResultCodes_h
#define kvxHelmlinkResultCodes_h

namespace kvx
{
namespace helmlink
{
namespace code
{
constexpr int Success = 0;

// Transport, argument and file failures.
constexpr int Failure = -1;        // connect in progress, receive error, value out of range
constexpr int NoConnection = -2;   // no such connection, or handle -1 where one is needed
constexpr int ServiceFailed = -2;  // a folder listing or watch failed; no version information
constexpr int NoReply = -3;        // no reply within the time-out, or no matching block reply
constexpr int CloseFailed = -3;    // a close that could not disconnect or release the connection
constexpr int SendFailed = -4;     // the frame could not be sent
constexpr int ReceiveFailed = -5;  // receive failure of another kind
constexpr int Refused = -6;        // the peer refused the connection
constexpr int Broken = -7;         // the connection broke
constexpr int TransportOther = -8; // any other state of the communication library
constexpr int BadArgument = -9;    // an argument out of range or missing; a refused request
constexpr int NoFile = -10;        // no such file or an empty path
constexpr int BadConnectionType = -10; // a connection type other than 0 to 3
constexpr int LineError = -10;         // a DTR or RTS line error
constexpr int NameRefused2 = -10;    // a projector name too long, or refused with reply byte 1 of 2
constexpr int NoViewerControl = -10; // the viewer control not available
constexpr int CannotOpenFile = -11;  // a file that cannot be opened
constexpr int NameRefused = -11;     // a projector name refused with reply byte 1 of 1
constexpr int ViewerControlRefused = -11; // the viewer control refused
constexpr int NoMemory = -11;             // no memory for the folder listing
constexpr int BadLogoExtension = -12;     // a logo that is none of bmp, jpeg, jpg, gif, png
constexpr int LogoTooLarge = -12;         // a logo beyond 2 GB or 65535 blocks
constexpr int UnknownPicture = -12;       // a picture the image conversion cannot read
constexpr int LogoRefused = -13;          // the projector refused to start a logo transfer
constexpr int PathTooLong = -14;          // a path or file name longer than 256 characters
constexpr int FileReadFailed = -15;       // a logo or viewer file could not be positioned or read
constexpr int BlockFailed = -16;          // a logo block or sum check failed
constexpr int CannotFit = -16;            // a picture that cannot be fitted to the projector
constexpr int ConversionFailed = -16;     // any image conversion result not listed
constexpr int Busy = -17;                 // the projector is busy (logo)
constexpr int DialogUnavailable = -17;    // a dialog could not be opened or was refused
constexpr int LogoNotInitialised = -18;   // PJSetLogo without a successful PJInitLogo
constexpr int HeaderRefused2 = -18;  // the viewer file header refused with reply byte 1 equal to 2
constexpr int HeaderRefused = -19;   // the viewer file header refused with another reply byte 1
constexpr int NoJpegLogo = -19;      // a JPEG logo for a projector that does not accept JPEG
constexpr int NoGifLogo = -20;       // a GIF logo for a projector that does not accept GIF
constexpr int NoViewer = -20;        // the projector does not support the viewer
constexpr int NoPngLogo = -21;       // a PNG logo for a projector that does not accept PNG
constexpr int NoDialogLibrary = -21; // the dialog library or one of its functions is missing
constexpr int NoConversionLibrary = -22; // the image conversion library or a function is missing
constexpr int NotOnDdcCi = -25;          // not possible on a DDC/CI connection
constexpr int Cancelled = -99;           // cancelled by the user in a dialog

// The projector's error replies (-100 - 10 x ERR1 - ERR2 and the rest of
// the ranges of the reply scheme) that the library tests for by value.
constexpr int ErrorReply = -100;          // ERR1 0, ERR2 0: the viewer support query's refusal
constexpr int NotAvailable = -101;        // ERR1 0, ERR2 1: not available on that projector
constexpr int InputSelectFailed = -111;   // ERR1 1, ERR2 1; also input select answering 0xFF
constexpr int BlockNotTaken = -111;       // ERR1 1, ERR2 1 to a viewer block: its reply is awaited
constexpr int ShowRefused = -121;         // ERR1 2, ERR2 1: the viewer's show request refused
constexpr int GainReplyMalformed = -149;  // a gain read or set with a malformed error reply
constexpr int LogoBlockResend = -151;     // ERR1 4, ERR2 1 to a logo block: blocks still to send
constexpr int LogoBlockMalformed = -159;  // a logo block with a malformed error reply
constexpr int NotShown = -160;            // the viewer's show request answered with byte 0 of 0
constexpr int PictureDoesNotFit = -161;   // ERR1 5, ERR2 1 to the viewer file header
constexpr int MalformedErrorReply = -190; // an error reply of the wrong length or ERR1 8 or more

// The communication library's list of active connections was inconsistent.
constexpr int HandleListInconsistent = -199;
} // namespace code

// Results of the image conversion library (Picmill) that are passed on
// mapped.
namespace picmill
{
constexpr int NoFile = -1;      // the picture file was not found
constexpr int UnknownKind = -3; // no picture the library reads
constexpr int ReadFailed = -6;  // the picture file could not be read
} // namespace picmill

// Answers of the dialog library's indicator dialog functions.
namespace dialog
{
constexpr int Cancel = 1;        // the user cancelled (update, close)
constexpr int Closed = -1;       // the dialog is gone (update)
constexpr int Refused = -2;      // the dialog could not be opened
constexpr int CancelStatus = -2; // the check function's status after a cancel
} // namespace dialog
} // namespace helmlink
} // namespace kvx

#endif
