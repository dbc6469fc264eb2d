// kvxLock is the process-wide spin lock that guards one-time set-up (the
// server links' initialisation): an atomic test-and-set of bit 0 of a lock
// word; while another holder has it, the caller sleeps through kvx::Clock and
// tries again. No time-out, no owner: the holder releases with kvxUnlock
// (which stores 0).
//
//   static long InitLock = 0;
//   kvx::kvxLock(&InitLock, 20);  ...one-time work...  kvx::kvxUnlock(&InitLock);
#ifndef kvxLock_h
#define kvxLock_h

namespace kvx
{
void kvxLock(long *word, int sleepMilliseconds);
void kvxUnlock(long *word);
} // namespace kvx

#endif
