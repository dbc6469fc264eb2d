// The two halves of photographing projectors in white, shared by the
// edge-blend correction and the intensity measurement: show full white on
// every other projector of a row (or on all), and keep the first camera's
// next picture as its own copy.
//
//   kvx::ShowWhiteOnProjectors(display, n, 0);          // projectors 0, 2, ...
//   kvx::ImageContainer *picture = nullptr;
//   int err = kvx::TakeFirstCameraPicture(cameras, picture);
#ifndef kvxWhitePictures_h
#define kvxWhitePictures_h

namespace kvx
{
class CameraGroup;
class Display;
class ImageContainer;

// Clears the display, then pushes full white onto the monitor of every
// projector i < count with (i + parity) even, or of every one when parity is
// negative. 0, 149 without a display, or the display's error.
int ShowWhiteOnProjectors(Display *display, int const &count, int const &parity);

// The cameras take a picture; `picture` (released first when held) becomes a
// new container with a copy of the first camera's picture, so a later picture
// leaves it as it is. 0, 149 without a camera, or the cameras' error.
int TakeFirstCameraPicture(CameraGroup *cameras, ImageContainer *&picture);
} // namespace kvx

#endif
