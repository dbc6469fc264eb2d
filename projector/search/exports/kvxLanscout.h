// The C interface of the projector-search library Lanscout3: the search of
// the maker's projectors on the LAN with UDP datagrams (port 5320 by
// default). One search object is bound to one local IPv4 adapter; it owns one
// UDP socket and one worker thread, sends the request to the job's targets,
// hands every reply to the callback as a 256-byte result record and resends
// to the targets that have not answered. Every function is exported once,
// under its plain name.
//
//   LanscoutSettings s = {}; ... LanscoutHandle h = LanscoutCreate(&s);
//   ProjectorSearchJob job = {}; ...; LanscoutStart(h, &job); ... LanscoutDestroy(h);
#ifndef kvxLanscout_h
#define kvxLanscout_h

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define LANSCOUT_API __attribute__((visibility("default")))

// Record sizes kept exactly (datagrams and records handed over).
#define LANSCOUT_REQUEST_SIZE 128
#define LANSCOUT_REPLY_SIZE 256
#define LANSCOUT_RESULT_SIZE 256
#define LANSCOUT_MAX_TARGETS 256

// Search kinds the selection uses; the filter kinds 0x30 ... 0x71 carry the
// job's 20 filter bytes.
#define LANSCOUT_KIND_BROADCAST 2
#define LANSCOUT_KIND_SINGLE 3
#define LANSCOUT_KIND_FOLLOW_UP 5
#define LANSCOUT_KIND_RANGE 6

// what of the callback: 1 a result record, 0 the end of the search (status 0
// ran to its end, 1 stopped, -1 the wait failed).
#define LANSCOUT_WHAT_END 0
#define LANSCOUT_WHAT_RESULT 1
// Status of a target that never answered.
#define LANSCOUT_STATUS_SILENT 255

  typedef struct LanscoutObject *LanscoutHandle;

  // 28 bytes: the local adapter's socket address (family 2, port and address in
  // network byte order, 8 zero bytes), its mask (network byte order), an option
  // word kept with the object and the initial size of the target table.
  typedef struct LanscoutSettings
  {
    uint8_t LocalAddress[16];
    uint32_t Mask;
    uint32_t Option;
    int32_t InitialTargets;
  } LanscoutSettings;

  // 16 bytes: an IPv4 socket address; for kind 6, bytes 8-11 hold the last
  // address of the range (network byte order).
  typedef struct ProjectorSearchTarget
  {
    uint8_t SocketAddress[16];
  } ProjectorSearchTarget;

  // what, status and the record (a result record valid only during the call,
  // or null). Called on the search's worker thread; its result is ignored.
  typedef int (*ProjectorSearchCallback)(int what, int status, void *record);

  // The job of one search. The pointers are pointer-sized here; the other
  // fields keep their order.
  typedef struct ProjectorSearchJob
  {
    int32_t AcceptExtended;
    int32_t Kind;
    int32_t TargetCount;
    ProjectorSearchTarget const *Targets;
    int32_t WaitMilliseconds;
    int32_t Repeats;
    ProjectorSearchCallback Callback;
    uint8_t Reserved[8];
    uint8_t Filter[20];
    uint8_t Tail[44];
  } ProjectorSearchJob;

  LANSCOUT_API LanscoutHandle LanscoutCreate(LanscoutSettings const *settings);
  LANSCOUT_API int LanscoutStart(LanscoutHandle handle, ProjectorSearchJob const *job);
  LANSCOUT_API int LanscoutStop(LanscoutHandle handle);
  LANSCOUT_API int LanscoutDestroy(LanscoutHandle handle);
  LANSCOUT_API int LanscoutGetOption(void);

  // The entries of a stored list (list 1 group.lst, else user.lst): kind 1 the
  // IP entries' addresses; kind 2 the Network entries' broadcast addresses
  // (values) and masks (ends); kind 3 the first (values) and last (ends)
  // addresses of the Network and Range entries. Network byte order; room for
  // 100 of each; ends may be null for kind 1. The count, 0 without a list.
  LANSCOUT_API int CS_GetPJList(uint32_t *values, uint32_t *ends, int kind, int list);

  // Process-wide settings of the selection: the search port (5320) and the
  // time-out in units of 500 ms (1); they apply to searches started afterwards.
  LANSCOUT_API int ConnectSelectGetPort(void);
  LANSCOUT_API int ConnectSelectSetPort(int port);
  LANSCOUT_API int ConnectSelectGetTimeout(void);
  LANSCOUT_API int ConnectSelectSetTimeout(int units);
  // The selection object (one at a time in a process). It lives on the thread
  // of the QCoreApplication, where its events reach the callback; with a
  // QApplication it shows the selection dialog there, as a child window of
  // owner (the caller's QWidget, or null), so that it takes input while
  // that window is modal.
  typedef int (*ConnectSelectCallbackFunction)(int event, int value, void *data, intptr_t wParam,
                                               intptr_t lParam);
  LANSCOUT_API void *ConnectSelectCreate(uint32_t options, void *owner, int language,
                                         uint8_t const *adapter);
  LANSCOUT_API int ConnectSelectStart(void *handle, ConnectSelectCallbackFunction callback);
  LANSCOUT_API int ConnectSelectRestart(void *handle, int answer);
  LANSCOUT_API int ConnectSelectClose(void *handle);
  LANSCOUT_API int ConnectSelectOpen(void *handle);
  // On the GUI thread it stops the searches and deletes the object; it never
  // waits for the GUI thread.
  LANSCOUT_API void ConnectSelectDestroy(void *handle);
  LANSCOUT_API int ConnectSelectSetLastPJ(void *handle, uint8_t const *list);
  // Stores the front end's value with the selection object; returns 1.
  LANSCOUT_API int ConnectSelectSetApplication(void *handle, intptr_t value);

  // The modal dialogs of the stored lists, on the GUI thread of a
  // QApplication; owner is the owning QWidget or null. The language code is
  // that of ConnectSelectCreate (-1 keeps the current one); the option words
  // are not used.
  //
  // The address dialog for list 1 (group.lst: ranges only) or the user list.
  // start: the address typed (network byte order; 0 when cancelled); end:
  // the last address of a range (0 for a single address). Returns *end.
  LANSCOUT_API uint32_t CS_IPInputCreate(void *owner, int list, uint32_t *start, uint32_t *end,
                                         int language, uint32_t option);
  // Closes an open address dialog as cancelled: nonzero when there was one.
  LANSCOUT_API int CS_IPInputDestroy(void);
  // The list editor of group.lst (list 1) or user.lst: 0 when OK saved the
  // list, -1 after Cancel or closing, and when the list could not be saved
  // (a message says so and the list stays as it was).
  LANSCOUT_API int CS_PJListCreate(void *owner, int list, int language, uint32_t option);
  // Closes an open list editor and the dialog it opened, as cancelled:
  // nonzero, or 0 when none is open.
  LANSCOUT_API int CS_PJListDestroy(void);

#ifdef __cplusplus
}
#endif

#endif
