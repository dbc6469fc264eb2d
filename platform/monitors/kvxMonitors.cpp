#include "kvxMonitors.h"

#include "kvxClassInitializer.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace kvx
{
namespace platform
{
namespace
{
std::mutex &ListLock()
{
  static std::mutex lock;
  return lock;
}

std::optional<std::vector<MonitorInfo>> &TestList()
{
  static std::optional<std::vector<MonitorInfo>> list;
  return list;
}

void IgnoreGlfwError(int, char const *) {}

bool GlfwMonitors(std::vector<MonitorInfo> &out)
{
  // Without a display glfwInit fails at once; the error is ours to report.
  glfwSetErrorCallback(IgnoreGlfwError);
  if (!glfwInit())
  {
    return false;
  }
  int count = 0;
  GLFWmonitor **monitors = glfwGetMonitors(&count);
  for (int i = 0; monitors && i < count; ++i)
  {
    int x = 0;
    int y = 0;
    glfwGetMonitorPos(monitors[i], &x, &y);
    GLFWvidmode const *mode = glfwGetVideoMode(monitors[i]);
    char const *name = glfwGetMonitorName(monitors[i]);
    MonitorInfo m;
    m.rect = Rect{x, y, x + (mode ? mode->width : 0), y + (mode ? mode->height : 0)};
    m.name = name ? name : "";
    m.deviceKey = "GLFW\\" + m.name;
    out.push_back(m);
  }
  return true;
}

std::vector<MonitorInfo> SettingMonitors()
{
  std::vector<std::string> tokens;
  ClassInitializer::Get("DesktopMonitors", tokens);
  std::vector<MonitorInfo> out;
  for (size_t i = 0; i + 5 <= tokens.size(); i += 5)
  {
    MonitorInfo m;
    m.rect = Rect{std::atoi(tokens[i].c_str()), std::atoi(tokens[i + 1].c_str()),
                  std::atoi(tokens[i + 2].c_str()), std::atoi(tokens[i + 3].c_str())};
    m.name = "Setting" + std::to_string(i / 5 + 1);
    m.deviceKey = tokens[i + 4];
    out.push_back(m);
  }
  return out;
}
} // namespace

Monitors::Source Monitors::GetSource()
{
  {
    std::lock_guard<std::mutex> hold(ListLock());
    if (TestList())
    {
      return Source::Test;
    }
  }
  glfwSetErrorCallback(IgnoreGlfwError);
  return glfwInit() ? Source::Glfw : Source::Setting;
}

std::vector<MonitorInfo> Monitors::List()
{
  {
    std::lock_guard<std::mutex> hold(ListLock());
    if (TestList())
    {
      return *TestList();
    }
  }
  std::vector<MonitorInfo> out;
  if (GlfwMonitors(out))
  {
    return out;
  }
  return SettingMonitors();
}

int Monitors::Count()
{
  return static_cast<int>(List().size());
}

Rect Monitors::VirtualDesktop()
{
  std::vector<MonitorInfo> const list = List();
  if (list.empty())
  {
    return Rect{};
  }
  Rect box = list.front().rect;
  for (MonitorInfo const &m : list)
  {
    box.left = std::min(box.left, m.rect.left);
    box.top = std::min(box.top, m.rect.top);
    box.right = std::max(box.right, m.rect.right);
    box.bottom = std::max(box.bottom, m.rect.bottom);
  }
  return box;
}

void Monitors::SetTestList(std::vector<MonitorInfo> const &monitors)
{
  std::lock_guard<std::mutex> hold(ListLock());
  TestList() = monitors;
}

void Monitors::ClearTestList()
{
  std::lock_guard<std::mutex> hold(ListLock());
  TestList().reset();
}
} // namespace platform
} // namespace kvx
