// kvx::helmview::HelmviewLibrary is the stand-in for the projector maker's
// dialog library (message boxes, the connect dialog, the transfer indicator
// dialog): a shared library that the projector control library loads by
// name, by absolute path, from its own folder ("libHelmview.so"), and whose
// functions it binds by name. No such library is installed by default, so
// the loads fail and the caller keeps its display off. The recording double
// (recording/) is such a library for the tests: it records every call.
//
//   kvx::helmview::HelmviewLibrary library;
//   if (library.Load(kvx::helmview::HelmviewLibrary::DefaultPath()))
//     if (auto box =
//     library.Function<kvx::helmview::ErrorMessageBoxFunction>("PJDispErrorMessageBox"))
//       box(4, -3, 0, "", 1);
#ifndef kvxHelmview_h
#define kvxHelmview_h

#include <cstdint>
#include <string>

namespace kvx
{
namespace helmview
{
// The functions of the dialog library, as the control library calls them.
using ErrorMessageBoxFunction = int (*)(int function, int result, std::intptr_t owner,
                                        char const *caption, int lanFailure);
using SetDllLanguageFunction = int (*)(int language);
using OpenConnectDialogFunction = int (*)(char const *address, std::uint16_t port);
using CheckConnectDialogFunction = int (*)();
using CloseConnectDialogFunction = int (*)();
using OpenIndicDialogFunction = int (*)(char const *path, int total, int startTick);
using UpdateStatusIndicDialogFunction = int (*)(int status, int value, int tick);
using UpdateBlockIndicDialogFunction = int (*)(int blocks);
using CloseIndicDialogFunction = int (*)();
using CheckIndicDialogFunction = int (*)(int *status);
using UpdatePathMsgIndicDialogFunction = int (*)(char const *text, int kind);

class HelmviewLibrary
{
public:
  HelmviewLibrary() = default;
  ~HelmviewLibrary();
  HelmviewLibrary(HelmviewLibrary const &) = delete;
  HelmviewLibrary &operator=(HelmviewLibrary const &) = delete;

  static constexpr char const *FileName = "libHelmview.so";
  // FileName in the folder of the shared object or program that holds
  // `addressInCaller` (this library's own code when null).
  static std::string DefaultPath(void const *addressInCaller = nullptr);

  // True when loaded (also when it already was).
  bool Load(std::string const &path);
  bool IsLoaded() const { return m_Handle != nullptr; }
  void Unload();
  // Null when not loaded or the function is missing.
  void *Find(char const *name) const;
  template <class Function> Function Get(char const *name) const
  {
    return reinterpret_cast<Function>(Find(name));
  }

private:
  void *m_Handle = nullptr;
};
} // namespace helmview
} // namespace kvx

#endif
