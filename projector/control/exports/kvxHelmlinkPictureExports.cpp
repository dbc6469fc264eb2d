// The exported C functions of the viewer transfer, the logo transfer, the
// picture hand-over
// to LAN projector N and the capture and quality forwards to the image
// conversion library.
#include "kvxHelmlink.h"

#include "kvxHelmlinkProcess.h"
#include "kvxHelmlinkResultCodes.h"

#define PJ_EXPORT __attribute__((visibility("default")))

using kvx::helmlink::HelmlinkProcess;
namespace code = kvx::helmlink::code;

namespace
{
// Results of the capture functions as the library passes them on: the
// conversion library's own codes listed here unchanged, any other as a failed
// conversion.
int MapCapture(int result)
{
  switch (result)
  {
  case 0:
  case -1:
  case -2:
  case -4:
  case -9:
  case -14:
  case -22:
  case -23:
  case -24:
  case -99:
    return result;
  default:
    return code::ConversionFailed;
  }
}

template <class Function, class... Args>
int Forward(int function, char const *name, int (*map)(int), Args... args)
{
  return HelmlinkProcess::Run(
      [&](HelmlinkProcess &process)
      {
        auto entry = reinterpret_cast<Function>(process.Picmill().Find(name));
        int result = entry ? map(entry(args...)) : code::NoConversionLibrary;
        process.Messages().Report(function, result, false);
        return result;
      });
}
} // namespace

extern "C"
{
  PJ_EXPORT int PJSetPcViewerFile(int handle, char const *path, int mode, int show, int rotation,
                                  int dialog)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result =
              process.Viewer().SetFile(process.Link(), process.Messages(), process.Picmill(),
                                       handle, path, mode, show, rotation, dialog);
          switch (result)
          {
          case code::NoConversionLibrary:
          case code::NoDialogLibrary:
          case code::DialogUnavailable:
          case code::ConversionFailed:
          case code::FileReadFailed:
          case code::CannotOpenFile:
            if (handle >= 0)
            {
              process.Link().Wire().DiscardReceived(handle);
            }
            break;
          default:
            break;
          }
          process.Messages().Report(22, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJGetPcViewerInformation(int handle, uint16_t *o1, uint16_t *o2, uint16_t *o3,
                                         uint16_t *o4)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = process.Viewer().GetInformation(process.Link(), handle, o1, o2, o3, o4);
          process.Messages().Report(23, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJClearPcViewerCacheFile(int handle)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = process.Viewer().ClearCache(process.Link(), handle);
          process.Messages().Report(24, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJSetPcViewerBlockSize(uint16_t size)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Viewer().SetBlockSize(size); });
  }

  PJ_EXPORT int PJCommDevOpenPcViewerDialog(char const *path)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Viewer().OpenDialog(process.Messages(), path); });
  }

  PJ_EXPORT int PJCommDevClosePcViewerDialog(void)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Viewer().CloseDialog(process.Messages()); });
  }

  PJ_EXPORT int PJCommDevSetPcViewerDialogProcessMessage(int kind)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return process.Viewer().SetDialogProcessMessage(process.Messages(), kind); });
  }

  PJ_EXPORT int PJCommDevCheckPcViewerDialog(int *status)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          if (!process.Messages().BindIndicatorDialog())
          {
            return code::NoDialogLibrary;
          }
          if (status)
          {
            process.Messages().CheckIndicDialog(status);
          }
          return 0;
        });
  }

  PJ_EXPORT int PJCommDevSetPcViewerDialogMessage(char const *text, int kind)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return process.Viewer().SetDialogMessage(process.Messages(), text, kind); });
  }

  PJ_EXPORT int PJCommDevIsDialogCancel(void)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Viewer().IsDialogCancel(process.Messages()); });
  }

  PJ_EXPORT int PJInitLogo(int handle, char const *path)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = process.Logo().Init(process.Link(), handle, path);
          process.Messages().Report(16, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJSetLogo(int oneBlock)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          int result = process.Logo().Send(process.Link(), oneBlock);
          process.Messages().Report(17, result, false);
          return result;
        });
  }

  PJ_EXPORT int PJGetLogoAuthority(int handle, char const *text)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = process.Logo().Authority(process.Link(), handle, text);
          process.Messages().Report(40, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJSetImageFile(int projector, char const *path, int mode)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          return process.HandOver().SetImageFile(process.Link(), process.Messages(),
                                                 process.Picmill(), process.Viewer(), projector,
                                                 path, mode);
        });
  }

  PJ_EXPORT int PJCaptureWindow(int kind, char const *path, int modifiers, int key,
                                unsigned long window)
  {
    using Capture = int (*)(int, char const *, int, int, unsigned long);
    return Forward<Capture>(25, "PJConvCaptureWindow", MapCapture, kind, path, modifiers, key,
                            window);
  }

  PJ_EXPORT int PJCheckCaptureStatus(int slot)
  {
    using Check = int (*)(int);
    return Forward<Check>(26, "PJConvCheckCaptureStatus", MapCapture, slot);
  }

  PJ_EXPORT int PJSetImageQuality(int level)
  {
    using Quality = int (*)(int);
    return Forward<Quality>(
        27, "PJConvSetImageQuality",
        [](int result) { return result == 0 || result == -9 ? result : code::ConversionFailed; },
        level);
  }
}
