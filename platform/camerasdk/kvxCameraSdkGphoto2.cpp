#include "kvxCameraSdkGphoto2.h"

#include "kvxCameraSdkGphoto2Picture.h"
#include "kvxCameraSdkGphoto2Values.h"
#include "kvxCameraSdkStream.h"
#include "kvxClock.h"
#include "kvxSetGet.h"

#include <gphoto2/gphoto2.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace camerasdk
{
namespace values = gphoto2values;

namespace
{
using stream::WriteAll;
constexpr Error ErrPropertyMissing = 0x50;
// How much of a picture is read for its EXIF block (Canon RAW files keep
// their directories near the start).
constexpr size_t PictureHeadBytes = 4u << 20;
// The background poll of the cameras' own events, in real milliseconds: it
// paces a device, not the system, so a test's fake clock must not make it spin.
constexpr int PollPeriodMs = 250;
constexpr int MaxEventsPerPoll = 16;

std::string ResultText(int result)
{
  char const *text = gp_result_as_string(result);
  return text ? text : "unknown error";
}

// The device node of a USB port "usb:001,004"; empty for other ports.
std::string UsbNode(std::string const &port)
{
  unsigned bus = 0, device = 0;
  if (std::sscanf(port.c_str(), "usb:%u,%u", &bus, &device) != 2)
  {
    return std::string();
  }
  char node[64];
  std::snprintf(node, sizeof node, "/dev/bus/usb/%03u/%03u", bus, device);
  return node;
}

// False only when the port's device has certainly gone.
bool PortPresent(std::string const &port)
{
  struct stat st;
  std::string const node = UsbNode(port);
  if (!node.empty())
  {
    return ::stat("/dev/bus/usb", &st) != 0 || ::stat(node.c_str(), &st) == 0;
  }
  if (port.rfind("disk:", 0) == 0)
  {
    return ::stat(port.c_str() + 5, &st) == 0;
  }
  return true;
}

bool IsConnectionError(int result)
{
  switch (result)
  {
  case GP_ERROR_IO:
  case GP_ERROR_IO_INIT:
  case GP_ERROR_IO_READ:
  case GP_ERROR_IO_WRITE:
  case GP_ERROR_IO_USB_FIND:
  case GP_ERROR_TIMEOUT:
  case GP_ERROR_MODEL_NOT_FOUND:
    return true;
  default:
    return false;
  }
}

bool Contains(std::string const &text, char const *word)
{
  std::string lower;
  for (char c : text)
  {
    lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return lower.find(word) != std::string::npos;
}

// The SDK code of a failed gphoto2 call on a camera that is still there.
Error Translate(int result)
{
  switch (result)
  {
  case GP_OK:
    return ErrOk;
  case GP_ERROR_CAMERA_BUSY:
    return ErrDeviceBusy;
  case GP_ERROR_NOT_SUPPORTED:
    return ErrNotSupported;
  case GP_ERROR_BAD_PARAMETERS:
    return ErrInvalidParameter;
  case GP_ERROR_NO_MEMORY:
    return ErrMemoryAllocation;
  case GP_ERROR_CANCEL:
    return ErrCancelled;
  case GP_ERROR_FILE_NOT_FOUND:
  case GP_ERROR_DIRECTORY_NOT_FOUND:
    return ErrFileNotFound;
  case GP_ERROR_NO_SPACE:
    return ErrDeviceMemoryFull;
  case GP_ERROR_IO_USB_CLAIM:
  case GP_ERROR_IO_LOCK:
    return ErrPortInUse;
  case GP_ERROR_MODEL_NOT_FOUND:
    return ErrDeviceNotFound;
  default:
    return IsConnectionError(result) ? ErrCommunication : ErrInternal;
  }
}

// Processes that commonly hold a camera: the desktop's gvfs and photo
// programs. Their names and ids, for the advice in the log.
std::string CameraHolders()
{
  std::string found;
  DIR *proc = ::opendir("/proc");
  if (!proc)
  {
    return found;
  }
  while (dirent *e = ::readdir(proc))
  {
    if (e->d_name[0] < '0' || e->d_name[0] > '9')
    {
      continue;
    }
    std::ifstream in(std::string("/proc/") + e->d_name + "/comm");
    std::string name;
    std::getline(in, name);
    if (name.rfind("gvfsd-gphoto2", 0) == 0 || name.rfind("gvfs-gphoto2", 0) == 0 ||
        name == "gphoto2" || name == "shotwell" || name == "darktable" || name == "entangle")
    {
      found += (found.empty() ? "" : ", ") + name + " (process " + e->d_name + ")";
    }
  }
  ::closedir(proc);
  return found;
}

std::string U32Bytes(uint32_t value)
{
  return std::string(reinterpret_cast<char const *>(&value), sizeof value);
}
} // namespace

// ---- objects ----------------------------------------------------------------------

struct Gphoto2Sdk::Lists
{
  CameraAbilitiesList *Abilities = nullptr;
  GPPortInfoList *Ports = nullptr;
  // gphoto2 adds entries to the port list when a path is looked up.
  std::mutex Mutex;
  ~Lists()
  {
    if (Abilities)
    {
      gp_abilities_list_free(Abilities);
    }
    if (Ports)
    {
      gp_port_info_list_free(Ports);
    }
  }
};

struct Gphoto2Device
{
  std::string Model;
  std::string Port;
  // Serialises every gphoto2 call on this camera: commands run on the
  // camera's command thread, the event poll on its own.
  std::mutex Mutex;
  ::Camera *Handle = nullptr;
  GPContext *Context = nullptr;
  std::string LastError; // the context's text of the last failure
  std::string ProductName;
  std::map<uint32_t, std::string> Widget; // resolved widget names
  std::set<uint32_t> Warned;              // properties already reported missing
  std::map<uint32_t, uint32_t> Known;     // values last announced
  std::map<uint32_t, std::vector<std::string>> KnownChoices;
  std::deque<std::string> Announced; // recent files announced, against doubles
  uint32_t SaveTo = 1;
  uint32_t EvfMode = 0;
  uint32_t EvfOutputDevice = 1;
  uint32_t EvfDepthOfFieldPreview = 0;
  uint32_t EvfZoom = 1;
  Point EvfZoomPosition{0, 0};
  bool EventsUnsupported = false;

  // Guarded by the SDK's mutex.
  bool SessionOpen = false;
  bool Unplugged = false;
  core::EventHandlers Handlers;

  Gphoto2Device()
  {
    Context = gp_context_new();
    gp_context_set_error_func(
        Context,
        [](GPContext *, char const *text, void *data)
        { static_cast<Gphoto2Device *>(data)->LastError = text ? text : ""; },
        this);
  }
  ~Gphoto2Device()
  {
    if (Handle)
    {
      gp_camera_exit(Handle, Context);
      gp_camera_free(Handle);
    }
    gp_context_unref(Context);
  }
};

struct Gphoto2Sdk::Object : core::CountedObject
{
};

namespace
{
using DevicePtr = std::shared_ptr<Gphoto2Sdk::Device>;

struct CameraListObject : Gphoto2Sdk::Object
{
  std::vector<DevicePtr> Cameras;
};

struct CameraObject : Gphoto2Sdk::Object
{
  DevicePtr Camera;
};

struct ItemObject : Gphoto2Sdk::Object
{
  DevicePtr Camera;
  std::string Folder;
  std::string Name;
  bool DeleteAfterDownload = false;
  uint64_t Size = 0;
  bool SizeKnown = false;
};

struct StreamObject : Gphoto2Sdk::Object, stream::StreamState
{
};

struct ImageObject : Gphoto2Sdk::Object
{
  PictureFacts Facts;
};

struct EvfImageObject : Gphoto2Sdk::Object
{
  StreamObject *Stream = nullptr; // counted
  uint32_t Zoom = 1;
  Point ZoomPosition{0, 0};
  Reference *Held() const override { return Stream; }
};

// A configuration widget read from the camera, freed with the holder.
struct WidgetHolder
{
  CameraWidget *W = nullptr;
  std::string Name;
  ~WidgetHolder()
  {
    if (W)
    {
      gp_widget_free(W);
    }
  }
  std::vector<std::string> Choices() const
  {
    std::vector<std::string> out;
    int const n = gp_widget_count_choices(W);
    for (int i = 0; i < n; ++i)
    {
      char const *c = nullptr;
      if (gp_widget_get_choice(W, i, &c) == GP_OK && c)
      {
        out.push_back(c);
      }
    }
    return out;
  }
  std::string Text() const
  {
    CameraWidgetType type;
    if (gp_widget_get_type(W, &type) != GP_OK)
    {
      return std::string();
    }
    if (type == GP_WIDGET_RANGE)
    {
      float v = 0;
      gp_widget_get_value(W, &v);
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
      return text;
    }
    if (type == GP_WIDGET_TOGGLE || type == GP_WIDGET_DATE)
    {
      int v = 0;
      gp_widget_get_value(W, &v);
      return std::to_string(v);
    }
    char const *v = nullptr;
    gp_widget_get_value(W, &v);
    return v ? v : "";
  }
  int SetText(std::string const &text)
  {
    CameraWidgetType type;
    int r = gp_widget_get_type(W, &type);
    if (r != GP_OK)
    {
      return r;
    }
    if (type == GP_WIDGET_RANGE)
    {
      float v = std::strtof(text.c_str(), nullptr);
      return gp_widget_set_value(W, &v);
    }
    if (type == GP_WIDGET_TOGGLE)
    {
      int v = std::atoi(text.c_str());
      return gp_widget_set_value(W, &v);
    }
    return gp_widget_set_value(W, text.c_str());
  }
};

// Reads the widget of an SDK property (the device's mutex held).
int ReadWidget(Gphoto2Sdk::Device &d, uint32_t property, WidgetHolder &out)
{
  auto known = d.Widget.find(property);
  std::vector<std::string> const names = known != d.Widget.end()
                                             ? std::vector<std::string>{known->second}
                                             : values::WidgetNames(property);
  int result = GP_ERROR_NOT_SUPPORTED;
  for (std::string const &name : names)
  {
    CameraWidget *w = nullptr;
    result = gp_camera_get_single_config(d.Handle, name.c_str(), &w, d.Context);
    if (result == GP_OK && w)
    {
      out.W = w;
      out.Name = name;
      d.Widget[property] = name;
      return GP_OK;
    }
    if (result == GP_ERROR_CAMERA_BUSY || IsConnectionError(result))
    {
      return result;
    }
  }
  return result == GP_ERROR_BAD_PARAMETERS ? GP_ERROR_NOT_SUPPORTED : result;
}

// Progress of a download, handed to the stream's callback.
struct ProgressState
{
  ProgressCallback Callback = nullptr;
  void *Context = nullptr;
  float Target = 0;
  uint32_t Last = 0;
  bool Cancel = false;
};

unsigned int ProgressStart(GPContext *, float target, char const *, void *data)
{
  static_cast<ProgressState *>(data)->Target = target;
  return 1;
}

void ProgressUpdate(GPContext *, unsigned int, float current, void *data)
{
  auto *p = static_cast<ProgressState *>(data);
  if (!p->Callback || p->Target <= 0)
  {
    return;
  }
  auto const percent = static_cast<uint32_t>(std::min(99.0f, 100.0f * current / p->Target));
  if (percent > p->Last)
  {
    p->Last = percent;
    p->Callback(percent, p->Context, &p->Cancel);
  }
}

void ProgressStop(GPContext *, unsigned int, void *) {}

GPContextFeedback ProgressCancel(GPContext *, void *data)
{
  return static_cast<ProgressState *>(data)->Cancel ? GP_CONTEXT_FEEDBACK_CANCEL
                                                    : GP_CONTEXT_FEEDBACK_OK;
}

// Loads gphoto2's camera drivers and port list, which looks at the USB bus,
// on a thread of its own so that a bus that does not answer only costs the
// time limit. `detect` also lists the cameras found on USB.
struct LookResult
{
  std::shared_ptr<Gphoto2Sdk::Lists> Lists;
  std::vector<Gphoto2Sdk::CameraName> Cameras;
  std::string Error;
};

// gphoto2 loads its drivers for every look and unloads them again; drivers
// keep tables in their own memory, so they stay loaded for the life of the
// process (which also spares the loading time of later looks).
void KeepDriversLoaded()
{
  static std::once_flag once;
  std::call_once(once,
                 []
                 {
                   char const *camlibs = std::getenv("CAMLIBS");
                   char const *iolibs = std::getenv("IOLIBS");
                   for (std::string const &folder :
                        {std::string(camlibs ? camlibs : KVX_GPHOTO2_CAMLIBS),
                         std::string(iolibs ? iolibs : KVX_GPHOTO2_IOLIBS)})
                   {
                     DIR *dir = ::opendir(folder.c_str());
                     if (!dir)
                     {
                       continue;
                     }
                     while (dirent *e = ::readdir(dir))
                     {
                       std::string const name = e->d_name;
                       if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0)
                       {
                         // The handle is kept on purpose: the driver stays resident.
                         ::dlopen((folder + "/" + name).c_str(), RTLD_LAZY | RTLD_NODELETE);
                       }
                     }
                     ::closedir(dir);
                   }
                 });
}

bool Look(bool detect, int64_t timeoutMs, LookResult &out)
{
  KeepDriversLoaded();
  struct Job
  {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    LookResult Result;
  };
  auto job = std::make_shared<Job>();
  std::thread(
      [job, detect]
      {
        LookResult r;
        auto lists = std::make_shared<Gphoto2Sdk::Lists>();
        GPContext *context = gp_context_new();
        int e = gp_abilities_list_new(&lists->Abilities);
        if (e == GP_OK)
        {
          e = gp_abilities_list_load(lists->Abilities, context);
        }
        if (e == GP_OK)
        {
          e = gp_port_info_list_new(&lists->Ports);
        }
        if (e == GP_OK)
        {
          e = gp_port_info_list_load(lists->Ports);
        }
        if (e < GP_OK)
        {
          r.Error = "gphoto2 could not load its camera drivers and ports: " + ResultText(e);
        }
        else
        {
          r.Lists = lists;
        }
        CameraList *found = nullptr;
        if (detect && r.Lists && gp_list_new(&found) == GP_OK)
        {
          if (gp_abilities_list_detect(lists->Abilities, lists->Ports, found, context) == GP_OK)
          {
            int const n = gp_list_count(found);
            for (int i = 0; i < n; ++i)
            {
              char const *model = nullptr, *port = nullptr;
              gp_list_get_name(found, i, &model);
              gp_list_get_value(found, i, &port);
              // Mass-storage folders are no cameras to take pictures with.
              if (model && port && std::strncmp(port, "usb:", 4) == 0)
              {
                r.Cameras.push_back({model, port});
              }
            }
          }
          gp_list_free(found);
        }
        gp_context_unref(context);
        std::lock_guard<std::mutex> lock(job->Mutex);
        job->Result = std::move(r);
        job->Finished = true;
        job->Done.notify_all();
      })
      .detach();
  std::unique_lock<std::mutex> lock(job->Mutex);
  if (!Clock::WaitFor(job->Done, lock, timeoutMs, [&job] { return job->Finished; }))
  {
    out.Error = "Looking for cameras on USB did not finish within " + std::to_string(timeoutMs) +
                " ms: a USB device does not answer. Unplug the camera and other USB devices, "
                "plug the camera in again and retry.";
    return false;
  }
  out = job->Result;
  return out.Error.empty();
}
} // namespace

// ---- the implementation's bookkeeping ----------------------------------------------

Gphoto2Sdk::Gphoto2Sdk() = default;

Gphoto2Sdk::~Gphoto2Sdk()
{
  TerminateSdk();
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto const &p : m_Pending)
    {
      if (p.Item && m_Objects.count(p.Item))
      {
        ReleaseLocked(p.Item);
      }
    }
  }
  DeleteObjects();
}

void Gphoto2Sdk::SetCameras(std::vector<CameraName> cameras)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Named = std::move(cameras);
}

void Gphoto2Sdk::SetDetectionTimeout(int64_t ms)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_DetectionTimeout = ms;
}

std::vector<Gphoto2Sdk::CameraName> Gphoto2Sdk::DetectCameras(int64_t timeoutMs)
{
  LookResult r;
  if (!Look(true, timeoutMs, r))
  {
    kvxErrorMacro(<< r.Error);
  }
  return r.Cameras;
}

std::shared_ptr<Gphoto2Sdk::Lists> Gphoto2Sdk::GetLists()
{
  int64_t timeout = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Lists)
    {
      return m_Lists;
    }
    timeout = m_DetectionTimeout;
  }
  LookResult r;
  if (!Look(false, timeout, r))
  {
    kvxErrorMacro(<< r.Error);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!m_Lists)
  {
    m_Lists = r.Lists;
  }
  return m_Lists;
}

std::shared_ptr<Gphoto2Sdk::Device> Gphoto2Sdk::DeviceOf(Ref camera) const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *c = Find<CameraObject>(camera);
  return c ? c->Camera : nullptr;
}

Error Gphoto2Sdk::OpenDevice(Device &d)
{
  if (d.Handle)
  {
    return ErrOk;
  }
  std::shared_ptr<Lists> lists = GetLists();
  if (!lists)
  {
    return ErrDeviceNotFound;
  }
  ::Camera *camera = nullptr;
  if (gp_camera_new(&camera) != GP_OK)
  {
    return ErrMemoryAllocation;
  }
  {
    std::lock_guard<std::mutex> lock(lists->Mutex);
    int const model = gp_abilities_list_lookup_model(lists->Abilities, d.Model.c_str());
    CameraAbilities abilities;
    int const port = gp_port_info_list_lookup_path(lists->Ports, d.Port.c_str());
    GPPortInfo info;
    if (model < GP_OK ||
        gp_abilities_list_get_abilities(lists->Abilities, model, &abilities) != GP_OK ||
        gp_camera_set_abilities(camera, abilities) != GP_OK)
    {
      kvxErrorMacro(<< "gphoto2 does not know the camera model \"" << d.Model
                    << "\". Update libgphoto2 (package libgphoto2-6) or use a camera it supports.");
      gp_camera_free(camera);
      return ErrDeviceNotFound;
    }
    if (port < GP_OK || gp_port_info_list_get_info(lists->Ports, port, &info) != GP_OK ||
        gp_camera_set_port_info(camera, info) != GP_OK)
    {
      kvxErrorMacro(<< "gphoto2 knows no port \"" << d.Port << "\" for camera " << d.Model
                    << ". Plug the camera in again and retry.");
      gp_camera_free(camera);
      return ErrDeviceNotFound;
    }
  }
  d.LastError.clear();
  int const r = gp_camera_init(camera, d.Context);
  if (r != GP_OK)
  {
    gp_camera_free(camera);
    std::string const node = UsbNode(d.Port);
    std::string const holders = CameraHolders();
    if (!node.empty() && ::access(node.c_str(), R_OK | W_OK) != 0 && errno == EACCES)
    {
      kvxErrorMacro(<< "No permission to use camera " << d.Model << ": the USB device " << node
                    << " may not be read and written by this user. Add the user to the group "
                       "'plugdev' (sudo adduser $USER plugdev; libgphoto2's udev rules give "
                       "that group the cameras), log in again and plug the camera in again.");
      return ErrDeviceNotFound;
    }
    if (r == GP_ERROR_IO_USB_CLAIM || r == GP_ERROR_IO_LOCK || Contains(d.LastError, "claim"))
    {
      kvxErrorMacro(<< "Camera " << d.Model << " on " << d.Port << " is held by another program"
                    << (holders.empty() ? std::string() : ": " + holders)
                    << ". The desktop's file manager (gvfs) takes cameras when they are "
                       "plugged in: unmount or eject the camera in the file manager (or end "
                       "gvfsd-gphoto2), close other photo programs, and try again.");
      return ErrPortInUse;
    }
    kvxErrorMacro(<< "gphoto2 could not open camera " << d.Model << " on " << d.Port << ": "
                  << ResultText(r) << (d.LastError.empty() ? "" : " (") << d.LastError
                  << (d.LastError.empty() ? "" : ")")
                  << ". Check the cable and that the camera is switched on.");
    return r == GP_ERROR_CAMERA_BUSY ? ErrDeviceBusy : ErrDeviceNotFound;
  }
  d.Handle = camera;
  d.Widget.clear();
  d.ProductName = d.Model;
  for (char const *name : {"cameramodel", "model"})
  {
    CameraWidget *w = nullptr;
    if (gp_camera_get_single_config(camera, name, &w, d.Context) == GP_OK && w)
    {
      char const *text = nullptr;
      if (gp_widget_get_value(w, &text) == GP_OK && text && *text)
      {
        d.ProductName = text;
      }
      gp_widget_free(w);
      break;
    }
  }
  return ErrOk;
}

void Gphoto2Sdk::CloseDevice(Device &d)
{
  if (d.Handle)
  {
    gp_camera_exit(d.Handle, d.Context);
    gp_camera_free(d.Handle);
    d.Handle = nullptr;
  }
}

Error Gphoto2Sdk::Fail(std::shared_ptr<Device> const &device, int result, char const *what)
{
  Device &d = *device;
  if (result != GP_ERROR_CAMERA_BUSY && !PortPresent(d.Port))
  {
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      first = !d.Unplugged;
      d.Unplugged = true;
      d.SessionOpen = false;
    }
    CloseDevice(d);
    if (first)
    {
      kvxErrorMacro(<< "Camera " << d.ProductName << " on " << d.Port
                    << " is no longer connected. Check its cable and power.");
      Queue({PendingEvent::StateEvent, device, StateEventShutDown, 0, 0, nullptr});
      Wake();
    }
    return ErrDeviceNotFound;
  }
  Error const e = Translate(result);
  if (e != ErrDeviceBusy)
  {
    kvxErrorMacro(<< "gphoto2 " << what << " failed on camera " << d.ProductName << ": "
                  << ResultText(result) << (d.LastError.empty() ? "" : " (") << d.LastError
                  << (d.LastError.empty() ? "" : ")"));
  }
  return e;
}

Ref Gphoto2Sdk::NewItem(std::shared_ptr<Device> const &device, std::string const &folder,
                        std::string const &name, bool deleteAfterDownload)
{
  auto *item = new ItemObject;
  item->Camera = device;
  item->Folder = folder;
  item->Name = name;
  item->DeleteAfterDownload = deleteAfterDownload;
  std::lock_guard<std::mutex> lock(m_Mutex);
  return Keep(item);
}

Error Gphoto2Sdk::AnnounceCameraFile(Ref camera, char const *folder, char const *name)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  if (!folder || !name || !*name)
  {
    return ErrInvalidParameter;
  }
  Ref item = NewItem(d, folder, name, false);
  Queue({PendingEvent::ObjectEvent, d, ObjectEventDirItemRequestTransfer, 0, 0, item});
  Wake();
  return ErrOk;
}

bool Gphoto2Sdk::IsCameraOpen(Ref camera) const
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return false;
  }
  std::lock_guard<std::mutex> lock(d->Mutex);
  return d->Handle != nullptr;
}

// ---- SDK start, camera list, sessions --------------------------------------------------

Error Gphoto2Sdk::InitializeSdk()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Initialized)
  {
    return ErrOk;
  }
  m_Initialized = true;
  m_StopPoller = false;
  m_Poller = std::thread([this] { Poll(); });
  return ErrOk;
}

Error Gphoto2Sdk::TerminateSdk()
{
  std::map<std::string, std::shared_ptr<Device>> devices;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Initialized = false;
    m_StopPoller = true;
    m_PollerWake.notify_all();
  }
  if (m_Poller.joinable())
  {
    m_Poller.join();
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    devices.swap(m_Devices);
  }
  for (auto &d : devices)
  {
    std::lock_guard<std::mutex> lock(d.second->Mutex);
    {
      std::lock_guard<std::mutex> sdk(m_Mutex);
      d.second->SessionOpen = false;
    }
    CloseDevice(*d.second);
  }
  return ErrOk;
}

Error Gphoto2Sdk::Release(Ref ref)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!ref || m_Objects.count(ref) == 0)
  {
    return ErrInvalidHandle;
  }
  ReleaseLocked(ref);
  return ErrOk;
}

Error Gphoto2Sdk::GetCameraList(Ref *list)
{
  if (!list)
  {
    return ErrInvalidParameter;
  }
  *list = nullptr;
  std::vector<CameraName> names;
  int64_t timeout = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Initialized)
    {
      return ErrNotInitialized;
    }
    names = m_Named;
    timeout = m_DetectionTimeout;
  }
  bool const detected = names.empty();
  if (detected)
  {
    names = DetectCameras(timeout);
  }
  auto *l = new CameraListObject;
  std::lock_guard<std::mutex> lock(m_Mutex);
  for (CameraName const &n : names)
  {
    std::shared_ptr<Device> &d = m_Devices[n.Port];
    if (!d || d->Model != n.Model || d->Unplugged)
    {
      // A camera seen again after it went away starts afresh.
      d = std::make_shared<Device>();
      d->Model = n.Model;
      d->Port = n.Port;
      d->ProductName = n.Model;
    }
    l->Cameras.push_back(d);
  }
  *list = Keep(l);
  return ErrOk;
}

Error Gphoto2Sdk::GetChildCount(Ref list, uint32_t *count)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *l = Find<CameraListObject>(list);
  if (!l || !count)
  {
    return l ? ErrInvalidParameter : ErrInvalidHandle;
  }
  *count = static_cast<uint32_t>(l->Cameras.size());
  return ErrOk;
}

Error Gphoto2Sdk::GetChildAtIndex(Ref list, int32_t index, Ref *child)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *l = Find<CameraListObject>(list);
  if (!l || !child)
  {
    return l ? ErrInvalidParameter : ErrInvalidHandle;
  }
  *child = nullptr;
  if (index < 0 || index >= static_cast<int32_t>(l->Cameras.size()))
  {
    return 0x62; // invalid index
  }
  auto *c = new CameraObject;
  c->Camera = l->Cameras[static_cast<size_t>(index)];
  *child = Keep(c);
  return ErrOk;
}

Error Gphoto2Sdk::GetDeviceInfo(Ref camera, DeviceInfo *info)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d || !info)
  {
    return d ? ErrInvalidParameter : ErrInvalidHandle;
  }
  std::lock_guard<std::mutex> lock(d->Mutex);
  // The camera is opened here, at the first look, so that a camera that
  // cannot be used is found before it counts as connected.
  Error const e = OpenDevice(*d);
  if (e != ErrOk)
  {
    return e;
  }
  std::memset(info, 0, sizeof *info);
  std::snprintf(info->PortName, sizeof info->PortName, "%s", d->Port.c_str());
  std::snprintf(info->Description, sizeof info->Description, "%s", d->ProductName.c_str());
  // Newer cameras announce their settings; gphoto2 lets every camera do so.
  info->DeviceSubType = 1;
  return ErrOk;
}

Error Gphoto2Sdk::OpenSession(Ref camera)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  std::vector<PendingEvent> events;
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    {
      std::lock_guard<std::mutex> sdk(m_Mutex);
      if (d->Unplugged)
      {
        return ErrDeviceNotFound;
      }
    }
    Error const e = OpenDevice(*d);
    if (e != ErrOk)
    {
      return e;
    }
    // The camera tells its settings and their allowed values as a session
    // opens, as newer cameras do through the SDK.
    for (uint32_t p : {PropAEMode, PropTv, PropAv, PropISOSpeed})
    {
      WidgetHolder w;
      if (ReadWidget(*d, p, w) == GP_OK)
      {
        std::vector<std::string> const choices = w.Choices();
        d->Known[p] = values::CodeOfText(p, w.Text(), choices);
        d->KnownChoices[p] = choices;
        events.push_back(
            {PendingEvent::PropertyEvent, d, PropertyEventPropertyChanged, p, 0, nullptr});
      }
    }
    for (uint32_t p : {PropTv, PropAv, PropISOSpeed})
    {
      if (d->KnownChoices.count(p))
      {
        events.push_back(
            {PendingEvent::PropertyEvent, d, PropertyEventPropertyDescChanged, p, 0, nullptr});
      }
    }
    std::lock_guard<std::mutex> sdk(m_Mutex);
    d->SessionOpen = true;
    for (PendingEvent &ev : events)
    {
      m_Pending.push_back(ev);
      ++m_Queued;
    }
  }
  if (!events.empty())
  {
    Wake();
  }
  return ErrOk;
}

Error Gphoto2Sdk::CloseSession(Ref camera)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  std::lock_guard<std::mutex> lock(d->Mutex);
  bool wasOpen = false;
  {
    std::lock_guard<std::mutex> sdk(m_Mutex);
    wasOpen = d->SessionOpen;
    d->SessionOpen = false;
  }
  // Closing lets other programs have the camera again.
  CloseDevice(*d);
  return wasOpen ? ErrOk : ErrSessionClosed;
}

// ---- commands ---------------------------------------------------------------------------

Error Gphoto2Sdk::SendCommand(Ref camera, uint32_t command, int32_t parameter)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  Error e = ErrOk;
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    {
      std::lock_guard<std::mutex> sdk(m_Mutex);
      if (d->Unplugged)
      {
        return ErrDeviceNotFound;
      }
      if (!d->SessionOpen || !d->Handle)
      {
        return ErrSessionClosed;
      }
    }
    d->LastError.clear();
    if (command == CommandTakePicture)
    {
      CameraFilePath path;
      std::memset(&path, 0, sizeof path);
      int const r = gp_camera_capture(d->Handle, GP_CAPTURE_IMAGE, &path, d->Context);
      if (r == GP_ERROR_NOT_SUPPORTED)
      {
        kvxErrorMacro(<< "Camera " << d->ProductName
                      << " cannot take pictures under the computer's control through gphoto2. "
                         "Use a camera that gphoto2 lists with capture support "
                         "(gphoto2 --list-cameras, gphoto2 --abilities).");
        return ErrNotSupported;
      }
      if (r != GP_OK)
      {
        if (Contains(d->LastError, "focus"))
        {
          kvxErrorMacro(<< "Camera " << d->ProductName << " could not focus: " << d->LastError);
          return ErrTakePictureAutoFocus;
        }
        if (Contains(d->LastError, "card"))
        {
          kvxErrorMacro(<< "Camera " << d->ProductName
                        << " refused the picture because of its memory card: " << d->LastError);
          return ErrTakePictureNoCard;
        }
        e = Fail(d, r, "capture");
      }
      else
      {
        path.folder[sizeof path.folder - 1] = '\0';
        path.name[sizeof path.name - 1] = '\0';
        std::string const key = std::string(path.folder) + "/" + path.name;
        d->Announced.push_back(key);
        if (d->Announced.size() > 64)
        {
          d->Announced.pop_front();
        }
        Ref item = NewItem(d, path.folder, path.name, d->SaveTo == SaveToHost);
        Queue({PendingEvent::ObjectEvent, d, ObjectEventDirItemRequestTransfer, 0, 0, item});
      }
    }
    else if (command == CommandDriveLensEvf)
    {
      WidgetHolder w;
      CameraWidget *raw = nullptr;
      int r = gp_camera_get_single_config(d->Handle, "manualfocusdrive", &raw, d->Context);
      w.W = raw;
      if (r != GP_OK || !raw)
      {
        return r == GP_ERROR_CAMERA_BUSY ? ErrDeviceBusy : ErrNotSupported;
      }
      std::string const text = values::LensDriveText(parameter, w.Choices());
      if (text.empty())
      {
        return ErrInvalidParameter;
      }
      r = w.SetText(text);
      if (r == GP_OK)
      {
        r = gp_camera_set_single_config(d->Handle, "manualfocusdrive", raw, d->Context);
      }
      e = r == GP_OK ? ErrOk : Fail(d, r, "lens drive");
    }
    else
    {
      return ErrNotSupported;
    }
  }
  Wake();
  return e;
}

Error Gphoto2Sdk::SendStatusCommand(Ref camera, uint32_t, int32_t)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (d->Unplugged)
  {
    return ErrDeviceNotFound;
  }
  // gphoto2 keeps the camera's controls as they are during its own calls.
  return d->SessionOpen ? ErrOk : ErrSessionClosed;
}

Error Gphoto2Sdk::SetCapacity(Ref camera, Capacity)
{
  // gphoto2 tells the camera about the computer's room itself.
  return SendStatusCommand(camera, 0, 0);
}

// ---- properties ------------------------------------------------------------------------

Error Gphoto2Sdk::GetPropertySize(Ref object, uint32_t property, int32_t, uint32_t *dataType,
                                  uint32_t *size)
{
  uint32_t type = DataTypeUInt32;
  uint32_t bytes = 4;
  std::shared_ptr<Device> d;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (Find<ImageObject>(object))
    {
      if (property == PropFocalLength)
      {
        type = DataTypeRationalArray;
        bytes = 24;
      }
      else if (property != PropAFMode && property != PropAEMode && property != PropISOSpeed)
      {
        return ErrPropertyMissing;
      }
    }
    else if (Find<EvfImageObject>(object))
    {
      if (property == PropEvfZoomPosition || property == PropEvfImagePosition)
      {
        type = DataTypePoint;
        bytes = 8;
      }
      else if (property == PropEvfHistogram)
      {
        type = DataTypeUInt32Array;
        bytes = 4096;
      }
      else if (property != PropEvfZoom)
      {
        return ErrPropertyMissing;
      }
    }
    else if (auto *c = Find<CameraObject>(object))
    {
      d = c->Camera;
    }
    else
    {
      return ErrInvalidHandle;
    }
  }
  if (d)
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    if (!d->Handle)
    {
      return d->Unplugged ? ErrDeviceNotFound : ErrSessionClosed;
    }
    if (property == PropProductName)
    {
      type = DataTypeString;
      bytes = static_cast<uint32_t>(std::min<size_t>(d->ProductName.size() + 1, 256));
    }
    else if (property == PropEvfZoomPosition)
    {
      type = DataTypePoint;
      bytes = 8;
    }
    else if (property == PropEvfMode || property == PropEvfOutputDevice ||
             property == PropEvfDepthOfFieldPreview || property == PropEvfZoom)
    {
    }
    else if (values::IsWidgetProperty(property))
    {
      WidgetHolder w;
      int const r = ReadWidget(*d, property, w);
      if (r != GP_OK)
      {
        if (r == GP_ERROR_NOT_SUPPORTED)
        {
          if (d->Warned.insert(property).second)
          {
            kvxWarningMacro(<< "Camera " << d->ProductName << " has no "
                            << values::PropertyLabel(property)
                            << " setting that gphoto2 can reach; set it on the camera itself.");
          }
          return ErrNotSupported;
        }
        return Fail(d, r, "reading a setting");
      }
    }
    else
    {
      return ErrNotSupported;
    }
  }
  if (dataType)
  {
    *dataType = type;
  }
  if (size)
  {
    *size = bytes;
  }
  return ErrOk;
}

Error Gphoto2Sdk::GetPropertyData(Ref object, uint32_t property, int32_t, uint32_t size, void *data)
{
  if (!data)
  {
    return ErrInvalidParameter;
  }
  std::string bytes;
  std::shared_ptr<Device> d;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (auto *image = Find<ImageObject>(object))
    {
      PictureFacts const &f = image->Facts;
      if (property == PropFocalLength)
      {
        for (Rational const &r : f.FocalLength)
        {
          bytes.append(reinterpret_cast<char const *>(&r.Numerator), 4);
          bytes.append(reinterpret_cast<char const *>(&r.Denominator), 4);
        }
      }
      else if (property == PropAFMode)
      {
        bytes = U32Bytes(f.AFMode);
      }
      else if (property == PropAEMode)
      {
        bytes = U32Bytes(f.AEMode);
      }
      else if (property == PropISOSpeed)
      {
        bytes = U32Bytes(f.ISOSpeed);
      }
      else
      {
        return ErrPropertyMissing;
      }
    }
    else if (auto *evf = Find<EvfImageObject>(object))
    {
      if (property == PropEvfZoom)
      {
        bytes = U32Bytes(evf->Zoom);
      }
      else if (property == PropEvfZoomPosition)
      {
        bytes.assign(reinterpret_cast<char const *>(&evf->ZoomPosition), 8);
      }
      else if (property == PropEvfImagePosition)
      {
        bytes.assign(8, '\0');
      }
      else if (property == PropEvfHistogram)
      {
        bytes.assign(4096, '\0');
      }
      else
      {
        return ErrPropertyMissing;
      }
    }
    else if (auto *c = Find<CameraObject>(object))
    {
      d = c->Camera;
    }
    else
    {
      return ErrInvalidHandle;
    }
  }
  if (d)
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    if (!d->Handle)
    {
      return d->Unplugged ? ErrDeviceNotFound : ErrSessionClosed;
    }
    if (property == PropProductName)
    {
      bytes = d->ProductName.substr(0, 255);
      bytes.push_back('\0');
    }
    else if (property == PropEvfMode)
    {
      bytes = U32Bytes(d->EvfMode);
    }
    else if (property == PropEvfOutputDevice)
    {
      bytes = U32Bytes(d->EvfOutputDevice);
    }
    else if (property == PropEvfDepthOfFieldPreview)
    {
      bytes = U32Bytes(d->EvfDepthOfFieldPreview);
    }
    else if (property == PropEvfZoom)
    {
      bytes = U32Bytes(d->EvfZoom);
    }
    else if (property == PropEvfZoomPosition)
    {
      bytes.assign(reinterpret_cast<char const *>(&d->EvfZoomPosition), 8);
    }
    else if (values::IsWidgetProperty(property))
    {
      WidgetHolder w;
      int const r = ReadWidget(*d, property, w);
      if (r != GP_OK)
      {
        return r == GP_ERROR_NOT_SUPPORTED ? ErrNotSupported : Fail(d, r, "reading a setting");
      }
      uint32_t const code = values::CodeOfText(property, w.Text(), w.Choices());
      d->Known[property] = code;
      if (property == PropSaveTo && code != values::NoCode)
      {
        d->SaveTo = code;
      }
      bytes = U32Bytes(code);
    }
    else
    {
      return ErrNotSupported;
    }
  }
  if (size < bytes.size())
  {
    return ErrInvalidParameter;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  return ErrOk;
}

Error Gphoto2Sdk::SetPropertyData(Ref object, uint32_t property, int32_t, uint32_t size,
                                  void const *data)
{
  std::shared_ptr<Device> d = DeviceOf(object);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  bool const point = property == PropEvfZoomPosition;
  if (!data || size != (point ? 8u : 4u))
  {
    return ErrInvalidParameter;
  }
  uint32_t value = 0;
  std::memcpy(&value, data, 4);
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    {
      std::lock_guard<std::mutex> sdk(m_Mutex);
      if (d->Unplugged)
      {
        return ErrDeviceNotFound;
      }
      if (!d->SessionOpen || !d->Handle)
      {
        return ErrSessionClosed;
      }
    }
    d->LastError.clear();
    if (property == PropEvfMode)
    {
      d->EvfMode = value;
    }
    else if (property == PropEvfOutputDevice)
    {
      bool const ending = (d->EvfOutputDevice & EvfOutputDevicePC) && !(value & EvfOutputDevicePC);
      d->EvfOutputDevice = value;
      CameraWidget *w = nullptr;
      if (ending && gp_camera_get_single_config(d->Handle, "viewfinder", &w, d->Context) == GP_OK)
      {
        // Live view ends when the computer no longer takes its pictures.
        int off = 0;
        gp_widget_set_value(w, &off);
        gp_camera_set_single_config(d->Handle, "viewfinder", w, d->Context);
      }
      if (w)
      {
        gp_widget_free(w);
      }
    }
    else if (property == PropEvfDepthOfFieldPreview)
    {
      d->EvfDepthOfFieldPreview = value;
    }
    else if (property == PropEvfZoom)
    {
      d->EvfZoom = value;
    }
    else if (point)
    {
      std::memcpy(&d->EvfZoomPosition, data, 8);
    }
    else if (values::IsWidgetProperty(property))
    {
      WidgetHolder w;
      int r = ReadWidget(*d, property, w);
      if (r == GP_ERROR_NOT_SUPPORTED)
      {
        if (d->Warned.insert(property).second)
        {
          kvxWarningMacro(<< "Camera " << d->ProductName << " has no "
                          << values::PropertyLabel(property)
                          << " setting that gphoto2 can reach; set it on the camera itself.");
        }
        return ErrNotSupported;
      }
      if (r != GP_OK)
      {
        return Fail(d, r, "reading a setting");
      }
      std::vector<std::string> const choices = w.Choices();
      std::string const text = values::TextOfCode(property, value, choices);
      if (text.empty())
      {
        std::string offered;
        for (std::string const &c : choices)
        {
          offered += (offered.empty() ? "" : ", ") + c;
        }
        kvxWarningMacro(<< "Camera " << d->ProductName << " offers no "
                        << values::PropertyLabel(property) << " for code 0x" << std::hex << value
                        << std::dec << " (it offers: " << offered << ").");
        return ErrInvalidParameter;
      }
      r = w.SetText(text);
      if (r == GP_OK)
      {
        r = gp_camera_set_single_config(d->Handle, w.Name.c_str(), w.W, d->Context);
      }
      if (r != GP_OK)
      {
        return Fail(d, r, "changing a setting");
      }
      d->Known[property] = value;
      if (property == PropSaveTo)
      {
        d->SaveTo = value;
      }
    }
    else
    {
      return ErrNotSupported;
    }
    Queue({PendingEvent::PropertyEvent, d, PropertyEventPropertyChanged, property, 0, nullptr});
  }
  Wake();
  return ErrOk;
}

Error Gphoto2Sdk::GetPropertyDesc(Ref camera, uint32_t property, PropertyDesc *desc)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d || !desc)
  {
    return d ? ErrInvalidParameter : ErrInvalidHandle;
  }
  std::lock_guard<std::mutex> lock(d->Mutex);
  if (!d->Handle)
  {
    return d->Unplugged ? ErrDeviceNotFound : ErrSessionClosed;
  }
  std::memset(desc, 0, sizeof *desc);
  if (!values::IsWidgetProperty(property))
  {
    return ErrOk; // nothing to choose from
  }
  WidgetHolder w;
  int const r = ReadWidget(*d, property, w);
  if (r != GP_OK)
  {
    return r == GP_ERROR_NOT_SUPPORTED ? ErrNotSupported : Fail(d, r, "reading a setting");
  }
  std::vector<std::string> const choices = w.Choices();
  d->KnownChoices[property] = choices;
  std::vector<uint32_t> const codes = values::CodesOfChoices(property, choices);
  int readOnly = 0;
  gp_widget_get_readonly(w.W, &readOnly);
  desc->Form = 1;
  desc->Access = readOnly ? 0 : 1;
  size_t const n = std::min<size_t>(codes.size(), 128);
  desc->NumElements = static_cast<int32_t>(n);
  for (size_t i = 0; i < n; ++i)
  {
    desc->PropDesc[i] = static_cast<int32_t>(codes[i]);
  }
  return ErrOk;
}

// ---- pictures ------------------------------------------------------------------------

Error Gphoto2Sdk::GetDirectoryItemInfo(Ref item, DirectoryItemInfo *info)
{
  std::shared_ptr<Device> d;
  std::string folder, name;
  bool known = false;
  uint64_t size = 0;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *i = Find<ItemObject>(item);
    if (!i || !info)
    {
      return i ? ErrInvalidParameter : ErrInvalidHandle;
    }
    d = i->Camera;
    folder = i->Folder;
    name = i->Name;
    known = i->SizeKnown;
    size = i->Size;
  }
  if (!known)
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    CameraFileInfo fi;
    std::memset(&fi, 0, sizeof fi);
    if (d->Handle &&
        gp_camera_file_get_info(d->Handle, folder.c_str(), name.c_str(), &fi, d->Context) ==
            GP_OK &&
        (fi.file.fields & GP_FILE_INFO_SIZE))
    {
      size = fi.file.size;
      known = true;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (auto *i = Find<ItemObject>(item))
    {
      i->Size = size;
      i->SizeKnown = known;
    }
  }
  // The camera's name is only ever a plain name: no folders, no control
  // characters.
  std::string plain =
      name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
  for (char &c : plain)
  {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
    {
      c = '_';
    }
  }
  std::memset(info, 0, sizeof *info);
  info->Size = size; // 0 when the camera did not tell: the download takes all
  std::snprintf(info->FileName, sizeof info->FileName, "%s", plain.c_str());
  info->Format = 1;
  return ErrOk;
}

Error Gphoto2Sdk::Download(Ref item, uint64_t size, Ref stream)
{
  std::shared_ptr<Device> d;
  std::string folder, name;
  ProgressState progress;
  int fd = -1;
  bool memory = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *i = Find<ItemObject>(item);
    auto *s = Find<StreamObject>(stream);
    if (!i || !s)
    {
      return ErrInvalidHandle;
    }
    d = i->Camera;
    folder = i->Folder;
    name = i->Name;
    progress.Callback = s->Callback;
    progress.Context = s->Context;
    fd = s->Fd;
    memory = s->Memory;
  }
  CameraFile *file = nullptr;
  if (gp_file_new(&file) != GP_OK)
  {
    return ErrMemoryAllocation;
  }
  Error e = ErrOk;
  char const *bytes = nullptr;
  unsigned long length = 0;
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    if (!d->Handle)
    {
      e = d->Unplugged ? ErrDeviceNotFound : OpenDevice(*d);
    }
    if (e == ErrOk)
    {
      d->LastError.clear();
      gp_context_set_progress_funcs(d->Context, ProgressStart, ProgressUpdate, ProgressStop,
                                    &progress);
      gp_context_set_cancel_func(d->Context, ProgressCancel, &progress);
      int const r = gp_camera_file_get(d->Handle, folder.c_str(), name.c_str(), GP_FILE_TYPE_NORMAL,
                                       file, d->Context);
      gp_context_set_progress_funcs(d->Context, nullptr, nullptr, nullptr, nullptr);
      gp_context_set_cancel_func(d->Context, nullptr, nullptr);
      if (r != GP_OK)
      {
        e = progress.Cancel ? ErrCancelled : Fail(d, r, "download");
      }
    }
  }
  if (e == ErrOk && gp_file_get_data_and_size(file, &bytes, &length) != GP_OK)
  {
    e = ErrInternal;
  }
  if (e == ErrOk)
  {
    size_t const n = (size == 0 || size >= length) ? length : static_cast<size_t>(size);
    if (memory)
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (auto *s = Find<StreamObject>(stream))
      {
        s->Buffer.append(bytes, n);
      }
    }
    else if (!WriteAll(fd, bytes, n))
    {
      int const err = errno;
      kvxErrorMacro(<< "Could not write the picture " << name << " to disk: " << std::strerror(err)
                    << ". Free some space in the temporary folder.");
      e = ErrFileIo;
    }
  }
  gp_file_free(file);
  if (e == ErrOk && progress.Callback)
  {
    bool cancel = false;
    progress.Callback(100, progress.Context, &cancel);
  }
  return e;
}

Error Gphoto2Sdk::DownloadComplete(Ref item)
{
  std::shared_ptr<Device> d;
  std::string folder, name;
  bool remove = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *i = Find<ItemObject>(item);
    if (!i)
    {
      return ErrInvalidHandle;
    }
    d = i->Camera;
    folder = i->Folder;
    name = i->Name;
    remove = i->DeleteAfterDownload;
    i->DeleteAfterDownload = false;
  }
  if (remove)
  {
    // A picture taken into the camera's memory is freed there once it is on
    // the computer.
    std::lock_guard<std::mutex> lock(d->Mutex);
    if (d->Handle &&
        gp_camera_file_delete(d->Handle, folder.c_str(), name.c_str(), d->Context) != GP_OK)
    {
      kvxWarningMacro(<< "Camera " << d->ProductName << " kept picture " << name
                      << " after its download.");
    }
  }
  return ErrOk;
}

Error Gphoto2Sdk::CreateFileStream(char const *path, uint32_t disposition, uint32_t access,
                                   Ref *stream)
{
  if (!path || !stream)
  {
    return ErrInvalidParameter;
  }
  *stream = nullptr;
  int fd = -1;
  if (Error const e = stream::OpenStreamFile(path, disposition, access, O_NOFOLLOW, fd); e != ErrOk)
  {
    return e;
  }
  auto *s = new StreamObject;
  s->Fd = fd;
  std::lock_guard<std::mutex> lock(m_Mutex);
  *stream = Keep(s);
  return ErrOk;
}

Error Gphoto2Sdk::CreateMemoryStream(uint64_t size, Ref *stream)
{
  if (!stream)
  {
    return ErrInvalidParameter;
  }
  auto *s = new StreamObject;
  s->Memory = true;
  s->Buffer.reserve(static_cast<size_t>(std::min<uint64_t>(size, 1u << 24)));
  std::lock_guard<std::mutex> lock(m_Mutex);
  *stream = Keep(s);
  return ErrOk;
}

Error Gphoto2Sdk::SetProgressCallback(Ref stream, ProgressCallback callback, uint32_t,
                                      void *context)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *s = Find<StreamObject>(stream);
  if (!s)
  {
    return ErrInvalidHandle;
  }
  s->Callback = callback;
  s->Context = context;
  return ErrOk;
}

Error Gphoto2Sdk::CreateImageRef(Ref stream, Ref *image)
{
  if (!image)
  {
    return ErrInvalidParameter;
  }
  *image = nullptr;
  std::string head;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *s = Find<StreamObject>(stream);
    if (!s)
    {
      return ErrInvalidHandle;
    }
    if (s->Memory)
    {
      head = s->Buffer.substr(0, PictureHeadBytes);
    }
    else
    {
      head.resize(PictureHeadBytes);
      size_t got = 0;
      while (got < head.size())
      {
        ssize_t const n = ::pread(s->Fd, &head[got], head.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
        {
          continue;
        }
        if (n <= 0)
        {
          break;
        }
        got += static_cast<size_t>(n);
      }
      head.resize(got);
    }
  }
  auto *i = new ImageObject;
  ReadPictureFacts(head, i->Facts);
  std::lock_guard<std::mutex> lock(m_Mutex);
  *image = Keep(i);
  return ErrOk;
}

Error Gphoto2Sdk::CreateEvfImageRef(Ref stream, Ref *evfImage)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *s = Find<StreamObject>(stream);
  if (!s || !evfImage)
  {
    return s ? ErrInvalidParameter : ErrInvalidHandle;
  }
  auto *v = new EvfImageObject;
  v->Stream = s;
  ++s->Count;
  *evfImage = Keep(v);
  return ErrOk;
}

Error Gphoto2Sdk::DownloadEvfImage(Ref camera, Ref evfImage)
{
  std::shared_ptr<Device> d = DeviceOf(camera);
  if (!d)
  {
    return ErrInvalidHandle;
  }
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!Find<EvfImageObject>(evfImage))
    {
      return ErrInvalidHandle;
    }
  }
  CameraFile *file = nullptr;
  if (gp_file_new(&file) != GP_OK)
  {
    return ErrMemoryAllocation;
  }
  Error e = ErrOk;
  uint32_t zoom = 1;
  Point position{0, 0};
  {
    std::lock_guard<std::mutex> lock(d->Mutex);
    if (!d->Handle || !(d->EvfOutputDevice & EvfOutputDevicePC))
    {
      gp_file_free(file);
      return d->Handle ? ErrEvfImageNotReady : ErrSessionClosed;
    }
    int const r = gp_camera_capture_preview(d->Handle, file, d->Context);
    if (r != GP_OK)
    {
      e = r == GP_ERROR_NOT_SUPPORTED ? ErrNotSupported : Fail(d, r, "live view");
    }
    zoom = d->EvfZoom;
    position = d->EvfZoomPosition;
  }
  char const *bytes = nullptr;
  unsigned long length = 0;
  if (e == ErrOk && gp_file_get_data_and_size(file, &bytes, &length) == GP_OK)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (auto *v = Find<EvfImageObject>(evfImage))
    {
      v->Zoom = zoom;
      v->ZoomPosition = position;
      if (v->Stream->Memory)
      {
        v->Stream->Buffer.assign(bytes, length);
      }
      else if (!WriteAll(v->Stream->Fd, bytes, length))
      {
        e = ErrStreamIo;
      }
    }
  }
  gp_file_free(file);
  return e;
}

// ---- events ----------------------------------------------------------------------

core::EventHandlers const *Gphoto2Sdk::HandlersOf(std::shared_ptr<Device> const &camera) const
{
  return camera ? &camera->Handlers : nullptr;
}

template <class H>
Error Gphoto2Sdk::SetHandler(Ref camera, uint32_t event, H handler, void *context)
{
  std::lock_guard<std::recursive_mutex> dispatch(m_DispatchMutex);
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *c = Find<CameraObject>(camera);
  if (!c)
  {
    return ErrInvalidHandle;
  }
  c->Camera->Handlers.Set(handler, context, event);
  return ErrOk;
}

Error Gphoto2Sdk::SetPropertyEventHandler(Ref camera, uint32_t event, PropertyEventHandler handler,
                                          void *context)
{
  return SetHandler(camera, event, handler, context);
}

Error Gphoto2Sdk::SetObjectEventHandler(Ref camera, uint32_t event, ObjectEventHandler handler,
                                        void *context)
{
  return SetHandler(camera, event, handler, context);
}

Error Gphoto2Sdk::SetCameraStateEventHandler(Ref camera, uint32_t event, StateEventHandler handler,
                                             void *context)
{
  return SetHandler(camera, event, handler, context);
}

void Gphoto2Sdk::Poll()
{
  std::unique_lock<std::mutex> lock(m_Mutex);
  while (!m_StopPoller)
  {
    m_PollerWake.wait_for(lock, std::chrono::milliseconds(PollPeriodMs),
                          [this] { return m_StopPoller; });
    if (m_StopPoller)
    {
      break;
    }
    std::vector<std::shared_ptr<Device>> open;
    for (auto const &d : m_Devices)
    {
      if (d.second->SessionOpen && !d.second->Unplugged)
      {
        open.push_back(d.second);
      }
    }
    uint64_t const before = m_Queued;
    lock.unlock();
    for (auto const &d : open)
    {
      PollDevice(d);
    }
    lock.lock();
    if (m_Queued != before)
    {
      lock.unlock();
      Wake();
      lock.lock();
    }
  }
}

void Gphoto2Sdk::PollDevice(std::shared_ptr<Device> const &device)
{
  Device &d = *device;
  // A command in hand has the camera: its events wait for the next poll.
  std::unique_lock<std::mutex> lock(d.Mutex, std::try_to_lock);
  if (!lock.owns_lock() || !d.Handle || d.EventsUnsupported)
  {
    return;
  }
  bool refresh = false;
  for (int i = 0; i < MaxEventsPerPoll; ++i)
  {
    CameraEventType type = GP_EVENT_TIMEOUT;
    void *data = nullptr;
    int const r = gp_camera_wait_for_event(d.Handle, 1, &type, &data, d.Context);
    if (r != GP_OK)
    {
      if (r == GP_ERROR_NOT_SUPPORTED)
      {
        d.EventsUnsupported = true;
      }
      else if (r != GP_ERROR_CAMERA_BUSY)
      {
        Fail(device, r, "waiting for events");
      }
      break;
    }
    if (type == GP_EVENT_FILE_ADDED && data)
    {
      auto *path = static_cast<CameraFilePath *>(data);
      path->folder[sizeof path->folder - 1] = '\0';
      path->name[sizeof path->name - 1] = '\0';
      std::string const key = std::string(path->folder) + "/" + path->name;
      bool seen = false;
      for (std::string const &k : d.Announced)
      {
        seen = seen || k == key;
      }
      if (!seen)
      {
        d.Announced.push_back(key);
        if (d.Announced.size() > 64)
        {
          d.Announced.pop_front();
        }
        Ref item = NewItem(device, path->folder, path->name, d.SaveTo == SaveToHost);
        Queue({PendingEvent::ObjectEvent, device, ObjectEventDirItemRequestTransfer, 0, 0, item});
      }
    }
    else if (type == GP_EVENT_UNKNOWN && data && Contains(static_cast<char const *>(data), "chang"))
    {
      refresh = true;
    }
    std::free(data);
    if (type == GP_EVENT_TIMEOUT)
    {
      break;
    }
  }
  if (!refresh)
  {
    return;
  }
  // A setting changed on the camera (its dial, a new lens): announce the
  // values and allowed values that differ from those last told.
  for (uint32_t p : {PropAEMode, PropTv, PropAv, PropISOSpeed})
  {
    WidgetHolder w;
    if (ReadWidget(d, p, w) != GP_OK)
    {
      continue;
    }
    std::vector<std::string> const choices = w.Choices();
    uint32_t const code = values::CodeOfText(p, w.Text(), choices);
    if (d.Known[p] != code)
    {
      d.Known[p] = code;
      Queue({PendingEvent::PropertyEvent, device, PropertyEventPropertyChanged, p, 0, nullptr});
    }
    if (p != PropAEMode && d.KnownChoices[p] != choices)
    {
      d.KnownChoices[p] = choices;
      Queue({PendingEvent::PropertyEvent, device, PropertyEventPropertyDescChanged, p, 0, nullptr});
    }
  }
}
} // namespace camerasdk
} // namespace kvx
