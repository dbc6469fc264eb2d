#include "kvxLanscoutBinding.h"

#include "kvxStandLib.h"

#include <dlfcn.h>

namespace kvx
{
namespace frontend
{
namespace
{
struct Binding
{
  void *Library = nullptr;
  LanscoutFunctions Functions;
};

Binding &Bound()
{
  static Binding binding;
  return binding;
}

template <typename Function>
bool Find(void *library, Function &slot, char const *name, std::string &why)
{
  slot = reinterpret_cast<Function>(::dlsym(library, name));
  if (slot == nullptr)
  {
    why = std::string("The function ") + name + " was not found in " + LanscoutFileName + ".";
  }
  return slot != nullptr;
}
} // namespace

bool Lanscout3::Bind(std::string &why)
{
  Binding &binding = Bound();
  if (binding.Library != nullptr)
  {
    return true;
  }
  std::string const path = ProgramFolderPath(LanscoutFileName);
  // Kept mapped once loaded: the library runs Qt objects and threads of its own.
  void *library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr)
  {
    char const *error = ::dlerror();
    why = std::string(LanscoutFileName) + " could not be loaded from " + path + "." +
          (error ? std::string(" (") + error + ")" : std::string());
    return false;
  }
  LanscoutFunctions f;
  if (!Find(library, f.Create, "ConnectSelectCreate", why) ||
      !Find(library, f.SetApplication, "ConnectSelectSetApplication", why) ||
      !Find(library, f.SetLastPJ, "ConnectSelectSetLastPJ", why) ||
      !Find(library, f.Start, "ConnectSelectStart", why) ||
      !Find(library, f.Restart, "ConnectSelectRestart", why) ||
      !Find(library, f.Destroy, "ConnectSelectDestroy", why))
  {
    ::dlclose(library);
    return false;
  }
  binding.Library = library;
  binding.Functions = f;
  return true;
}

LanscoutFunctions const &Lanscout3::Functions()
{
  return Bound().Functions;
}

void Lanscout3::Unbind()
{
  Binding &binding = Bound();
  if (binding.Library != nullptr)
  {
    ::dlclose(binding.Library);
  }
  binding = Binding();
}
} // namespace frontend
} // namespace kvx
