// The focal length in pixels of a Canon camera's pictures, from its model
// name and the lens's focal length in millimetres. The setting
// "FocalLengthInPixels", when above 0, overrides the table. The image file
// reader uses it for EXIF data; kvx::CanonCommunicationsBase answers its
// GetFocalLengthInPixels with it.
//
//   float f = kvx::FocalLengthInPixels(L"Canon EOS 450D", 18);   // 3731.4
#ifndef kvxFocalLengthInPixels_h
#define kvxFocalLengthInPixels_h

namespace kvx
{
// -1 for a model the table does not know (a message line names it) and for
// an unknown (negative) focal length (a warning says so).
float FocalLengthInPixels(wchar_t const *model, int const &focalLengthMM);
} // namespace kvx

#endif
