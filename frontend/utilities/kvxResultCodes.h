// The front end's result codes by name: the codes of the correction steps
// (each chain returns 0 or the first step's code that failed), of the
// calibration engine's hand-over, of the profile loaders and of the stack
// master check, and the projector control library's codes the front end
// tests for. Private to the front end.
//
//   if (code == kvx::frontend::code::Cancelled) ...
#ifndef kvxResultCodes_h
#define kvxResultCodes_h

namespace kvx
{
namespace frontend
{
namespace code
{
// Steps of the correction chains.
constexpr int AddressCheck = -2001;        // a row's address is no valid IPv4 address
constexpr int HandOverFailed = -2002;      // the registry hand-over could not be written
constexpr int ModelCheck = -2003;          // a projector's model could not be read or is unknown
constexpr int ResolutionCheck = -2004;     // the panel resolution could not be read or differs
constexpr int Preparation = -2005;         // a projector could not be prepared
constexpr int PowerCheck = -2006;          // a projector is not on
constexpr int EngineNotStarted = -2007;    // the calibration front end did not start
constexpr int NoProjector = -2008;         // no projector registered
constexpr int ProjectorNames = -2009;      // the projectors' names could not be read
constexpr int InputTerminals = -2010;      // the input terminals could not be read or set
constexpr int SourceDisplay = -2011;       // the source display, restoring the input terminals
constexpr int Cancelled = -2012;           // cancelled by the operator
constexpr int StackDoesNotMatch = -2013;   // the stacking data file does not match the rows
constexpr int MasterNotRegistered = -2014; // the master projector is not registered
constexpr int CorrectionMode = -2015;      // the correction mode could not be written
constexpr int DisplaySizeDiffers = -2016;  // one monitor, not at the projectors' panel size
constexpr int MonitorsSameSize = -2017;    // more than one monitor, at the panel size
constexpr int MonitorsSizeDiffers = -2018; // more than one monitor, not at the panel size
constexpr int EngineFailed = -9999;        // the calibration front end ended with an error

// The profile loaders.
constexpr int ProfileMissing = -1;   // the profile file is missing
constexpr int ProfileCorrupted = -2; // a wrong marker or a read error
constexpr int NoValidModel = -100;   // no valid projector model
constexpr int NoValidCamera = -200;  // the camera count outside 1 to 99

// Reading, writing and loading the stack data.
constexpr int StackFileMalformed = -1;       // the stacking data file is not in its format
constexpr int StackFileUnreadable = -2;      // the stacking data file cannot be opened
constexpr int StackFileNotWritten = -1;      // the stacking data could not be written
constexpr int StackProjectorNoGrid = -1;     // the projector's grid is empty or short
constexpr int StackProjectorIsMaster = -3;   // the projector asked for is the master
constexpr int StackProjectorOutOfRange = -6; // the projector is not in the file

// Sending a stacking data file's grid to a row's projector.
constexpr int SendNotReached = -4;     // the projector could not be reached, is not on or refused
constexpr int SendWrongExtension = -5; // the file is no VRX or VRXS file
constexpr int SendRowOutOfRange = -6;  // no such row

// The stack master check.
constexpr int MasterWithoutAddress = -101;  // the master has no recorded address
constexpr int MasterBeforeProjector = -102; // the master at 127.0.0.1 before a recorded projector
constexpr int MasterOutOfRange = -103;      // the master's number is outside 1 to 4

// Codes of the projector control library the chains look at.
constexpr int ProjectorFailure = -1;      // a receive error, a connect in progress
constexpr int ProjectorNoConnection = -2; // no such connection
constexpr int ProjectorNoReply = -3;      // no reply within the time-out
constexpr int ProjectorCancelled = -99;   // cancelled in a dialog
constexpr int ProjectorErrorReply = -100; // the projector's error reply 0, 0
constexpr int ProjectorReinit = -123; // the error reply 2, 3: the projector must be set up again
} // namespace code
} // namespace frontend
} // namespace kvx

#endif
