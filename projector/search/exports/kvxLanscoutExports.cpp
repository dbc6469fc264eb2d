// The C functions of the search library over kvx::lanscout::ProjectorSearch.
#include "kvxAddressInput.h"
#include "kvxLanscout.h"
#include "kvxLanscoutForms.h"
#include "kvxLanscoutStrings.h"
#include "kvxListEditor.h"
#include "kvxProjectorLists.h"
#include "kvxProjectorSearch.h"
#include "kvxSelectionObject.h"

#include "kvxRegistry.h"
#include <QCoreApplication>
#include <QWidget>

#include <atomic>

namespace
{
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
  return kvx::lanscout::SelectionObject::Port();
}

extern "C" int ConnectSelectSetPort(int port)
{
  kvx::lanscout::SelectionObject::SetPort(port);
  return port;
}

extern "C" int ConnectSelectGetTimeout(void)
{
  return kvx::lanscout::SelectionObject::Timeout();
}

extern "C" int ConnectSelectSetTimeout(int units)
{
  kvx::lanscout::SelectionObject::SetTimeout(units);
  return units;
}

// The value's meaning is the front end's; the selection only keeps it.
extern "C" int ConnectSelectSetApplication(void *, intptr_t value)
{
  ApplicationValue = value;
  return 1;
}

extern "C" void *ConnectSelectCreate(uint32_t options, void *owner, int language,
                                     uint8_t const *adapter)
{
  kvx::lanscout::LanscoutStrings::SetLanguage(language);
  try
  {
    auto *selection = new kvx::lanscout::SelectionObject(options, adapter);
    // A modal owner (the caller's host form) would otherwise block the dialog.
    if (kvx::lanscout::LanscoutForms::WidgetsAvailable())
      selection->SetOwner(static_cast<QWidget *>(owner));
    if (QCoreApplication::instance())
      selection->moveToThread(QCoreApplication::instance()->thread());
    return selection;
  }
  catch (...)
  {
    return nullptr;
  }
}

extern "C" int ConnectSelectStart(void *handle, ConnectSelectCallbackFunction callback)
{
  return handle ? static_cast<kvx::lanscout::SelectionObject *>(handle)->Start(callback) : 0;
}

extern "C" int ConnectSelectRestart(void *handle, int answer)
{
  return handle ? static_cast<kvx::lanscout::SelectionObject *>(handle)->Restart(answer) : 0;
}

extern "C" int ConnectSelectClose(void *handle)
{
  return handle ? static_cast<kvx::lanscout::SelectionObject *>(handle)->Close() : 0;
}

extern "C" int ConnectSelectOpen(void *handle)
{
  return handle ? static_cast<kvx::lanscout::SelectionObject *>(handle)->Open() : 0;
}

extern "C" void ConnectSelectDestroy(void *handle)
{
  if (handle)
    static_cast<kvx::lanscout::SelectionObject *>(handle)->Destroy();
}

extern "C" int ConnectSelectSetLastPJ(void *handle, uint8_t const *list)
{
  if (handle && list)
    static_cast<kvx::lanscout::SelectionObject *>(handle)->SetLastList(list);
  return 0;
}

extern "C" uint32_t CS_IPInputCreate(void *owner, int list, uint32_t *start, uint32_t *end,
                                     int language, uint32_t)
{
  if (start)
    *start = 0;
  if (end)
    *end = 0;
  if (!kvx::lanscout::LanscoutForms::WidgetsAvailable())
  {
    qWarning("Lanscout3: the address dialog needs a QApplication on its thread");
    return 0;
  }
  kvx::lanscout::LanscoutStrings::SetLanguage(language);
  return kvx::lanscout::AddressInput::Run(static_cast<QWidget *>(owner), list, start, end);
}

extern "C" int CS_IPInputDestroy(void)
{
  return kvx::lanscout::AddressInput::CloseOpen() ? 1 : 0;
}

extern "C" int CS_PJListCreate(void *owner, int list, int language, uint32_t)
{
  if (!kvx::lanscout::LanscoutForms::WidgetsAvailable())
  {
    qWarning("Lanscout3: the list editor needs a QApplication on its thread");
    return -1;
  }
  kvx::lanscout::LanscoutStrings::SetLanguage(language);
  return kvx::lanscout::ListEditor::Run(static_cast<QWidget *>(owner), list);
}

extern "C" int CS_PJListDestroy(void)
{
  return kvx::lanscout::ListEditor::CloseOpen();
}
