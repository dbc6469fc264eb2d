#ifndef kvxCameraSdkCore_h
#define kvxCameraSdkCore_h

// What the simulator and the gphoto2 implementation share: the table of the
// references they hand out (each with its own count), the queue of events
// that wait for the message loop, the three event handlers of a camera and
// the running of those handlers in GetEvent. Internal to the camera SDK
// library.
//
//   class Simulator : public core::CameraSdkCore<int>   // events name a camera by index
//   {
//     core::EventHandlers const *HandlersOf(int const &camera) const override;
//   };

#include "kvxCameraSdk.h"

#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace kvx
{
namespace camerasdk
{
namespace core
{
// A reference handed out, with its own count. An object that holds a count
// of another one (a live-view image its stream) names it in Held, so that
// the other one goes with it.
struct CountedObject : Reference
{
  int Count = 1;
  virtual Reference *Held() const { return nullptr; }
};

// The three event handlers of one camera, each with its context and the
// event it listens for (the kind's "all" value: every event of the kind).
struct EventHandlers
{
  PropertyEventHandler PropertyHandler = nullptr;
  void *PropertyContext = nullptr;
  uint32_t PropertyFilter = 0;
  ObjectEventHandler ObjectHandler = nullptr;
  void *ObjectContext = nullptr;
  uint32_t ObjectFilter = 0;
  StateEventHandler StateHandler = nullptr;
  void *StateContext = nullptr;
  uint32_t StateFilter = 0;

  void Set(PropertyEventHandler handler, void *context, uint32_t event)
  {
    PropertyHandler = handler;
    PropertyContext = context;
    PropertyFilter = event;
  }
  void Set(ObjectEventHandler handler, void *context, uint32_t event)
  {
    ObjectHandler = handler;
    ObjectContext = context;
    ObjectFilter = event;
  }
  void Set(StateEventHandler handler, void *context, uint32_t event)
  {
    StateHandler = handler;
    StateContext = context;
    StateFilter = event;
  }
};

// The bookkeeping of an implementation whose events name their camera by a
// `CameraKey`. Everything here is guarded by m_Mutex; m_DispatchMutex is held
// while handlers run and while one is set, so that setting a handler waits
// for a handler running on another thread.
template <class CameraKey> class CameraSdkCore : public CameraSdk
{
public:
  CameraSdkCore() = default;
  ~CameraSdkCore() override { DeleteObjects(); }
  CameraSdkCore(CameraSdkCore const &) = delete;
  CameraSdkCore &operator=(CameraSdkCore const &) = delete;

  // Runs the pending handlers on this thread. An announced item that no
  // handler takes is dropped.
  Error GetEvent() override;
  void SetEventWaker(std::function<void()> waker) override
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Waker = std::move(waker);
  }

protected:
  struct PendingEvent
  {
    enum Kind
    {
      PropertyEvent,
      ObjectEvent,
      StateEvent
    } Type;
    CameraKey Camera;
    uint32_t Event;
    uint32_t Property;
    uint32_t Parameter;
    Ref Item;
  };

  // The handlers of a camera, or null when there is none (m_Mutex held).
  virtual EventHandlers const *HandlersOf(CameraKey const &camera) const = 0;

  // Registers a new object (count 1) and returns it as a reference.
  Ref Keep(CountedObject *object)
  {
    m_Objects.insert(object);
    return object;
  }
  // The object behind a reference handed out and not yet released, as a T.
  template <class T> T *Find(Ref ref) const
  {
    if (!ref || m_Objects.count(ref) == 0)
    {
      return nullptr;
    }
    return dynamic_cast<T *>(ref);
  }
  // Drops one count; the last one deletes the object and what it holds.
  void ReleaseLocked(Reference *ref);
  // Deletes every object still held (destructors).
  void DeleteObjects();

  void QueueLocked(PendingEvent event)
  {
    m_Pending.push_back(std::move(event));
    ++m_Queued;
  }
  void Queue(PendingEvent event)
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    QueueLocked(std::move(event));
  }
  // Calls the waker (outside the lock).
  void Wake();

  mutable std::mutex m_Mutex;
  std::recursive_mutex m_DispatchMutex;
  std::set<Reference *> m_Objects;
  std::deque<PendingEvent> m_Pending;
  uint64_t m_Queued = 0; // events queued so far
  std::function<void()> m_Waker;
};

template <class CameraKey> void CameraSdkCore<CameraKey>::ReleaseLocked(Reference *ref)
{
  auto *o = dynamic_cast<CountedObject *>(ref);
  if (!o || --o->Count > 0)
  {
    return;
  }
  m_Objects.erase(ref);
  if (Reference *held = o->Held(); held && m_Objects.count(held))
  {
    ReleaseLocked(held);
  }
  delete o;
}

template <class CameraKey> void CameraSdkCore<CameraKey>::DeleteObjects()
{
  std::set<Reference *> objects;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    objects.swap(m_Objects);
  }
  for (Reference *r : objects)
  {
    delete r;
  }
}

template <class CameraKey> void CameraSdkCore<CameraKey>::Wake()
{
  std::function<void()> waker;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    waker = m_Waker;
  }
  if (waker)
  {
    waker();
  }
}

template <class CameraKey> Error CameraSdkCore<CameraKey>::GetEvent()
{
  std::lock_guard<std::recursive_mutex> dispatch(m_DispatchMutex);
  std::deque<PendingEvent> events;
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    events.swap(m_Pending);
  }
  for (PendingEvent const &ev : events)
  {
    PropertyEventHandler ph = nullptr;
    ObjectEventHandler oh = nullptr;
    StateEventHandler sh = nullptr;
    void *context = nullptr;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      EventHandlers const *c = HandlersOf(ev.Camera);
      // A handler registered for one event only hears that event.
      auto hears = [&ev](uint32_t filter, uint32_t all)
      { return filter == all || filter == ev.Event; };
      if (c && ev.Type == PendingEvent::PropertyEvent && hears(c->PropertyFilter, PropertyEventAll))
      {
        ph = c->PropertyHandler;
        context = c->PropertyContext;
      }
      else if (c && ev.Type == PendingEvent::ObjectEvent && hears(c->ObjectFilter, ObjectEventAll))
      {
        oh = c->ObjectHandler;
        context = c->ObjectContext;
      }
      else if (c && ev.Type == PendingEvent::StateEvent && hears(c->StateFilter, StateEventAll))
      {
        sh = c->StateHandler;
        context = c->StateContext;
      }
      if (ev.Item && !oh && m_Objects.count(ev.Item))
      {
        // Nobody takes the picture: it is dropped.
        ReleaseLocked(ev.Item);
      }
    }
    if (ph)
    {
      ph(ev.Event, ev.Property, ev.Parameter, context);
    }
    else if (oh)
    {
      oh(ev.Event, ev.Item, context);
    }
    else if (sh)
    {
      sh(ev.Event, ev.Parameter, context);
    }
  }
  return ErrOk;
}
} // namespace core
} // namespace camerasdk
} // namespace kvx

#endif
