// Chooses the video capture system that serves the process when no test
// installed one (kvx::videocapture::GetCaptureSystem): the V4L2 devices under
// /dev or the fake frame source. The setting "VideoCapture" decides:
//   VideoCapture = v4l2   the video devices of this machine
//   VideoCapture = fake   the fake frame source (no devices)
//   VideoCapture = auto   (default) v4l2
// The setting is read at every look-up, so a changed store takes effect at
// the next camera; the choice is written to the log when it changes.
#ifndef kvxVideoCaptureChoice_h
#define kvxVideoCaptureChoice_h

#include "kvxVideoCapture.h"

#include <string>

namespace kvx
{
namespace videocapture
{
enum class VideoCaptureKind
{
  Fake,
  V4L2
};

// The kind for a value of the setting; `why` says what decided, for the log.
VideoCaptureKind ChooseVideoCaptureKind(std::string const &setting, std::string &why);

// The system the setting names (one of each kind per process, made at first
// use and kept until exit).
CaptureSystem &DefaultCaptureSystem();
} // namespace videocapture
} // namespace kvx

#endif
