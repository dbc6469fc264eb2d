// The exported C functions of the projector control library: each runs
// under the library's lock, calls the link or a command function and
// reports its result to the dialog library with its function number.
#include "kvxHelmlink.h"

#include "kvxHelmlinkProcess.h"
#include "kvxHelmlinkResultCodes.h"
#include "kvxProjectorCommands.h"

#include <cstring>

#define PJ_EXPORT __attribute__((visibility("default")))

using kvx::helmlink::HelmlinkProcess;
using kvx::helmlink::ProjectorLink;
namespace code = kvx::helmlink::code;

namespace
{
constexpr int DdcCiType = 3;
constexpr int DdcCiFrameLimit = 125;

// Runs a call on one handle and reports its result as export `function`.
template <class Body> int Reported(int function, int handle, Body body)
{
  return HelmlinkProcess::Run(
      [&](HelmlinkProcess &process)
      {
        bool lan = process.Link().IsLan(handle);
        int result = body(process.Link());
        process.Messages().Report(function, result, lan);
        return result;
      });
}

int CloseNow(HelmlinkProcess &process, int handle)
{
  if (process.DialogHandle == handle && handle >= 0)
  {
    if (process.DialogShown)
    {
      process.Messages().CloseConnectDialog();
      process.DialogShown = false;
    }
    process.StopDialog = true;
  }
  process.Viewer().Forget(handle);
  return process.Link().Close(handle);
}

int CheckWithDialog(HelmlinkProcess &process, int handle, int delayMs)
{
  ProjectorLink &link = process.Link();
  if (!link.IsPendingLan(handle))
  {
    return link.CheckOpenStatus(handle);
  }
  if (delayMs != 0 && link.TimerExpired(2))
  {
    int result = link.CheckOpenStatus(handle);
    if (result != code::Failure)
    {
      return result;
    }
  }
  link.StartTimer(3, delayMs);
  kvx::helmlink::HelmlinkMessages &messages = process.Messages();
  if (!messages.BindConnectDialog())
  {
    return code::NoDialogLibrary;
  }
  process.DialogHandle = handle;
  process.DialogShown = false;
  process.StopDialog = false;
  auto finish = [&](int result)
  {
    if (process.DialogShown)
    {
      messages.CloseConnectDialog();
    }
    process.DialogShown = false;
    process.DialogHandle = -1;
    return result;
  };
  auto cancel = [&]
  {
    link.Wire().CancelConnect();
    int result = finish(code::Cancelled);
    link.Close(handle);
    return result;
  };
  for (;;)
  {
    if (!process.DialogShown && link.TimerExpired(3))
    {
      int shown = messages.OpenConnectDialog(link.PendingAddress().c_str(),
                                             static_cast<std::uint16_t>(link.PendingPort()));
      if (shown == kvx::helmlink::dialog::Refused)
      {
        link.Wire().DiscardReceived(handle);
      }
      if (shown != 0)
      {
        return finish(code::DialogUnavailable);
      }
      process.DialogShown = true;
    }
    int state = link.CheckOpenStatus(handle);
    if (state == 0)
    {
      return finish(0);
    }
    if (state != code::Failure)
    {
      if (link.TimerExpired(2))
      {
        return finish(state);
      }
      int error = link.LastSocketError(handle);
      if (error != 0 && error != kvx::helmwire::SocketErrorReset)
      {
        return finish(state);
      }
      if (link.TimerExpired(4))
      {
        link.StartTimer(4, link.RecoveryWaitMs());
        if (!link.RetryConnect(handle))
        {
          return finish(state);
        }
      }
    }
    if (process.DialogShown && messages.CheckConnectDialog() == kvx::helmlink::dialog::Cancel)
    {
      return cancel();
    }
    int status = 0;
    messages.CheckIndicDialog(&status);
    if (status == kvx::helmlink::dialog::CancelStatus)
    {
      return cancel();
    }
    link.Pump();
    if (process.StopDialog)
    {
      process.DialogHandle = -1;
      return code::Cancelled;
    }
    link.Clock().Sleep(400);
    if (process.StopDialog)
    {
      process.DialogHandle = -1;
      return code::Cancelled;
    }
  }
}

int AnyCommand(ProjectorLink &link, int handle, std::uint8_t const *frame, int length,
               std::uint8_t *reply, int *replyLength, int receiveWaitMs)
{
  if (replyLength)
  {
    *replyLength = 0;
  }
  if (!frame || length < 1 || length > PJ_MAX_FRAME_LENGTH)
  {
    return code::BadArgument;
  }
  if (handle != ProjectorLink::AllHandles && link.TypeOf(handle) == DdcCiType &&
      length > DdcCiFrameLimit)
  {
    return code::NotOnDdcCi;
  }
  int result = link.SendWhole(handle, frame, length, receiveWaitMs, reply != nullptr);
  if (reply && link.ReplyCount() > 0)
  {
    std::memcpy(reply, link.Reply(), link.ReplyCount());
    if (replyLength)
    {
      *replyLength = link.ReplyCount();
    }
  }
  return result;
}
} // namespace

extern "C"
{
  PJ_EXPORT int PJCommDevOpen(int type, char const *address, char const *second, int wait)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          int result = process.Link().Open(type, address, second, wait);
          process.Messages().Report(1, result, type == 1);
          if (result < 0 && result != code::Failure)
          {
            process.Messages().ResetIndicator();
          }
          return result;
        });
  }

  PJ_EXPORT int PJCommDevCheckOpenStatus(int handle)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = process.Link().CheckOpenStatus(handle);
          process.Messages().Report(2, result, lan);
          if (result < 0 && result != code::Failure)
          {
            process.Messages().ResetIndicator();
          }
          return result;
        });
  }

  PJ_EXPORT int PJCommDevCheckOpenStatusDialog(int handle, int delayMs)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = CheckWithDialog(process, handle, delayMs);
          process.Messages().Report(28, result, lan);
          if (result < 0)
          {
            process.Messages().ResetIndicator();
          }
          return result;
        });
  }

  PJ_EXPORT int PJCommDevClose(int handle)
  {
    // The connect dialog loop runs the pump hook; a close from there ends it.
    HelmlinkProcess &inside = HelmlinkProcess::Get();
    if (HelmlinkProcess::InsideExport() && inside.DialogHandle == handle && handle >= 0)
    {
      return CloseNow(inside, handle);
    }
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          bool lan = process.Link().IsLan(handle);
          int result = CloseNow(process, handle);
          process.Messages().Report(3, result, lan);
          return result;
        });
  }

  PJ_EXPORT int PJCommDevSetDTR(int handle, int state)
  {
    return Reported(30, handle,
                    [&](ProjectorLink &link) { return link.LineControl(handle, state, 5, 6); });
  }

  PJ_EXPORT int PJCommDevSetRTS(int handle, int state)
  {
    return Reported(31, handle,
                    [&](ProjectorLink &link) { return link.LineControl(handle, state, 3, 4); });
  }

  PJ_EXPORT int PJCommDevSetAckTimeout(int ms)
  {
    return Reported(19, ProjectorLink::AllHandles,
                    [&](ProjectorLink &link) { return link.SetAckTimeout(ms); });
  }

  PJ_EXPORT int PJCommDevSetAckTimeoutAndReSendCount(int type, int ms, int count)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return process.Link().SetAckTimeoutAndResendCount(type, ms, count); });
  }

  PJ_EXPORT int PJSetCommDevReSendCounter(int count)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Link().SetResendCounter(count); });
  }

  PJ_EXPORT int PJSetLanRecoveryParameter(int tries, int waitMs)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Link().SetLanRecovery(tries, waitMs); });
  }

  PJ_EXPORT int PJGetFunctionResult(int handle)
  {
    return Reported(20, handle, [&](ProjectorLink &link) { return link.FunctionResult(handle); });
  }

  PJ_EXPORT int PJGetConnectLogTime(int handle)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Link().ConnectLogTime(handle); });
  }

  PJ_EXPORT int PJCommDevGetLastError(int handle)
  {
    return Reported(18, handle, [&](ProjectorLink &link) { return link.LastSocketError(handle); });
  }

  PJ_EXPORT int PJSetPower(int handle, int state)
  {
    return Reported(4, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetPower(link, handle, state); });
  }

  PJ_EXPORT int PJSetInput(int handle, int terminal)
  {
    return Reported(5, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetInput(link, handle, terminal); });
  }

  PJ_EXPORT int PJSetPictureMute(int handle, int state)
  {
    return Reported(6, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetPictureMute(link, handle, state); });
  }

  PJ_EXPORT int PJSetSoundMute(int handle, int state)
  {
    return Reported(7, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetSoundMute(link, handle, state); });
  }

  PJ_EXPORT int PJSetOsdMute(int handle, int state)
  {
    return Reported(8, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetOsdMute(link, handle, state); });
  }

  PJ_EXPORT int PJSetGain(int handle, int item, int second, int third, int value)
  {
    return Reported(9, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetGain(link, handle, item, second, third, value); });
  }

  PJ_EXPORT int PJGetStatus(int handle, int *o1, int *o2, int *o3, int *o4, int *o5)
  {
    return Reported(10, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetStatus(link, handle, o1, o2, o3, o4, o5); });
  }

  PJ_EXPORT int PJGetRunningStatus(int handle, int *o1, int *o2, int *o3, int *o4)
  {
    return Reported(11, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetRunningStatus(link, handle, o1, o2, o3, o4); });
  }

  PJ_EXPORT int PJGetGain(int handle, int item, int second, uint16_t *value, uint16_t *o5,
                          uint16_t *o6, int *o7)
  {
    return Reported(12, handle,
                    [&](ProjectorLink &link) {
                      return kvx::helmlink::GetGain(link, handle, item, second, value, o5, o6, o7);
                    });
  }

  PJ_EXPORT int PJGetGain2(int handle, int item, int second, uint16_t *value, uint16_t *o5,
                           uint16_t *o6, int *o7, int *o8, uint16_t *o9)
  {
    return Reported(
        39, handle,
        [&](ProjectorLink &link)
        { return kvx::helmlink::GetGain2(link, handle, item, second, value, o5, o6, o7, o8, o9); });
  }

  PJ_EXPORT int PJGetHourMeter(int handle, int *o1, int *o2, int *o3, int *o4, int *o5)
  {
    return Reported(13, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetHourMeter(link, handle, o1, o2, o3, o4, o5); });
  }

  PJ_EXPORT int PJGetSourceInformation(int handle, char *text, uint8_t *record1, uint8_t *record2,
                                       int *o4, int *o5, int *o6, int *o7)
  {
    return Reported(14, handle,
                    [&](ProjectorLink &link)
                    {
                      return kvx::helmlink::GetSourceInformation(link, handle, text, record1,
                                                                 record2, o4, o5, o6, o7);
                    });
  }

  PJ_EXPORT int PJGetSourceInformation2(int handle, int terminal, char *text, char *a4, char *a5,
                                        char *a6)
  {
    return Reported(
        14, handle,
        [&](ProjectorLink &link)
        { return kvx::helmlink::GetSourceInformation2(link, handle, terminal, text, a4, a5, a6); });
  }

  PJ_EXPORT int PJGetErrorStatus(int handle, uint8_t *buffer)
  {
    return Reported(15, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetErrorStatus(link, handle, buffer); });
  }

  PJ_EXPORT int PJGetPjSettingInformation(int handle, uint8_t *record)
  {
    return Reported(33, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetPjSettingInformation(link, handle, record); });
  }

  PJ_EXPORT int PJGetInputTerminalInformation(int handle, uint8_t *buffer)
  {
    return Reported(34, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetInputTerminalInformation(link, handle, buffer); });
  }

  PJ_EXPORT int PJGetInputTerminalName(int handle, int a, int b, uint8_t *buffer)
  {
    return Reported(35, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetInputTerminalName(link, handle, a, b, buffer); });
  }

  PJ_EXPORT int PJGetUsageInformation(int handle, int *o1, int *o2, int *o3, int *o4, int *o5,
                                      int *o6)
  {
    return Reported(
        36, handle,
        [&](ProjectorLink &link)
        { return kvx::helmlink::GetUsageInformation(link, handle, o1, o2, o3, o4, o5, o6); });
  }

  PJ_EXPORT int PJGetProjectorName(int handle, char *buffer)
  {
    return Reported(37, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetProjectorName(link, handle, buffer); });
  }

  PJ_EXPORT int PJSetProjectorName(int handle, char const *name)
  {
    return Reported(38, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::SetProjectorName(link, handle, name); });
  }

  PJ_EXPORT int PJSetViewerControl(int handle, int mode)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return kvx::helmlink::SetViewerControl(process.Link(), handle, mode); });
  }

  PJ_EXPORT int PJSetImageSensorControl(int handle, int value)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return kvx::helmlink::SetImageSensorControl(process.Link(), handle, value); });
  }

  PJ_EXPORT int PJGetImageSensorInformation(int handle, uint8_t *value)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        { return kvx::helmlink::GetImageSensorInformation(process.Link(), handle, value); });
  }

  PJ_EXPORT int PJGetImageSensorPicture(int handle, int selector, uint16_t *a, uint16_t *b,
                                        uint8_t *buffer)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process) {
          return kvx::helmlink::GetImageSensorPicture(process.Link(), handle, selector, a, b,
                                                      buffer);
        });
  }

  PJ_EXPORT int PJGetLampTimeInformation(int handle, int lamp, int *o1, int *o2, int *o3)
  {
    return Reported(42, handle,
                    [&](ProjectorLink &link) {
                      return kvx::helmlink::GetLampTimeInformation(link, handle, lamp, o1, o2, o3);
                    });
  }

  PJ_EXPORT int PJGetTestPatternInformation(int handle, int *value)
  {
    return Reported(43, handle,
                    [&](ProjectorLink &link)
                    { return kvx::helmlink::GetTestPatternInformation(link, handle, value); });
  }

  PJ_EXPORT int PJAnyCommand(int handle, uint8_t const *frame, int length, uint8_t *reply,
                             int *replyLength)
  {
    return Reported(29, handle,
                    [&](ProjectorLink &link)
                    { return AnyCommand(link, handle, frame, length, reply, replyLength, -1); });
  }

  PJ_EXPORT int PJAnyCommandEx(int handle, uint8_t const *frame, int length, uint8_t *reply,
                               int *replyLength, int receiveWaitMs)
  {
    return Reported(32, handle,
                    [&](ProjectorLink &link)
                    {
                      return AnyCommand(link, handle, frame, length, reply, replyLength,
                                        receiveWaitMs < 0 ? 50 : receiveWaitMs);
                    });
  }

  PJ_EXPORT int PJCommDevSetErrorMessageDisplay(int on, intptr_t owner, char const *caption)
  {
    return HelmlinkProcess::Run(
        [&](HelmlinkProcess &process)
        {
          int result = process.Messages().SetDisplay(on, owner, caption);
          process.Messages().Report(21, result, false);
          return result;
        });
  }

  PJ_EXPORT int PJCommDevSetNoErrorMessage(int code, int flag)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Messages().SetNoMessage(code, flag); });
  }

  PJ_EXPORT int PJSetDllLanguage(int language)
  {
    return HelmlinkProcess::Run([&](HelmlinkProcess &process)
                                { return process.Messages().SetLanguage(language); });
  }
}
