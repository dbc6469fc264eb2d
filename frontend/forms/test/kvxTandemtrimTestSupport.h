// Support of the front end's tests: the Qt application on the offscreen
// platform (KVX_TEST_QPA_PLATFORM names another), a scratch folder that is
// the data root and the registry folder for one test, and the English
// catalog as the process's string library.
#ifndef kvxTandemtrimTestSupport_h
#define kvxTandemtrimTestSupport_h

#include "kvxStandLib.h"
#include "kvxStringLibrary.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace kvx
{
namespace frontend
{
namespace test
{
inline QApplication &Application()
{
  static int argc = 1;
  static char name[] = "TandemtrimTests";
  static char *argv[] = {name, nullptr};
  static QApplication *app = []
  {
    // Offscreen unless a test process under an X server asks for another.
    char const *platform = std::getenv("KVX_TEST_QPA_PLATFORM");
    setenv("QT_QPA_PLATFORM", platform && *platform ? platform : "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return *app;
}

// A fresh folder, removed with everything in it at the end of the scope;
// it is the data root (KVX_DATA_DIR) and holds the registry's hives.
class ScratchFolder
{
public:
  ScratchFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvx-frontend-XXXXXX").string();
    char *made = ::mkdtemp(pattern.data());
    m_Path = made ? made : "";
    setenv("KVX_DATA_DIR", (m_Path + "/data").c_str(), 1);
    setenv("KVX_REGISTRY_DIR", (m_Path + "/registry").c_str(), 1);
  }
  ~ScratchFolder()
  {
    std::error_code ignored;
    std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_Path, ignored);
    unsetenv("KVX_DATA_DIR");
    unsetenv("KVX_REGISTRY_DIR");
  }
  ScratchFolder(ScratchFolder const &) = delete;
  ScratchFolder &operator=(ScratchFolder const &) = delete;

  std::string const &Path() const { return m_Path; }
  std::string File(std::string const &name) const { return m_Path + "/" + name; }
  void Write(std::string const &name, std::string const &content) const
  {
    std::ofstream(File(name), std::ios::binary) << content;
  }
  std::string Read(std::string const &name) const
  {
    std::ifstream in(File(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::string m_Path;
};

// The catalog of a language (as placed beside the program) as the process's
// string library while the scope lasts.
class CatalogInUse
{
public:
  explicit CatalogInUse(int language = 0)
  {
    auto library = std::make_unique<clsLoadString>();
    Loaded = library->LoadResDll(StringLibraryPath(language));
    SetStringLibrary(std::move(library));
  }
  ~CatalogInUse() { SetStringLibrary(nullptr); }
  CatalogInUse(CatalogInUse const &) = delete;
  CatalogInUse &operator=(CatalogInUse const &) = delete;

  bool Loaded = false;
};
} // namespace test
} // namespace frontend
} // namespace kvx

#endif
