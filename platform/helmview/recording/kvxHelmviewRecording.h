// The recording dialog library: a loadable stand-in for the projector
// maker's dialog library that records every call as one text line
// ("PJDispErrorMessageBox 4 -3 0 caption 1") and answers what the test set.
// Tests load the same file (dlopen gives the same copy) and read the lines
// through these C functions.
//
//   void *lib = dlopen(path, RTLD_NOW);
//   auto calls = (char const *(*)())dlsym(lib, "HelmviewRecordingCalls");
#ifndef kvxHelmviewRecording_h
#define kvxHelmviewRecording_h

extern "C"
{
  // Every call since the last clear, one line each.
  char const *HelmviewRecordingCalls();
  void HelmviewRecordingClear();
  // The result the named function gives from now on (0 when never set).
  void HelmviewRecordingSetResult(char const *function, int result);
}

#endif
