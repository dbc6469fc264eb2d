#include "kvxKVXGDIApplication.h"

#include "kvxCalibrationSequence.h"
#include "kvxChooser.h"
#include "kvxClassInitializer.h"
#include "kvxControlPoints.h"
#include "kvxDisplayManager.h"
#include "kvxErrorCode.h"
#include "kvxKVXSwigCallbackData.h"
#include "kvxLocaleText.h"
#include "kvxMemoryWindow.h"
#include "kvxNetworkDisplay.h"
#include "kvxWarpEngineManager.h"
#include "kvxWindowsGDIDisplay.h"
#include "kvxX11DrawableWindow.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

extern char **environ;

namespace kvx
{
namespace
{
// The show-GUI message of the original, as a signal any thread may post.
std::mutex SignalMutex;
std::condition_variable SignalPosted;
int PendingSignals = 0;
bool QuitPosted = false;

// The canvas when the handle names a window of the X display; else a window
// in memory, sized to the display once it is initialised.
std::unique_ptr<platform::Window> MakeWindow(uint64_t handle)
{
  if (auto canvas = X11DrawableWindow::Open(handle))
  {
    return canvas;
  }
  return std::make_unique<platform::MemoryWindow>();
}
} // namespace

KVXGDIApplication::KVXGDIApplication()
{
  ClassInitializer::Get("NetworkScreenType", m_NetworkScreenType, 0, 0, 2);
}

KVXGDIApplication::~KVXGDIApplication()
{
  KVXGDIApplication::Release();
}

void KVXGDIApplication::ReleaseDisplay(WindowsGDIDisplay *&display)
{
  if (display)
  {
    display->Uninitialize();
    display->Release();
    display = nullptr;
  }
}

int KVXGDIApplication::InitializeDisplay(WindowsGDIDisplay *display)
{
  int const err = display->Initialize(m_Window.get());
  if (err == KVX_SUCCESS)
  {
    if (auto *memory = dynamic_cast<platform::MemoryWindow *>(m_Window.get()))
    {
      memory->SetClientRect(platform::Rect{0, 0, static_cast<int>(display->GetWidth()),
                                           static_cast<int>(display->GetHeight())});
    }
  }
  return err;
}

int KVXGDIApplication::Initialize(WindowHandle const &window)
{
  m_WindowHandle = window;
  if (window == 0)
  {
    return KVX_FAILURE;
  }
  if (m_Initialized)
  {
    return KVX_SUCCESS;
  }
  if (!m_Sequence)
  {
    m_Sequence = CalibrationSequence::New();
  }
  if (!m_Sequence)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  KVXSwigCallbackData::HandOverPending(m_Sequence->GetWarpEngineManager());
  m_Sequence->SetSaveProjectorCalibrationToDisk(1);
  // (GDI+ has no counterpart: the displays draw into their own pictures.)

  // A display left by a failed start-up goes before the next is chosen.
  this->ReleaseDisplay(m_Display);
  m_Window = MakeWindow(window);
  m_Display = Chooser::ChooseDisplay(static_cast<WindowsGDIDisplay *>(nullptr));
  if (!m_Display)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (int const err = this->InitializeDisplay(m_Display))
  {
    this->ReleaseDisplay(m_Display);
    return err;
  }
  m_Sequence->GetDisplayManager()->SetDisplay(m_Display);
  if (int const err = m_Sequence->GetWarpEngineManager()->Initialize())
  {
    return err;
  }
  m_Sequence->SetErrorFunctionDataAndCommand(nullptr, nullptr);
  m_Initialized = true;
  return KVX_SUCCESS;
}

void KVXGDIApplication::Release()
{
  // Also a display kept by a start-up that failed later on.
  this->ReleaseDisplay(m_Display);
  KVXApplication::Release();
  m_Initialized = false;
}

void KVXGDIApplication::Paint()
{
  // One put of the whole paint on the canvas.
  auto *canvas = dynamic_cast<X11DrawableWindow *>(m_Window.get());
  if (canvas)
  {
    canvas->HoldUpdates();
  }
  if (m_Display && m_Window)
  {
    m_Display->Render(m_Window.get());
  }
  if (this->IsEditingControlPoints() && !m_Running)
  {
    this->DrawControlPointOverlay();
  }
  if ((m_Mode & ShowDisplayIDs) && m_Sequence && m_Sequence->GetDisplayManager())
  {
    m_Sequence->GetDisplayManager()->DrawBigNumbersWithOneOffset();
  }
  if (canvas)
  {
    canvas->ReleaseUpdates();
  }
}

void KVXGDIApplication::DrawControlPointOverlay()
{
  ControlPoints *points = this->GetControlPoints();
  if (!m_Display || !points || points->GetNumPoints() == 0)
  {
    return;
  }
  m_Display->Clear();
  unsigned char selectedColour[3] = {0x93, 0x14, 0xFF};
  unsigned char otherColour[3] = {0xFF, 0x80, 0x80};
  int const nx = points->GetNumx();
  int const ny = points->GetNumy();
  for (int row = 0; row < ny; ++row)
  {
    for (int column = 0; column < nx; ++column)
    {
      int const i = row * nx + column;
      Vector2 const &p = points->GetPoint(i);
      int const X = static_cast<int>(p.Getx());
      int const Y = static_cast<int>(p.Gety());
      unsigned char *colour = i == this->GetSelectedControlPoint() ? selectedColour : otherColour;
      // Arms that would point out of the grid are dropped.
      int const top = row == 0 ? Y : Y - 50;
      int const bottom = row == ny - 1 ? Y : Y + 50;
      int const left = column == 0 ? X : X - 50;
      int const right = column == nx - 1 ? X : X + 50;
      m_Display->DrawLine(X, top, X, bottom, colour);
      m_Display->DrawLine(left, Y, right, Y, colour);

      std::string const label = std::to_string(i + 1);
      std::wstring text = localetext::Widen(label.c_str(), label.size());
      int const width = i + 1 <= 9 ? 30 : 60;
      int const x = column == 0 ? X + 12 : X - width - 12;
      int const y = row == 0 ? Y + 12 : Y - 52;
      m_Display->DrawText(text.data(), x, y, colour, 40);
    }
  }
}

int KVXGDIApplication::ReInitialize(int const &kind)
{
  WindowsGDIDisplay *chosen = nullptr;
  if (kind == NetworkDisplayType)
  {
    chosen = Chooser::ChooseDisplay(static_cast<NetworkDisplay *>(nullptr));
  }
  else if (kind == WindowsGDIDisplayType)
  {
    chosen = Chooser::ChooseDisplay(static_cast<WindowsGDIDisplay *>(nullptr));
  }
  else
  {
    return KVX_FAILURE;
  }
  if (!chosen)
  {
    return KVX_FAILED_TO_ALLOCATE_MEMORY;
  }
  if (!m_Window)
  {
    m_Window = MakeWindow(m_WindowHandle);
  }
  // The new display must work before the old one goes.
  if (int const err = this->InitializeDisplay(chosen))
  {
    this->ReleaseDisplay(chosen);
    return err;
  }
  if (m_Display)
  {
    m_Display->Clear();
    if (dynamic_cast<NetworkDisplay *>(m_Display))
    {
      m_Display->Uninitialize();
    }
    m_Display->Release();
  }
  m_Display = chosen;
  if (m_Sequence && m_Sequence->GetDisplayManager())
  {
    m_Sequence->GetDisplayManager()->SetDisplay(m_Display);
    m_Sequence->GetDisplayManager()->ResetDisplaysUsedInfo();
  }
  return KVX_SUCCESS;
}

int KVXGDIApplication::SetNetworkAddresses(std::wstring *addresses)
{
  auto *network = dynamic_cast<NetworkDisplay *>(m_Display);
  if (!network)
  {
    return KVX_FAILURE;
  }
  int const err = network->ResetDNSAddresses(addresses);
  if (err == KVX_SUCCESS && m_Sequence && m_Sequence->GetDisplayManager())
  {
    m_Sequence->GetDisplayManager()->ResetDisplaysUsedInfo();
  }
  return err;
}

std::vector<std::string> KVXGDIApplication::MoviePlayerArguments(std::wstring const &a,
                                                                 std::wstring const &c) const
{
  std::vector<std::string> arguments;
  if (m_NetworkScreenType == 2)
  {
    arguments.push_back("-monitor");
    arguments.push_back("2");
  }
  arguments.push_back(localetext::Narrow(a.c_str(), a.size()));
  arguments.push_back(localetext::Narrow(c.c_str(), c.size()));
  return arguments;
}

int KVXGDIApplication::LaunchMoviePlayer(std::wstring player, std::wstring a, std::wstring b,
                                         std::wstring c)
{
  bool network = false;
  ClassInitializer::Get("UseNetworkDisplay", network, false, false, true);
  if (network)
  {
    auto *display = dynamic_cast<NetworkDisplay *>(m_Display);
    if (!display)
    {
      return KVX_FAILURE;
    }
    if (m_NetworkScreenType == 2)
    {
      a = L"-monitor 2 " + a;
      b = L"-monitor 2 " + b;
    }
    return display->LoadMovie(player.c_str(), a.c_str(), b.c_str(), c.c_str());
  }
  std::string const program = localetext::Narrow(player.c_str(), player.size());
  struct stat st;
  if (program.empty() || stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    return KVX_FAILURE;
  }
  // Each Java text is one argument: no shell sees them.
  std::vector<std::string> arguments = this->MoviePlayerArguments(a, c);
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (std::string &argument : arguments)
  {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
  {
    return KVX_FAILURE;
  }
  // The player runs on its own; its exit is collected without holding the
  // caller.
  std::thread([pid]() { waitpid(pid, nullptr, 0); }).detach();
  return KVX_SUCCESS;
}

int KVXGDIApplication::WaitForShowGUISignal()
{
  std::unique_lock<std::mutex> lock(SignalMutex);
  SignalPosted.wait(lock, [] { return PendingSignals > 0 || QuitPosted; });
  if (PendingSignals > 0)
  {
    --PendingSignals;
  }
  return KVX_SUCCESS;
}

void KVXGDIApplication::PostShowGUISignal()
{
  {
    std::lock_guard<std::mutex> lock(SignalMutex);
    ++PendingSignals;
  }
  SignalPosted.notify_one();
}

void KVXGDIApplication::PostQuit()
{
  {
    std::lock_guard<std::mutex> lock(SignalMutex);
    QuitPosted = true;
  }
  SignalPosted.notify_all();
}
} // namespace kvx
