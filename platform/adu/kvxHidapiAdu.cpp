#include "kvxHidapiAdu.h"

#include "kvxClock.h"

#include <hidapi.h>

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace adu
{
std::shared_ptr<AduHid> HidapiAdu::Create()
{
  return std::make_shared<HidapiAdu>();
}

void *HidapiAdu::OpenAduDevice(int)
{
  if (hid_init() != 0)
  {
    return nullptr;
  }
  return hid_open(VendorId, ProductId, nullptr);
}

int HidapiAdu::WriteAduDevice(void *handle, char const *command, int length, int *written, int)
{
  if (written)
  {
    *written = 0;
  }
  // One report carries the report number and up to seven characters.
  if (!handle || !command || length < 0 || length > ReportSize - 1)
  {
    return 0;
  }
  unsigned char report[ReportSize] = {0x01};
  std::memcpy(report + 1, command, static_cast<size_t>(length));
  if (hid_write(static_cast<hid_device *>(handle), report, sizeof report) < 0)
  {
    return 0;
  }
  if (written)
  {
    *written = length;
  }
  return 1;
}

int HidapiAdu::ReadAduDevice(void *handle, char *buffer, int length, int *read, int timeOutMs)
{
  if (read)
  {
    *read = 0;
  }
  if (!handle || !buffer || length < 0)
  {
    return 0;
  }
  int const bound = timeOutMs > 0 ? timeOutMs : DefaultReadBoundMs;
  int64_t const end = Clock::Now() + bound;
  unsigned char report[ReportSize + 1] = {};
  for (;;)
  {
    int const n = hid_read_timeout(static_cast<hid_device *>(handle), report, ReportSize, 0);
    if (n < 0)
    {
      return 0;
    }
    if (n > 0)
    {
      // The answer follows the report number, ended by a zero byte.
      int const text = int(strnlen(reinterpret_cast<char const *>(report + 1), size_t(n - 1)));
      int const copied = std::min(text, length);
      std::memcpy(buffer, report + 1, static_cast<size_t>(copied));
      if (read)
      {
        *read = copied;
      }
      return 1;
    }
    if (Clock::Now() >= end)
    {
      return 0;
    }
    Clock::SleepFor(10);
  }
}

int HidapiAdu::CloseAduDevice(void *handle)
{
  if (!handle)
  {
    return 0;
  }
  hid_close(static_cast<hid_device *>(handle));
  return 1;
}
} // namespace adu
} // namespace kvx
