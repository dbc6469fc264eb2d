#include "kvxCanonEvents.h"

#include <algorithm>

namespace kvx
{
namespace canon
{
void Observable::attach(Observer *observer)
{
  if (observer && std::find(m_Observers.begin(), m_Observers.end(), observer) == m_Observers.end())
  {
    m_Observers.push_back(observer);
  }
}

void Observable::broadcast(CameraEvent *event)
{
  for (auto it = m_Observers.rbegin(); it != m_Observers.rend(); ++it)
  {
    (*it)->update(this, event);
  }
}

void ActionSource::setCommandName(std::string const &name)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_CommandName = name;
}

std::string ActionSource::getCommandName() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_CommandName;
}

void ActionSource::addListener(ActionListener *listener)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
  {
    m_Listeners.push_back(listener);
  }
}

void ActionSource::removeListener(ActionListener *listener)
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Listeners.erase(std::remove(m_Listeners.begin(), m_Listeners.end(), listener),
                    m_Listeners.end());
}

int ActionSource::getNumberOfListeners() const
{
  std::lock_guard<std::mutex> lock(m_Mutex);
  return static_cast<int>(m_Listeners.size());
}

void ActionSource::fire(void *argument)
{
  // Held while the listeners run, so that removeListener waits for them.
  std::lock_guard<std::mutex> lock(m_Mutex);
  ActionEvent const event(m_CommandName, argument);
  for (ActionListener *listener : m_Listeners)
  {
    listener->onAction(event);
  }
}

void sendAction(ActionListener *listener, std::string const &name, void *argument)
{
  if (listener)
  {
    listener->onAction(ActionEvent(name, argument));
  }
}
} // namespace canon
} // namespace kvx
