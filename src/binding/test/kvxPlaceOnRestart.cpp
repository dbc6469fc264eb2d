// Preloaded into kvx-calibrate by the binding's options test. The program
// lays out its working folder, then re-executes itself into the run; just
// before that, this copies the file KVX_PLACE_SOURCE to KVX_PLACE_TARGET, so
// the run finds it in the folder the first stage has just made.
//
//   LD_PRELOAD=libkvxPlaceOnRestart.so KVX_PLACE_SOURCE=a KVX_PLACE_TARGET=b kvx-calibrate ...
#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int execv(char const *path, char *const argv[])
{
  char const *source = std::getenv("KVX_PLACE_SOURCE");
  char const *target = std::getenv("KVX_PLACE_TARGET");
  if (source && target)
  {
    std::string const from = source;
    std::string const to = target;
    // Once: the run itself places nothing.
    unsetenv("KVX_PLACE_SOURCE");
    unsetenv("KVX_PLACE_TARGET");
    std::error_code error;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
    {
      errno = error.value();
      return -1;
    }
  }
  using Exec = int (*)(char const *, char *const[]);
  auto const next = reinterpret_cast<Exec>(dlsym(RTLD_NEXT, "execv"));
  if (!next)
  {
    errno = ENOSYS;
    return -1;
  }
  return next(path, argv);
}
