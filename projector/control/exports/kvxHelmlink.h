/* The C interface of the projector control library Helmlink
 * (libHelmlink.so): connections to the projector maker's projectors over
 * serial ports and the LAN (USB and DDC/CI devices are not available on this
 * system), the projector commands, pass-through frames and the error
 * messages of the maker's dialog library. Every function returns an int
 * result code: 0 or more success (a handle, a count), -1 to -99 transport,
 * argument and file failures, -100 to -190 the projector's error replies.
 * One call runs at a time in a process; a call made while another runs on
 * the same thread (from the wait's pump hook) is refused with -1.
 *
 *   int h = PJCommDevOpen(1, "127.0.0.2", "7142", 1);
 *   int state = 0;
 *   if (h >= 0 && PJGetRunningStatus(h, &state, 0, 0, 0) == 0 && state == 4) ...
 *   PJCommDevClose(h);
 */
#ifndef kvxHelmlink_h
#define kvxHelmlink_h

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

/* Buffer sizes the callers provide. */
#define PJ_REPLY_BUFFER_SIZE 4104 /* PJAnyCommand's reply: a reply is at most 4101 */
#define PJ_MAX_FRAME_LENGTH 4101
#define PJ_INPUT_TERMINAL_INFORMATION_SIZE 255 /* PJGetInputTerminalInformation */
#define PJ_INPUT_TERMINAL_NAME_SIZE 256        /* PJGetInputTerminalName */
#define PJ_TEXT_SIZE 256 /* PJGetProjectorName, PJGetSourceInformation2 a4..a6, zero included */
#define PJ_SOURCE_TEXT_SIZE 15
#define PJ_SOURCE_RECORD_SIZE 7
#define PJ_ERROR_STATUS_SIZE 12
#define PJ_SETTING_RECORD_SIZE 48
#define PJ_SENSOR_PICTURE_SIZE 972

  /* Connections: type 0 serial port, 1 LAN, 2 USB, 3 DDC/CI. */
  int PJCommDevOpen(int type, char const *address, char const *second, int wait);
  int PJCommDevCheckOpenStatus(int handle);
  int PJCommDevCheckOpenStatusDialog(int handle, int delayMs);
  int PJCommDevClose(int handle);
  int PJCommDevSetDTR(int handle, int state);
  int PJCommDevSetRTS(int handle, int state);
  int PJCommDevSetAckTimeout(int ms);
  int PJCommDevSetAckTimeoutAndReSendCount(int type, int ms, int count);
  int PJSetCommDevReSendCounter(int count);
  int PJSetLanRecoveryParameter(int tries, int waitMs);
  int PJGetFunctionResult(int handle);
  int PJGetConnectLogTime(int handle);
  int PJCommDevGetLastError(int handle);

  /* Projector commands. */
  int PJSetPower(int handle, int state);
  int PJSetInput(int handle, int terminal);
  int PJSetPictureMute(int handle, int state);
  int PJSetSoundMute(int handle, int state);
  int PJSetOsdMute(int handle, int state);
  int PJSetGain(int handle, int item, int second, int third, int value);
  int PJGetStatus(int handle, int *o1, int *o2, int *o3, int *o4, int *o5);
  int PJGetRunningStatus(int handle, int *o1, int *o2, int *o3, int *o4);
  int PJGetGain(int handle, int item, int second, uint16_t *value, uint16_t *o5, uint16_t *o6,
                int *o7);
  int PJGetGain2(int handle, int item, int second, uint16_t *value, uint16_t *o5, uint16_t *o6,
                 int *o7, int *o8, uint16_t *o9);
  int PJGetHourMeter(int handle, int *o1, int *o2, int *o3, int *o4, int *o5);
  int PJGetSourceInformation(int handle, char *text, uint8_t *record1, uint8_t *record2, int *o4,
                             int *o5, int *o6, int *o7);
  int PJGetSourceInformation2(int handle, int terminal, char *text, char *a4, char *a5, char *a6);
  int PJGetErrorStatus(int handle, uint8_t *buffer);
  int PJGetPjSettingInformation(int handle, uint8_t *record);
  int PJGetInputTerminalInformation(int handle, uint8_t *buffer);
  int PJGetInputTerminalName(int handle, int a, int b, uint8_t *buffer);
  int PJGetUsageInformation(int handle, int *o1, int *o2, int *o3, int *o4, int *o5, int *o6);
  int PJGetProjectorName(int handle, char *buffer);
  int PJSetProjectorName(int handle, char const *name);
  int PJSetViewerControl(int handle, int mode);
  int PJSetImageSensorControl(int handle, int value);
  int PJGetImageSensorInformation(int handle, uint8_t *value);
  int PJGetImageSensorPicture(int handle, int selector, uint16_t *a, uint16_t *b, uint8_t *buffer);
  int PJGetLampTimeInformation(int handle, int lamp, int *o1, int *o2, int *o3);
  int PJGetTestPatternInformation(int handle, int *value);

  /* Pass-through frames the caller built, checksum included (1 to 4101 bytes);
   * the reply buffer takes the whole reply frame (PJ_REPLY_BUFFER_SIZE). */
  int PJAnyCommand(int handle, uint8_t const *frame, int length, uint8_t *reply, int *replyLength);
  int PJAnyCommandEx(int handle, uint8_t const *frame, int length, uint8_t *reply, int *replyLength,
                     int receiveWaitMs);

  /* Pictures to the projector's viewer: the file is made a JPEG of the
   * projector's size by the conversion library (libPicmill.so beside this
   * library) and sent in blocks. Mode 0 every block, 1 one block a call
   * (the result is the blocks left), 2 ends an unfinished transfer, 3 and 4
   * as 0 and 1 without the header reply's checks; rotation 0 to 3 quarter
   * turns; dialog 0 none, 1 show, 2 show and keep open. */
  int PJSetPcViewerFile(int handle, char const *path, int mode, int show, int rotation, int dialog);
  int PJGetPcViewerInformation(int handle, uint16_t *o1, uint16_t *o2, uint16_t *o3, uint16_t *o4);
  int PJClearPcViewerCacheFile(int handle);
  int PJSetPcViewerBlockSize(uint16_t size);
  int PJCommDevOpenPcViewerDialog(char const *path);
  int PJCommDevClosePcViewerDialog(void);
  int PJCommDevSetPcViewerDialogProcessMessage(int kind);
  int PJCommDevCheckPcViewerDialog(int *status);
  int PJCommDevSetPcViewerDialogMessage(char const *text, int kind);
  int PJCommDevIsDialogCancel(void);

  /* The projector's start-up logo (BMP, JPEG, GIF, PNG by extension) in
   * blocks of 1024 bytes: PJInitLogo gives the block count, PJSetLogo the
   * blocks still to send (one a call with the flag set). */
  int PJInitLogo(int handle, char const *path);
  int PJSetLogo(int oneBlock);
  int PJGetLogoAuthority(int handle, char const *text);

  /* Shows a picture on LAN projector N (1, 2, ...) of the registry key
   * "Software\Vyr Projector Toolchest\LanSettings" (LanName<N>, LanPort<N>,
   * DrawWait, PJSetImageFileTimeout) and waits until it is drawn; mode 0
   * whole, 1 one block a call, 2 ends an unfinished transfer. */
  int PJSetImageFile(int projector, char const *path, int mode);

  /* Capture (X11; -4 without a display) and the JPEG quality level 0 to 2. */
  int PJCaptureWindow(int kind, char const *path, int modifiers, int key, unsigned long window);
  int PJCheckCaptureStatus(int slot);
  int PJSetImageQuality(int level);

  /* Services. PJNoticeDirectoryChange: mode 0 starts counting the folder's
   * changes into *counter (one step or more per change), 1 stops, 2 gives 1
   * while running, else 2. SearchFolderFiles lists a folder (files and
   * subfolders, hidden and other entries left out) and gives the count;
   * GetSearchFolderFiles copies the records (PJ_FOLDER_FILE_ENTRY_SIZE each)
   * once. PJGetFileVersion writes the version text of the system's own
   * libraries and programs (PJ_FILE_VERSION_SIZE bytes); other files: -2. */
#define PJ_FOLDER_FILE_ENTRY_SIZE 300
#define PJ_FILE_VERSION_SIZE 64
  /* One record: 0 kind (1 file, 0 folder), 1 name (260, zero-terminated),
   * 261 reserved (3), 264 size low, 268 size high, 272 local time text
   * "yy/mm/dd hh:mm:ss" (20), 292 file time low, 296 file time high (100 ns
   * units since 1601-01-01 UTC). */
  typedef struct FolderFileEntry
  {
    uint8_t Bytes[PJ_FOLDER_FILE_ENTRY_SIZE];
  } FolderFileEntry;
  int PJNoticeDirectoryChange(int mode, char const *folder, int subtree, int *counter);
  int SearchFolderFiles(char const *folder);
  int GetSearchFolderFiles(FolderFileEntry *records);
  int PJGetFileVersion(char const *path, char *text);
  int PJExitProcDll(void);

  /* Forwards to the maker's communication library (libHelmwire.so beside
   * this library, its functions found by name): each argument, an integer or
   * a pointer, is passed on unchanged and the library's answer returned; -2
   * when the library or the function is missing. The library decides what
   * the arguments mean. Demo_USBPjCountSet ignores its arguments and gives
   * -1. */
  int DdcCiGetList(intptr_t a);
  int DdcCiGetName(intptr_t a, intptr_t b);
  int DdcCiSetFullPacket(intptr_t a);
  int DdcCiSetWriteReadForPj(intptr_t a);
  int DdcCiSetWaitTime(intptr_t a, intptr_t b);
  int DdcCiEdidSet(intptr_t a, intptr_t b, intptr_t c, intptr_t d);
  int Demo_USBPjCountSet(intptr_t a, intptr_t b);

  /* Error messages through the maker's dialog library. */
  int PJCommDevSetErrorMessageDisplay(int on, intptr_t owner, char const *caption);
  int PJCommDevSetNoErrorMessage(int code, int flag);
  int PJSetDllLanguage(int language);

#ifdef __cplusplus
}
#endif

#endif
