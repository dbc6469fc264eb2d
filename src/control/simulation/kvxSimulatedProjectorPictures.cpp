#include "kvxSimulatedProjectorPictures.h"

#include "kvxBlackPicture.h"
#include "kvxClassInitializer.h"
#include "kvxErrorHelper.h"
#include "kvxImageCodecs.h"
#include "kvxSimulator3D.h"
#include "kvxSimulatorCameraGroup.h"
#include "kvxSimulatorDisplay.h"

#include <sys/stat.h>

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace kvx
{
namespace
{
// What each picture file was when it was read last: kvx-projsim replaces a
// file by renaming a new one over it, so a new picture is a new inode.
using Stamp = std::tuple<ino_t, long long, long long, long long>;

std::mutex g_Lock;
std::map<std::string, Stamp> g_Seen;

bool Stat(std::string const &path, Stamp &stamp)
{
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
  {
    return false;
  }
  stamp =
      Stamp(st.st_ino, static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec));
  return true;
}

// `picture` (w x h, blue-green-red rows) centred on the black panel.
void Centre(Data2D<unsigned char, 3> &panel, std::vector<unsigned char> const &picture, int const w,
            int const h)
{
  int const pw = panel.GetWidth();
  int const ph = panel.GetHeight();
  int const left = (pw - w) / 2;
  int const top = (ph - h) / 2;
  for (int y = 0; y < h; ++y)
  {
    int const py = top + y;
    if (py < 0 || py >= ph)
    {
      continue;
    }
    int const x0 = left < 0 ? -left : 0;
    int const x1 = left + w > pw ? pw - left : w;
    if (x1 > x0)
    {
      std::memcpy(panel.GetPixel(left + x0, py),
                  picture.data() + (static_cast<size_t>(y) * w + x0) * 3,
                  static_cast<size_t>(x1 - x0) * 3);
    }
  }
}
} // namespace

std::string SimulatedProjectorPictures::Folder()
{
  std::string folder;
  ClassInitializer::Get("SimulatedProjectorPictures", folder, "");
  return folder;
}

std::string SimulatedProjectorPictures::PictureFile(std::string const &folder, int const &monitor)
{
  return folder + "/projector" + std::to_string(monitor + 1) + ".jpg";
}

bool SimulatedProjectorPictures::Install()
{
  if (Folder().empty())
  {
    return false;
  }
  auto *display = SimulatorDisplay::New();
  Simulator3D *simulator = Simulator3D::New();
  if (!display || !simulator || display->Initialize() != KVX_SUCCESS)
  {
    kvxErrorMacro(<< "The simulated projectors' monitors cannot be set up");
    ReleaseCountedObject(display);
    ReleaseCountedObject(simulator);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Seen.clear();
  }
  simulator->SetSimulatorDisplay(display);
  display->UnRegister();
  SimulatorCameraGroup::SetUpdateFunction(&SimulatedProjectorPictures::TakePicture, simulator);
  simulator->Release();
  return true;
}

bool SimulatedProjectorPictures::Refresh(SimulatorDisplay *display, std::string const &folder)
{
  if (!display)
  {
    return false;
  }
  bool ok = true;
  for (int i = 0; i < display->GetNumComponentDisplays(); ++i)
  {
    SimulatorComponentDisplay *component = display->GetComponentDisplay(i);
    SimulatorOpticalObject *object = component ? component->GetOpticalObject() : nullptr;
    if (!object || object->m_Width <= 0 || object->m_Height <= 0)
    {
      continue;
    }
    std::string const path = PictureFile(folder, i);
    Stamp stamp;
    bool const present = Stat(path, stamp);
    {
      std::lock_guard<std::mutex> lock(g_Lock);
      auto seen = g_Seen.find(path);
      if (present ? (seen != g_Seen.end() && seen->second == stamp)
                  : (seen == g_Seen.end() && object->m_Picture))
      {
        continue;
      }
      if (present)
      {
        g_Seen[path] = stamp;
      }
      else
      {
        g_Seen.erase(path);
      }
    }
    auto panel = simulation::NewBlackPicture(object->m_Width, object->m_Height);
    if (!panel)
    {
      return false;
    }
    if (present)
    {
      std::vector<unsigned char> pixels;
      int width = 0;
      int height = 0;
      std::string why;
      auto allocate = [&](int w, int h) -> unsigned char *
      {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * h * 3, 0);
        return pixels.data();
      };
      if (codecs::Decode(path.c_str(), allocate, nullptr, why,
                         static_cast<int64_t>(object->m_Width) * object->m_Height * 4) !=
          codecs::DecodeResult::Ok)
      {
        kvxErrorMacro(<< "The simulated projector's picture " << path
                      << " cannot be read: " << why);
        ok = false;
        continue;
      }
      Centre(*panel, pixels, width, height);
    }
    object->SetPicture(panel.Get());
    object->m_PictureChanged = true;
  }
  return ok;
}

int SimulatedProjectorPictures::TakePicture(Object *simulator, SimulatorCameraGroup *group)
{
  if (auto *self = dynamic_cast<Simulator *>(simulator))
  {
    Refresh(self->GetSimulatorDisplay(), Folder());
  }
  return Simulator::TakePicture(simulator, group);
}
} // namespace kvx
