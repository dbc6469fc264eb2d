// The front end's binding of the projector-search library Lanscout3
// ("libLanscout3.so" in the program folder, by absolute path): the library
// and the six selection functions the front end calls are found at the
// first call. Until then, and after a failure, nothing is loaded; once
// loaded it stays mapped.
//
//   std::string why;
//   if (!kvx::frontend::Lanscout3::Bind(why)) ... show why ...
//   void *h = kvx::frontend::Lanscout3::Functions().Create(0x01400810, owner, 1, nullptr);
#ifndef kvxLanscoutBinding_h
#define kvxLanscoutBinding_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace frontend
{
constexpr char const *LanscoutFileName = "libLanscout3.so";

using ConnectSelectCallback = int (*)(int event, int value, void *data, intptr_t wParam,
                                      intptr_t lParam);

struct LanscoutFunctions
{
  void *(*Create)(uint32_t options, void *owner, int language, uint8_t const *adapter) = nullptr;
  int (*SetApplication)(void *handle, intptr_t value) = nullptr;
  int (*SetLastPJ)(void *handle, uint8_t const *list) = nullptr;
  int (*Start)(void *handle, ConnectSelectCallback callback) = nullptr;
  int (*Restart)(void *handle, int answer) = nullptr;
  void (*Destroy)(void *handle) = nullptr;
};

class Lanscout3
{
public:
  // Loads the library and finds its functions unless done already; false
  // with the reason (the library or the function that is missing).
  static bool Bind(std::string &why);
  // The functions found; all null before a successful Bind.
  static LanscoutFunctions const &Functions();
  // Forgets the library and its functions (the tests bind others from
  // other folders).
  static void Unbind();
};
} // namespace frontend
} // namespace kvx

#endif
