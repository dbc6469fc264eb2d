// kvx::ProjectorChooser answers which projectors the installation supports
// (makes, their models and the driver type of each model, read once from
// "Projectors/SupportedProjectors.txt" of the information directory) and
// creates the driver for a driver type name. It is one process-wide object
// reached through static operations only.
//
//   std::wstring type = kvx::ProjectorChooser::TranslateFullModelName(L"Sanyo", L"PLV-HD2000");
//   kvx::ProjectorConnection *driver =
//   kvx::ProjectorChooser::GetProjectorConnection("FakeProjector");
//   ...; driver->Release();
//
// The file holds words separated by white space, three to a record: make,
// model, driver type. Consecutive records of one make form one make entry.
#ifndef kvxProjectorChooser_h
#define kvxProjectorChooser_h

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace kvx
{
class ProjectorConnection;

class ProjectorChooser
{
public:
  // A new driver (one reference, the caller's) for the type name, compared
  // exactly; a name outside the driver table is the command file of the
  // configurable RS-232 driver.
  static ProjectorConnection *GetProjectorConnection(char const *type);
  // The driver of the key "ProjectorType" (default "ProjectionDesignF3").
  static ProjectorConnection *GetProjectorConnection();

  // The makes, closed by an empty string; owned by the chooser.
  static std::wstring const *GetNamesOfProjectorMakes();
  static int GetNumberOfProjectorMakes();
  // The models of the first make entry equal to `make`, closed by an empty
  // string; null when no make matches.
  static std::wstring const *GetNamesOfProjectorModels(std::wstring make);
  // -1 when no make matches.
  static int GetNumberOfProjectorModels(std::wstring make);
  // The driver type of the first record with this make and model (exact
  // comparison); "UnknownProjector" when there is none.
  static std::wstring TranslateFullModelName(std::wstring const &make, std::wstring const &model);

  // The supported-projector file of the information directory.
  static std::string GetSupportedProjectorsFileName();

protected:
  // Names closed by an empty string, with room for 10 at the start and 10
  // more whenever the closing string would not fit.
  class NameList
  {
  public:
    NameList() { Grow(); }
    void Add(std::wstring const &name);
    std::wstring const *Get() const { return m_Names.get(); }
    int GetCount() const { return m_Count; }
    int GetRoom() const { return m_Room; }

  private:
    void Grow();
    std::unique_ptr<std::wstring[]> m_Names;
    int m_Room = 0;
    int m_Count = 0;
  };
  struct MakeEntry
  {
    NameList Models;
    NameList Types;
  };

  ProjectorChooser() = default;
  ProjectorChooser(ProjectorChooser const &) = delete;
  void operator=(ProjectorChooser const &) = delete;

  // Case-insensitive order through the global locale's upper case: -1, 0, 1.
  static int NocaseCmp(std::wstring const &a, std::wstring const &b);
  // The strings before the first empty one.
  static int GetNumStringsInArray(std::wstring const *array);

  // The one instance, created and filled on first use; late callers wait
  // in 20 ms sleeps until it is filled.
  static ProjectorChooser *GetProjectorChooser();
  // Fills the table from the supported-projector file; 0.
  int ReadSupportedProjectors();
  // Fills the table from `file`; a missing file leaves it empty. 0.
  int ReadSupportedProjectors(std::string const &file);

  // The first make entry named `make`, or null.
  MakeEntry const *FindMake(std::wstring const &make) const;
  std::wstring Translate(std::wstring const &make, std::wstring const &model) const;

  NameList m_Makes;
  std::vector<std::unique_ptr<MakeEntry>> m_Entries;

  static std::atomic<ProjectorChooser *> m_ProjectorChooser;
  static std::atomic<bool> m_IsInitialized;
};
} // namespace kvx

#endif
