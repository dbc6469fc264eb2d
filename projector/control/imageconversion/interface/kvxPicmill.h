/* The C interface of the image conversion library Picmill (libPicmill.so):
 * turns a picture file (JPEG, PNG, BMP) into a JPEG file the projector's viewer
 * accepts, turned by quarter turns and resized as asked, and reports the
 * picture's size and file data. The projector control library loads it by
 * name and binds these functions by name. Screen capture and hot keys need
 * an X display; without one they give -4.
 *
 *   PjConvInformation info;
 *   if (PjConvOpenFile("/tmp/a.png", 0, 1024, 768) == 0 && PjConvGetInformation(&info) == 0) ...
 *   PjConvCloseFile();
 */
#ifndef kvxPicmill_h
#define kvxPicmill_h

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

  /* Format codes of the source file. */
#define PJCONV_FORMAT_JPEG 10
#define PJCONV_FORMAT_JPEG_PROGRESSIVE 11
#define PJCONV_FORMAT_BMP 6
#define PJCONV_FORMAT_PNG 75

  /* The picture information; the time is the source's modification time as
   * local time: second, minute, hour, day of month, month 0 to 11, years
   * since 1900, day of week, day of year, daylight-saving flag. */
  typedef struct PjConvInformation
  {
    uint16_t Width;
    uint16_t Height;
    int32_t Converted;
    int32_t ConvertedSize;
    char const *ConvertedPath;
    int32_t Format;
    int32_t SourceSize;
    int32_t Time[9];
  } PjConvInformation;

  int PjConvOpenFile(char const *path, int rotation, int width, int height);
  int PjConvGetInformation(PjConvInformation *information);
  int PjConvSetImageSize(int width, int height);
  int PjConvCloseFile(void);
  int PjConvGetInternalError(void);
  int PJConvCaptureWindow(int kind, char const *path, int modifiers, int key, unsigned long window);
  int PJConvCheckCaptureStatus(int slot);
  int PJConvSetImageQuality(int level);

#ifdef __cplusplus
}
#endif

#endif
