// kvx::helmlink::PicmillLibrary loads the image conversion library
// (libPicmill.so) by its absolute path in this library's own folder on first
// use and binds its functions by name; it stays loaded until unload. A
// missing library or function is -22 to the caller.
//
//   PicmillLibrary &picmill = process.Picmill();
//   if (!picmill.BindConversion()) return -22;
//   int result = picmill.Open(path, 0, 1024, 768);
#ifndef kvxPicmillLibrary_h
#define kvxPicmillLibrary_h

// The picture information record comes from the conversion library's own C
// interface (the library is loaded by name, not linked), so a call through
// the bound function pointer has the function's own type.
#include "kvxPicmill.h"

#include <cstdint>
#include <string>

namespace kvx
{
namespace helmlink
{
using PicmillInformation = ::PjConvInformation;

class PicmillLibrary
{
public:
  // The library's file; by default libPicmill.so beside this library.
  explicit PicmillLibrary(std::string path = "");
  ~PicmillLibrary();
  PicmillLibrary(PicmillLibrary const &) = delete;
  PicmillLibrary &operator=(PicmillLibrary const &) = delete;

  static std::string DefaultPath();

  // The open, information, resize and close functions.
  bool BindConversion();
  // A capture or quality function by name; null when missing.
  void *Find(char const *name);

  int (*Open)(char const *path, int rotation, int width, int height) = nullptr;
  int (*Information)(PicmillInformation *information) = nullptr;
  int (*Resize)(int width, int height) = nullptr;
  int (*Close)() = nullptr;

private:
  bool Load();
  std::string m_Path;
  void *m_Handle = nullptr;
};

// A result of the conversion functions as the viewer transfer passes it on.
int MapConversionResult(int result);
} // namespace helmlink
} // namespace kvx

#endif
