// The C functions of the search library over kvx::lanscout::ProjectorSearch.
#include "kvxLanscout.h"
#include "kvxProjectorLists.h"
#include "kvxProjectorSearch.h"
#include "kvxRegistry.h"

#include <atomic>

namespace
{
std::atomic<int> SearchPort{5320};
std::atomic<int> SearchTimeout{1};
std::atomic<intptr_t> ApplicationValue{0};
} // namespace

struct LanscoutObject
{
  std::unique_ptr<kvx::lanscout::ProjectorSearch> Search;
};

extern "C" LanscoutHandle LanscoutCreate(LanscoutSettings const *settings)
{
  if (settings == nullptr)
    return nullptr;
  try
  {
    auto search = kvx::lanscout::ProjectorSearch::Create(*settings);
    if (!search)
      return nullptr;
    return new LanscoutObject{std::move(search)};
  }
  catch (...)
  {
    return nullptr;
  }
}

extern "C" int LanscoutStart(LanscoutHandle handle, ProjectorSearchJob const *job)
{
  if (handle == nullptr || job == nullptr)
    return 0;
  try
  {
    return handle->Search->Start(*job);
  }
  catch (...)
  {
    return 0;
  }
}

extern "C" int LanscoutStop(LanscoutHandle handle)
{
  return handle == nullptr ? 0 : handle->Search->Stop();
}

extern "C" int LanscoutDestroy(LanscoutHandle handle)
{
  if (handle == nullptr)
    return 0;
  delete handle;
  return 1;
}

extern "C" int LanscoutGetOption(void)
{
  uint32_t value = 0;
  if (!kvx::platform::Registry::ReadDword(kvx::platform::Hive::CurrentUser, "Software\\VYRLANSCOUT",
                                          "SRCH_OPTION", value))
    return 0;
  return static_cast<int>(value);
}

extern "C" int CS_GetPJList(uint32_t *values, uint32_t *ends, int kind, int list)
{
  try
  {
    return kvx::lanscout::ProjectorLists::GetList(values, ends, kind, list);
  }
  catch (...)
  {
    return 0;
  }
}

extern "C" int ConnectSelectGetPort(void)
{
  return SearchPort;
}

extern "C" int ConnectSelectSetPort(int port)
{
  SearchPort = port;
  return port;
}

extern "C" int ConnectSelectGetTimeout(void)
{
  return SearchTimeout;
}

extern "C" int ConnectSelectSetTimeout(int units)
{
  SearchTimeout = units;
  return units;
}

// The value's meaning is the front end's; the selection only keeps it.
extern "C" int ConnectSelectSetApplication(void *, intptr_t value)
{
  ApplicationValue = value;
  return 1;
}
