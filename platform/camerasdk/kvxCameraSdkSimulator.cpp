#include "kvxCameraSdkSimulator.h"
#include "kvxCameraSdkStream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kvx
{
namespace camerasdk
{
// Every reference the simulator hands out carries its own count.
struct Simulator::Object : core::CountedObject
{
  int Camera = -1;
};

namespace
{
using Property = Simulator::Property;
using PropertyMap = std::map<uint32_t, Simulator::Property>;
using stream::WriteAll;

constexpr uint32_t QualityRaw = 0x00640F0F;
constexpr Error ErrOperationCancelled = 0x28;
constexpr Error ErrInvalidIndex = 0x62;

struct CameraListObject : Simulator::Object
{
  std::vector<int> Cameras;
};

struct CameraObject : Simulator::Object
{
};

struct ItemObject : Simulator::Object
{
  std::string FileName;
  std::string Data;
  PropertyMap Properties;
};

struct StreamObject : Simulator::Object, stream::StreamState
{
};

struct ImageObject : Simulator::Object
{
  PropertyMap Properties;
};

struct EvfImageObject : Simulator::Object
{
  StreamObject *Stream = nullptr; // counted
  PropertyMap Properties;
  Reference *Held() const override { return Stream; }
};

Property U32(uint32_t value)
{
  Property p;
  p.Type = DataTypeUInt32;
  p.Bytes.assign(reinterpret_cast<char const *>(&value), sizeof value);
  return p;
}

Property PointProperty(Point value)
{
  Property p;
  p.Type = DataTypePoint;
  p.Bytes.assign(reinterpret_cast<char const *>(&value), sizeof value);
  return p;
}

Property Text(std::string const &text)
{
  Property p;
  p.Type = DataTypeString;
  p.Bytes = text;
  p.Bytes.push_back('\0');
  return p;
}

Property Rationals(Rational const *values, int count)
{
  Property p;
  p.Type = DataTypeRationalArray;
  for (int i = 0; i < count; ++i)
  {
    p.Bytes.append(reinterpret_cast<char const *>(&values[i].Numerator), 4);
    p.Bytes.append(reinterpret_cast<char const *>(&values[i].Denominator), 4);
  }
  return p;
}

uint32_t AsU32(Property const &p)
{
  uint32_t v = 0;
  if (p.Bytes.size() >= sizeof v)
  {
    std::memcpy(&v, p.Bytes.data(), sizeof v);
  }
  return v;
}

std::string ReadWholeFile(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
} // namespace

struct Simulator::VirtualCamera
{
  CameraSetup Setup;
  bool Plugged = true;
  bool SessionOpen = false;
  bool Busy = false;
  bool Deliver = true;
  int Pictures = 0;
  std::string PictureFile;
  PictureSource Source;
  PropertyMap Properties;
  std::map<uint32_t, std::vector<uint32_t>> Allowed;
  core::EventHandlers Handlers;
};

Simulator::Simulator() = default;

Simulator::~Simulator()
{
  DeleteObjects();
}

char const *Simulator::CallName(Call call)
{
  static char const *const names[] = {"InitializeSdk",
                                      "TerminateSdk",
                                      "Release",
                                      "GetCameraList",
                                      "GetChildCount",
                                      "GetChildAtIndex",
                                      "GetDeviceInfo",
                                      "OpenSession",
                                      "CloseSession",
                                      "SendCommand",
                                      "SendStatusCommand",
                                      "SetCapacity",
                                      "GetPropertySize",
                                      "GetPropertyData",
                                      "SetPropertyData",
                                      "GetPropertyDesc",
                                      "GetDirectoryItemInfo",
                                      "Download",
                                      "DownloadComplete",
                                      "CreateFileStream",
                                      "CreateMemoryStream",
                                      "SetProgressCallback",
                                      "CreateImageRef",
                                      "CreateEvfImageRef",
                                      "DownloadEvfImage",
                                      "SetPropertyEventHandler",
                                      "SetObjectEventHandler",
                                      "SetCameraStateEventHandler",
                                      "GetEvent"};
  auto i = static_cast<size_t>(call);
  return i < sizeof names / sizeof names[0] ? names[i] : "?";
}

// ---- scripting ------------------------------------------------------------

int Simulator::AddCamera()
{
  return AddCamera(CameraSetup());
}

int Simulator::AddCamera(CameraSetup const &setup)
{
  auto cam = std::make_unique<VirtualCamera>();
  cam->Setup = setup;
  PropertyMap &p = cam->Properties;
  p[PropProductName] = Text(setup.ProductName);
  p[PropSaveTo] = U32(1);
  p[PropImageQuality] = U32(setup.ImageQuality);
  p[PropAEMode] = U32(setup.AEMode);
  p[PropISOSpeed] = U32(setup.ISOSpeed);
  p[PropMeteringMode] = U32(3);
  p[PropAFMode] = U32(setup.AFMode);
  p[PropAv] = U32(setup.Av);
  p[PropTv] = U32(setup.Tv);
  p[PropExposureCompensation] = U32(0);
  p[PropFocalLength] = Rationals(setup.FocalLength, 3);
  p[PropEvfOutputDevice] = U32(1);
  p[PropEvfMode] = U32(0);
  p[PropEvfDepthOfFieldPreview] = U32(0);
  p[PropEvfZoom] = U32(1);
  p[PropEvfZoomPosition] = PointProperty({0, 0});
  cam->Allowed[PropTv] = setup.TvValues;
  cam->Allowed[PropAv] = setup.AvValues;
  cam->Allowed[PropISOSpeed] = setup.ISOValues;
  cam->Allowed[PropImageQuality] = {0x00130F0F, 0x02130F0F, QualityRaw};
  cam->Allowed[PropAEMode] = {0, 1, 2, 3, 4, 5};
  cam->Allowed[PropMeteringMode] = {1, 3, 4, 5};
  cam->Allowed[PropExposureCompensation] = {0x18, 0x10, 0x08, 0x00, 0xF8, 0xF0, 0xE8};
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Cameras.push_back(std::move(cam));
  return static_cast<int>(m_Cameras.size()) - 1;
}

int Simulator::GetNumberOfCameras() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  int n = 0;
  for (auto const &c : m_Cameras)
  {
    n += c->Plugged ? 1 : 0;
  }
  return n;
}

Simulator::VirtualCamera *Simulator::CameraAt(int camera) const
{
  if (camera < 0 || camera >= static_cast<int>(m_Cameras.size()))
  {
    return nullptr;
  }
  return m_Cameras[static_cast<size_t>(camera)].get();
}

void Simulator::Unplug(int camera)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    VirtualCamera *c = CameraAt(camera);
    if (!c)
    {
      return;
    }
    c->Plugged = false;
    c->SessionOpen = false;
    QueueLocked({PendingEvent::StateEvent, camera, StateEventShutDown, 0, 0, nullptr});
  }
  Wake();
}

void Simulator::SetPictureFile(int camera, std::string const &path)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->PictureFile = path;
  }
}

void Simulator::SetPictureSource(int camera, PictureSource source)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->Source = std::move(source);
  }
}

void Simulator::SetDeliverPictures(int camera, bool deliver)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->Deliver = deliver;
  }
}

void Simulator::ScriptResults(int camera, Call call, std::vector<Error> results)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto &q = m_Scripts[{camera, call}];
  q.insert(q.end(), results.begin(), results.end());
}

void Simulator::SetBusy(int camera, bool busy)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->Busy = busy;
  }
}

void Simulator::SetPropertyValue(int camera, uint32_t property, uint32_t value)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->Properties[property] = U32(value);
  }
}

void Simulator::SetAllowedValues(int camera, uint32_t property, std::vector<uint32_t> const &values)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    c->Allowed[property] = values;
  }
}

void Simulator::SetFocalLength(int camera, Rational current, Rational shortest, Rational longest)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (VirtualCamera *c = CameraAt(camera))
  {
    Rational r[3] = {current, shortest, longest};
    c->Properties[PropFocalLength] = Rationals(r, 3);
  }
}

uint32_t Simulator::GetPropertyValue(int camera, uint32_t property) const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  VirtualCamera *c = CameraAt(camera);
  if (!c)
  {
    return 0;
  }
  auto it = c->Properties.find(property);
  return it == c->Properties.end() ? 0 : AsU32(it->second);
}

std::string Simulator::GetPropertyBytes(int camera, uint32_t property) const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  VirtualCamera *c = CameraAt(camera);
  if (!c)
  {
    return std::string();
  }
  auto it = c->Properties.find(property);
  return it == c->Properties.end() ? std::string() : it->second.Bytes;
}

void Simulator::PostPropertyEvent(int camera, uint32_t event, uint32_t property, uint32_t parameter)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    QueueLocked({PendingEvent::PropertyEvent, camera, event, property, parameter, nullptr});
  }
  Wake();
}

void Simulator::PostStateEvent(int camera, uint32_t event, uint32_t parameter)
{
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    QueueLocked({PendingEvent::StateEvent, camera, event, 0, parameter, nullptr});
  }
  Wake();
}

std::vector<Simulator::CallRecord> Simulator::GetCalls() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Calls;
}

void Simulator::ClearCalls()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Calls.clear();
}

int Simulator::CountCalls(Call call, int camera) const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  int n = 0;
  for (auto const &r : m_Calls)
  {
    n += (r.Which == call && (camera == -2 || r.Camera == camera)) ? 1 : 0;
  }
  return n;
}

int Simulator::GetPicturesTaken(int camera) const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  VirtualCamera *c = CameraAt(camera);
  return c ? c->Pictures : 0;
}

int Simulator::GetLiveReferences() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(m_Objects.size());
}

bool Simulator::IsInitialized() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Initialized;
}

int Simulator::GetPendingEvents() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(m_Pending.size());
}

// ---- internals (called with the lock held) -----------------------------------

Ref Simulator::Keep(std::unique_ptr<Object> object)
{
  return CameraSdkCore::Keep(object.release());
}

core::EventHandlers const *Simulator::HandlersOf(int const &camera) const
{
  VirtualCamera const *c = CameraAt(camera);
  return c ? &c->Handlers : nullptr;
}

Simulator::VirtualCamera *Simulator::CameraOf(Ref ref, Error &result)
{
  auto *c = Find<CameraObject>(ref);
  if (!c)
  {
    result = ErrInvalidHandle;
    return nullptr;
  }
  result = ErrOk;
  return CameraAt(c->Camera);
}

Error Simulator::Scripted(int camera, Call call)
{
  auto it = m_Scripts.find({camera, call});
  if (camera >= 0)
  {
    VirtualCamera *c = CameraAt(camera);
    if (!c || !c->Plugged)
    {
      return ErrDeviceNotFound;
    }
  }
  if (it != m_Scripts.end() && !it->second.empty())
  {
    Error e = it->second.front();
    it->second.pop_front();
    return e;
  }
  if (camera >= 0 && CameraAt(camera)->Busy)
  {
    return ErrDeviceBusy;
  }
  return ErrOk;
}

Error Simulator::Record(Call call, int camera, uint32_t what, int64_t value, Error result)
{
  m_Calls.push_back({call, camera, what, value, result});
  return result;
}

PropertyMap const *Simulator::PropertiesOf(Ref ref, int &camera) const
{
  camera = -1;
  if (auto *c = Find<CameraObject>(ref))
  {
    camera = c->Camera;
    return &CameraAt(c->Camera)->Properties;
  }
  if (auto *i = Find<ImageObject>(ref))
  {
    return &i->Properties;
  }
  if (auto *e = Find<EvfImageObject>(ref))
  {
    return &e->Properties;
  }
  if (auto *d = Find<ItemObject>(ref))
  {
    camera = d->Camera;
    return &d->Properties;
  }
  return nullptr;
}

// ---- the SDK calls ----------------------------------------------------------

Error Simulator::InitializeSdk()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = Scripted(-1, Call::InitializeSdk);
  if (e == ErrOk)
  {
    m_Initialized = true;
  }
  return Record(Call::InitializeSdk, -1, 0, 0, e);
}

Error Simulator::TerminateSdk()
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = Scripted(-1, Call::TerminateSdk);
  m_Initialized = false;
  return Record(Call::TerminateSdk, -1, 0, 0, e);
}

Error Simulator::Release(Ref ref)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!ref || m_Objects.count(ref) == 0)
  {
    return Record(Call::Release, -1, 0, 0, ErrInvalidHandle);
  }
  int camera = dynamic_cast<Object *>(ref)->Camera;
  Error e = Scripted(-1, Call::Release);
  ReleaseLocked(ref);
  return Record(Call::Release, camera, 0, 0, e);
}

Error Simulator::GetCameraList(Ref *list)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!list)
  {
    return Record(Call::GetCameraList, -1, 0, 0, ErrInvalidParameter);
  }
  *list = nullptr;
  Error e = m_Initialized ? Scripted(-1, Call::GetCameraList) : ErrNotInitialized;
  if (e == ErrOk)
  {
    auto l = std::make_unique<CameraListObject>();
    for (size_t i = 0; i < m_Cameras.size(); ++i)
    {
      if (m_Cameras[i]->Plugged)
      {
        l->Cameras.push_back(static_cast<int>(i));
      }
    }
    *list = Keep(std::move(l));
  }
  return Record(Call::GetCameraList, -1, 0, 0, e);
}

Error Simulator::GetChildCount(Ref list, uint32_t *count)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *l = Find<CameraListObject>(list);
  if (!l || !count)
  {
    return Record(Call::GetChildCount, -1, 0, 0, l ? ErrInvalidParameter : ErrInvalidHandle);
  }
  *count = static_cast<uint32_t>(l->Cameras.size());
  return Record(Call::GetChildCount, -1, 0, *count, ErrOk);
}

Error Simulator::GetChildAtIndex(Ref list, int32_t index, Ref *child)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *l = Find<CameraListObject>(list);
  if (!l || !child)
  {
    return Record(Call::GetChildAtIndex, -1, 0, index, l ? ErrInvalidParameter : ErrInvalidHandle);
  }
  *child = nullptr;
  if (index < 0 || index >= static_cast<int32_t>(l->Cameras.size()))
  {
    return Record(Call::GetChildAtIndex, -1, 0, index, ErrInvalidIndex);
  }
  auto c = std::make_unique<CameraObject>();
  c->Camera = l->Cameras[static_cast<size_t>(index)];
  int camera = c->Camera;
  *child = Keep(std::move(c));
  return Record(Call::GetChildAtIndex, camera, 0, index, ErrOk);
}

Error Simulator::GetDeviceInfo(Ref camera, DeviceInfo *info)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  int index = c ? Find<CameraObject>(camera)->Camera : -1;
  if (!c || !info)
  {
    return Record(Call::GetDeviceInfo, index, 0, 0, c ? ErrInvalidParameter : e);
  }
  e = Scripted(index, Call::GetDeviceInfo);
  if (e == ErrOk)
  {
    std::memset(info, 0, sizeof *info);
    std::snprintf(info->PortName, sizeof info->PortName, "%s", c->Setup.PortName.c_str());
    std::snprintf(info->Description, sizeof info->Description, "%s", c->Setup.Description.c_str());
    info->DeviceSubType = c->Setup.DeviceSubType;
  }
  return Record(Call::GetDeviceInfo, index, 0, 0, e);
}

Error Simulator::OpenSession(Ref camera)
{
  Error e = ErrOk;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    VirtualCamera *c = CameraOf(camera, e);
    if (!c)
    {
      return Record(Call::OpenSession, -1, 0, 0, e);
    }
    int index = Find<CameraObject>(camera)->Camera;
    e = Scripted(index, Call::OpenSession);
    if (e == ErrOk)
    {
      c->SessionOpen = true;
      if (c->Setup.AnnounceOnSession)
      {
        for (EventSpec const &s : c->Setup.SessionEvents)
        {
          QueueLocked({PendingEvent::PropertyEvent, index, s.Event, s.Property, 0, nullptr});
          wake = true;
        }
      }
    }
    Record(Call::OpenSession, index, 0, 0, e);
  }
  if (wake)
  {
    Wake();
  }
  return e;
}

Error Simulator::CloseSession(Ref camera)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  if (!c)
  {
    return Record(Call::CloseSession, -1, 0, 0, e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, Call::CloseSession);
  if (e == ErrOk)
  {
    e = c->SessionOpen ? ErrOk : ErrSessionNotOpen;
    c->SessionOpen = false;
  }
  return Record(Call::CloseSession, index, 0, 0, e);
}

Error Simulator::SendCommand(Ref camera, uint32_t command, int32_t parameter)
{
  int index = -1;
  PictureRequest request{};
  std::string file;
  PictureSource source;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    Error e = ErrOk;
    VirtualCamera *c = CameraOf(camera, e);
    if (!c)
    {
      return Record(Call::SendCommand, -1, command, parameter, e);
    }
    index = Find<CameraObject>(camera)->Camera;
    e = Scripted(index, Call::SendCommand);
    if (e == ErrOk && !c->SessionOpen)
    {
      e = ErrSessionNotOpen;
    }
    if (e == ErrOk && command != CommandTakePicture && command != CommandDriveLensEvf)
    {
      e = ErrNotSupported;
    }
    if (e != ErrOk || command != CommandTakePicture)
    {
      return Record(Call::SendCommand, index, command, parameter, e);
    }
    request.Camera = index;
    request.Number = ++c->Pictures;
    request.Raw = AsU32(c->Properties[PropImageQuality]) == QualityRaw;
    file = c->PictureFile;
    source = c->Source;
    Record(Call::SendCommand, index, command, parameter, ErrOk);
  }

  // The picture's bytes are made without the lock: a source may call back.
  std::string bytes;
  if (source)
  {
    bytes = source(request);
  }
  else if (!file.empty())
  {
    bytes = ReadWholeFile(file);
  }
  else
  {
    bytes = "simulated picture " + std::to_string(request.Number) + " of camera " +
            std::to_string(request.Camera) + "\n";
  }

  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    VirtualCamera *c = CameraAt(index);
    auto item = std::make_unique<ItemObject>();
    item->Camera = index;
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.%s", request.Number % 10000,
                  request.Raw ? "CR2" : "JPG");
    item->FileName = name;
    item->Data = std::move(bytes);
    item->Properties = c->Properties;
    if (c->Deliver && c->Plugged)
    {
      // The handler's receiver owns this reference.
      Ref ref = Keep(std::move(item));
      QueueLocked({PendingEvent::ObjectEvent, index, ObjectEventDirItemRequestTransfer, 0, 0, ref});
      wake = true;
    }
  }
  if (wake)
  {
    Wake();
  }
  return ErrOk;
}

Error Simulator::SendStatusCommand(Ref camera, uint32_t command, int32_t parameter)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  if (!c)
  {
    return Record(Call::SendStatusCommand, -1, command, parameter, e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, Call::SendStatusCommand);
  if (e == ErrOk && !c->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  return Record(Call::SendStatusCommand, index, command, parameter, e);
}

Error Simulator::SetCapacity(Ref camera, Capacity capacity)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  if (!c)
  {
    return Record(Call::SetCapacity, -1, 0, capacity.NumberOfFreeClusters, e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, Call::SetCapacity);
  if (e == ErrOk && !c->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  return Record(Call::SetCapacity, index, static_cast<uint32_t>(capacity.BytesPerSector),
                capacity.NumberOfFreeClusters, e);
}

Error Simulator::GetPropertySize(Ref object, uint32_t property, int32_t, uint32_t *dataType,
                                 uint32_t *size)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  int camera = -1;
  PropertyMap const *props = PropertiesOf(object, camera);
  if (!props)
  {
    return Record(Call::GetPropertySize, -1, property, 0, ErrInvalidHandle);
  }
  Error e = Scripted(camera, Call::GetPropertySize);
  if (e == ErrOk && Find<CameraObject>(object) && !CameraAt(camera)->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  auto it = props->find(property);
  if (e == ErrOk && it == props->end())
  {
    e = ErrPropertiesUnavailable;
  }
  if (e == ErrOk)
  {
    if (dataType)
    {
      *dataType = it->second.Type;
    }
    if (size)
    {
      *size = static_cast<uint32_t>(it->second.Bytes.size());
    }
  }
  return Record(Call::GetPropertySize, camera, property, 0, e);
}

Error Simulator::GetPropertyData(Ref object, uint32_t property, int32_t, uint32_t size, void *data)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  int camera = -1;
  PropertyMap const *props = PropertiesOf(object, camera);
  if (!props)
  {
    return Record(Call::GetPropertyData, -1, property, 0, ErrInvalidHandle);
  }
  Error e = Scripted(camera, Call::GetPropertyData);
  if (e == ErrOk && Find<CameraObject>(object) && !CameraAt(camera)->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  auto it = props->find(property);
  if (e == ErrOk && it == props->end())
  {
    e = ErrPropertiesUnavailable;
  }
  if (e == ErrOk && (!data || size < it->second.Bytes.size()))
  {
    e = ErrInvalidParameter;
  }
  int64_t value = 0;
  if (e == ErrOk)
  {
    std::memcpy(data, it->second.Bytes.data(), it->second.Bytes.size());
    value = AsU32(it->second);
  }
  return Record(Call::GetPropertyData, camera, property, value, e);
}

Error Simulator::SetPropertyData(Ref object, uint32_t property, int32_t, uint32_t size,
                                 void const *data)
{
  Error e = ErrOk;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    VirtualCamera *c = CameraOf(object, e);
    if (!c)
    {
      return Record(Call::SetPropertyData, -1, property, 0, e);
    }
    int index = Find<CameraObject>(object)->Camera;
    e = Scripted(index, Call::SetPropertyData);
    if (e == ErrOk && !c->SessionOpen)
    {
      e = ErrSessionNotOpen;
    }
    auto it = c->Properties.find(property);
    if (e == ErrOk && it == c->Properties.end())
    {
      e = ErrPropertiesUnavailable;
    }
    if (e == ErrOk && (!data || size != it->second.Bytes.size()))
    {
      e = ErrInvalidParameter;
    }
    int64_t value = 0;
    if (data && size >= 4)
    {
      uint32_t v;
      std::memcpy(&v, data, 4);
      value = v;
    }
    if (e == ErrOk && it->second.Type == DataTypeUInt32)
    {
      auto allowed = c->Allowed.find(property);
      if (allowed != c->Allowed.end() && !allowed->second.empty())
      {
        bool found = false;
        for (uint32_t a : allowed->second)
        {
          found = found || a == static_cast<uint32_t>(value);
        }
        e = found ? ErrOk : ErrInvalidParameter;
      }
    }
    if (e == ErrOk)
    {
      it->second.Bytes.assign(static_cast<char const *>(data), size);
      if (c->Setup.AnnounceChanges)
      {
        QueueLocked({PendingEvent::PropertyEvent, index, PropertyEventPropertyChanged, property, 0,
                     nullptr});
        wake = true;
      }
    }
    Record(Call::SetPropertyData, index, property, value, e);
  }
  if (wake)
  {
    Wake();
  }
  return e;
}

Error Simulator::GetPropertyDesc(Ref camera, uint32_t property, PropertyDesc *desc)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  if (!c || !desc)
  {
    return Record(Call::GetPropertyDesc, -1, property, 0, c ? ErrInvalidParameter : e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, Call::GetPropertyDesc);
  if (e == ErrOk && !c->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  if (e == ErrOk)
  {
    std::memset(desc, 0, sizeof *desc);
    auto it = c->Allowed.find(property);
    if (it != c->Allowed.end())
    {
      desc->Form = 1;
      desc->Access = 1;
      size_t n = std::min<size_t>(it->second.size(), 128);
      desc->NumElements = static_cast<int32_t>(n);
      for (size_t i = 0; i < n; ++i)
      {
        desc->PropDesc[i] = static_cast<int32_t>(it->second[i]);
      }
    }
  }
  return Record(Call::GetPropertyDesc, index, property, 0, e);
}

Error Simulator::GetDirectoryItemInfo(Ref item, DirectoryItemInfo *info)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *i = Find<ItemObject>(item);
  if (!i || !info)
  {
    return Record(Call::GetDirectoryItemInfo, -1, 0, 0, i ? ErrInvalidParameter : ErrInvalidHandle);
  }
  Error e = Scripted(i->Camera, Call::GetDirectoryItemInfo);
  if (e == ErrDeviceNotFound)
  {
    // The picture is already in the host's memory; an unplugged camera does
    // not take its name away.
    e = ErrOk;
  }
  if (e == ErrOk)
  {
    std::memset(info, 0, sizeof *info);
    info->Size = i->Data.size();
    std::snprintf(info->FileName, sizeof info->FileName, "%s", i->FileName.c_str());
    info->Format = 1;
  }
  return Record(Call::GetDirectoryItemInfo, i->Camera, 0, static_cast<int64_t>(i->Data.size()), e);
}

Error Simulator::Download(Ref item, uint64_t size, Ref stream)
{
  ProgressCallback callback = nullptr;
  void *context = nullptr;
  Error e = ErrOk;
  int camera = -1;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto *i = Find<ItemObject>(item);
    auto *s = Find<StreamObject>(stream);
    if (!i || !s)
    {
      return Record(Call::Download, i ? i->Camera : -1, 0, static_cast<int64_t>(size),
                    ErrInvalidHandle);
    }
    camera = i->Camera;
    e = Scripted(camera, Call::Download);
    if (e == ErrOk && size > i->Data.size())
    {
      e = ErrInvalidParameter;
    }
    if (e == ErrOk)
    {
      if (s->Memory)
      {
        s->Buffer.append(i->Data, 0, size);
      }
      else if (!WriteAll(s->Fd, i->Data.data(), size))
      {
        e = ErrFileIo;
      }
      else
      {
        struct stat st;
        if (::fstat(s->Fd, &st) == 0)
        {
          m_PictureProperties[{static_cast<uint64_t>(st.st_dev),
                               static_cast<uint64_t>(st.st_ino)}] = i->Properties;
        }
      }
    }
    callback = s->Callback;
    context = s->Context;
    Record(Call::Download, camera, 0, static_cast<int64_t>(size), e);
  }
  if (e == ErrOk && callback)
  {
    for (uint32_t percent : {50u, 100u})
    {
      bool cancel = false;
      callback(percent, context, &cancel);
      if (cancel)
      {
        return ErrOperationCancelled;
      }
    }
  }
  return e;
}

Error Simulator::DownloadComplete(Ref item)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *i = Find<ItemObject>(item);
  if (!i)
  {
    return Record(Call::DownloadComplete, -1, 0, 0, ErrInvalidHandle);
  }
  Error e = Scripted(i->Camera, Call::DownloadComplete);
  return Record(Call::DownloadComplete, i->Camera, 0, 0, e);
}

Error Simulator::CreateFileStream(char const *path, uint32_t disposition, uint32_t access,
                                  Ref *stream)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!path || !stream)
  {
    return Record(Call::CreateFileStream, -1, disposition, access, ErrInvalidParameter);
  }
  *stream = nullptr;
  Error e = Scripted(-1, Call::CreateFileStream);
  if (e != ErrOk)
  {
    return Record(Call::CreateFileStream, -1, disposition, access, e);
  }
  int fd = -1;
  e = stream::OpenStreamFile(path, disposition, access, 0, fd);
  if (e != ErrOk)
  {
    return Record(Call::CreateFileStream, -1, disposition, access, e);
  }
  auto s = std::make_unique<StreamObject>();
  s->Fd = fd;
  *stream = Keep(std::move(s));
  return Record(Call::CreateFileStream, -1, disposition, access, ErrOk);
}

Error Simulator::CreateMemoryStream(uint64_t size, Ref *stream)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (!stream)
  {
    return Record(Call::CreateMemoryStream, -1, 0, static_cast<int64_t>(size), ErrInvalidParameter);
  }
  *stream = nullptr;
  Error e = Scripted(-1, Call::CreateMemoryStream);
  if (e == ErrOk)
  {
    auto s = std::make_unique<StreamObject>();
    s->Memory = true;
    s->Buffer.reserve(static_cast<size_t>(std::min<uint64_t>(size, 1u << 24)));
    *stream = Keep(std::move(s));
  }
  return Record(Call::CreateMemoryStream, -1, 0, static_cast<int64_t>(size), e);
}

Error Simulator::SetProgressCallback(Ref stream, ProgressCallback callback, uint32_t option,
                                     void *context)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *s = Find<StreamObject>(stream);
  if (!s)
  {
    return Record(Call::SetProgressCallback, -1, option, 0, ErrInvalidHandle);
  }
  Error e = Scripted(-1, Call::SetProgressCallback);
  if (e == ErrOk)
  {
    s->Callback = callback;
    s->Context = context;
  }
  return Record(Call::SetProgressCallback, -1, option, 0, e);
}

Error Simulator::CreateImageRef(Ref stream, Ref *image)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *s = Find<StreamObject>(stream);
  if (!s || !image)
  {
    return Record(Call::CreateImageRef, -1, 0, 0, s ? ErrInvalidParameter : ErrInvalidHandle);
  }
  *image = nullptr;
  Error e = Scripted(-1, Call::CreateImageRef);
  if (e == ErrOk)
  {
    auto i = std::make_unique<ImageObject>();
    struct stat st;
    if (!s->Memory && ::fstat(s->Fd, &st) == 0)
    {
      auto it = m_PictureProperties.find(
          {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)});
      if (it != m_PictureProperties.end())
      {
        i->Properties = it->second;
      }
    }
    *image = Keep(std::move(i));
  }
  return Record(Call::CreateImageRef, -1, 0, 0, e);
}

Error Simulator::CreateEvfImageRef(Ref stream, Ref *evfImage)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  auto *s = Find<StreamObject>(stream);
  if (!s || !evfImage)
  {
    return Record(Call::CreateEvfImageRef, -1, 0, 0, s ? ErrInvalidParameter : ErrInvalidHandle);
  }
  *evfImage = nullptr;
  Error e = Scripted(-1, Call::CreateEvfImageRef);
  if (e == ErrOk)
  {
    auto v = std::make_unique<EvfImageObject>();
    v->Stream = s;
    ++s->Count;
    *evfImage = Keep(std::move(v));
  }
  return Record(Call::CreateEvfImageRef, -1, 0, 0, e);
}

Error Simulator::DownloadEvfImage(Ref camera, Ref evfImage)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  auto *v = Find<EvfImageObject>(evfImage);
  if (!c || !v)
  {
    return Record(Call::DownloadEvfImage, -1, 0, 0, c ? ErrInvalidHandle : e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, Call::DownloadEvfImage);
  if (e == ErrOk && !c->SessionOpen)
  {
    e = ErrSessionNotOpen;
  }
  if (e == ErrOk && (AsU32(c->Properties[PropEvfOutputDevice]) & EvfOutputDevicePC) == 0)
  {
    e = ErrEvfImageNotReady;
  }
  if (e == ErrOk)
  {
    v->Properties[PropEvfZoom] = c->Properties[PropEvfZoom];
    v->Properties[PropEvfZoomPosition] = c->Properties[PropEvfZoomPosition];
    v->Properties[PropEvfImagePosition] = PointProperty({0, 0});
    Property histogram;
    histogram.Type = DataTypeUInt32Array;
    histogram.Bytes.assign(4096, '\0');
    v->Properties[PropEvfHistogram] = histogram;
    if (v->Stream->Memory)
    {
      v->Stream->Buffer = "simulated live view\n";
    }
  }
  return Record(Call::DownloadEvfImage, index, 0, 0, e);
}

template <class H>
Error Simulator::SetHandler(Call call, Ref camera, uint32_t event, H handler, void *context)
{
  std::lock_guard<std::recursive_mutex> dispatch(m_DispatchMutex);
  std::lock_guard<std::mutex> lock(m_Mutex);
  Error e = ErrOk;
  VirtualCamera *c = CameraOf(camera, e);
  if (!c)
  {
    return Record(call, -1, event, 0, e);
  }
  int index = Find<CameraObject>(camera)->Camera;
  e = Scripted(index, call);
  if (e == ErrOk)
  {
    c->Handlers.Set(handler, context, event);
  }
  return Record(call, index, event, 0, e);
}

Error Simulator::SetPropertyEventHandler(Ref camera, uint32_t event, PropertyEventHandler handler,
                                         void *context)
{
  return SetHandler(Call::SetPropertyEventHandler, camera, event, handler, context);
}

Error Simulator::SetObjectEventHandler(Ref camera, uint32_t event, ObjectEventHandler handler,
                                       void *context)
{
  return SetHandler(Call::SetObjectEventHandler, camera, event, handler, context);
}

Error Simulator::SetCameraStateEventHandler(Ref camera, uint32_t event, StateEventHandler handler,
                                            void *context)
{
  return SetHandler(Call::SetCameraStateEventHandler, camera, event, handler, context);
}
} // namespace camerasdk
} // namespace kvx
