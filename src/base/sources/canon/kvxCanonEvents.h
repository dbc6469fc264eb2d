// The two small event mechanisms of the Canon camera control.
//  - Camera events (CameraEvent) flow from a camera model (an Observable) to
//    its observers whenever a command has read something from the camera,
//    finished a download or failed; they run on the camera's command thread.
//  - Action events (ActionEvent) flow from action sources, and from the SDK
//    callbacks through sendAction, to a listener (the camera controller),
//    which turns each into a queued command.
// None of these is reference-counted: owners create and delete them directly.
// Observers are attached before the first event flows. A listener is removed
// from its sources before it is deleted; an action source locks so that once
// removeListener has returned, no event of it reaches that listener.
#ifndef kvxCanonEvents_h
#define kvxCanonEvents_h

#include <mutex>
#include <string>
#include <vector>

namespace kvx
{
namespace canon
{
class Observable;

// One broadcast: a kind ("PropertyChanged", "DownloadComplete", "error", ...)
// and an argument that points into the sender and is valid only during it.
class CameraEvent
{
public:
  CameraEvent(std::string kind, void *argument) : m_Kind(std::move(kind)), m_Argument(argument) {}
  std::string kind() const { return m_Kind; }
  void *argument() const { return m_Argument; }

private:
  std::string m_Kind;
  void *m_Argument;
};

class Observer
{
public:
  virtual ~Observer() = default;
  virtual void update(Observable *from, CameraEvent *event) = 0;
};

class Observable
{
public:
  virtual ~Observable() = default;
  // Appends the observer unless it is already attached.
  void attach(Observer *observer);
  // Calls every observer, the last attached first.
  virtual void broadcast(CameraEvent *event);
  int getNumberOfObservers() const { return static_cast<int>(m_Observers.size()); }

private:
  std::vector<Observer *> m_Observers; // not owned
};

class ActionEvent
{
public:
  ActionEvent(std::string commandName, void *argument)
      : m_CommandName(std::move(commandName)), m_Argument(argument)
  {
  }
  virtual ~ActionEvent() = default;
  std::string commandName() const { return m_CommandName; }
  void *argument() const { return m_Argument; }

private:
  std::string m_CommandName;
  void *m_Argument;
};

class ActionListener
{
public:
  virtual void onAction(ActionEvent const &event) = 0;
  virtual ~ActionListener() = default;
};

class ActionSource
{
public:
  ActionSource() = default;
  virtual ~ActionSource() = default;
  ActionSource(ActionSource const &) = delete;
  ActionSource &operator=(ActionSource const &) = delete;
  void setCommandName(std::string const &name);
  std::string getCommandName() const;
  // Appends the listener unless it is already there.
  void addListener(ActionListener *listener);
  // Takes the listener off; an event being fired on another thread has
  // reached it before this returns. A listener never removes itself from
  // within its own onAction.
  void removeListener(ActionListener *listener);
  int getNumberOfListeners() const;
  // One event from the command name and the argument, to every listener in
  // the order added.
  void fire(void *argument);

private:
  mutable std::mutex m_Mutex;
  std::vector<ActionListener *> m_Listeners; // not owned
  std::string m_CommandName;
};

// One event from `name` and `argument`, to that listener alone.
void sendAction(ActionListener *listener, std::string const &name, void *argument);
} // namespace canon
} // namespace kvx

#endif
