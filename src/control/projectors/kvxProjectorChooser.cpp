#include "kvxProjectorChooser.h"

#include "kvxBarcoSIM5Projector.h"
#include "kvxClassInitializer.h"
#include "kvxDeltaProjector.h"
#include "kvxDigitalProjectioniVision20Projector.h"
#include "kvxEikiEIP3000NProjector.h"
#include "kvxEikiLCX71Projector.h"
#include "kvxExtensibleRS232Projector.h"
#include "kvxF3Projector.h"
#include "kvxFakeProjector.h"
#include "kvxHitachiCPA100Projector.h"
#include "kvxHitachiCPSeriesProjector.h"
#include "kvxJVCRS1Projector.h"
#include "kvxJVCRS20Projector.h"
#include "kvxMitsubishiHD1000Projector.h"
#include "kvxMitsubishiXD460Projector.h"
#include "kvxProjectionDesignF20Projector.h"
#include "kvxSanyoEF60Projector.h"
#include "kvxSanyoEF60TCPProjector.h"
#include "kvxSanyoXP46Projector.h"
#include "kvxSimulatedProjectorConnection.h"
#include "kvxToshibaTDPEW25Projector.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <locale>
#include <thread>

namespace kvx
{
std::atomic<ProjectorChooser *> ProjectorChooser::m_ProjectorChooser{nullptr};
std::atomic<bool> ProjectorChooser::m_IsInitialized{false};

namespace
{
template <class T> ProjectorConnection *Make()
{
  return T::New();
}

struct DriverRow
{
  char const *Type;
  ProjectorConnection *(*Create)();
};

// Compared in this order; the first equal name wins.
DriverRow const DriverTable[] = {
    {"BarcoSIM5Projector", Make<BarcoSIM5Projector>},
    {"DigitalProjectioniVision20Projector", Make<DigitalProjectioniVision20Projector>},
    {"ProjectionDesignF3", Make<F3Projector>},
    {"HitachiCPSeriesProjector", Make<HitachiCPSeriesProjector>},
    {"DeltaProjector", Make<DeltaProjector>},
    {"EikiEIP3000NProjector", Make<EikiEIP3000NProjector>},
    {"EikiLCX71Projector", Make<EikiLCX71Projector>},
    {"JVCRS1Projector", Make<JVCRS1Projector>},
    {"JVCRS20Projector", Make<JVCRS20Projector>},
    {"HitachiCPA100Projector", Make<HitachiCPA100Projector>},
    {"ProjectionDesignF20Projector", Make<ProjectionDesignF20Projector>},
    {"MitsubishiXD460Projector", Make<MitsubishiXD460Projector>},
    {"MitsubishiHD1000Projector", Make<MitsubishiHD1000Projector>},
    {"SanyoEF60Projector", Make<SanyoEF60Projector>},
    {"SanyoEF60TCPProjector", Make<SanyoEF60TCPProjector>},
    {"SanyoXP46Projector", Make<SanyoXP46Projector>},
    {"ToshibaTDPEW25Projector", Make<ToshibaTDPEW25Projector>},
    {"FakeProjector", Make<FakeProjector>},
    {"SimulatedProjector", Make<SimulatedProjectorConnection>},
};

// Each byte of the file is one character.
std::wstring Widen(std::string const &word)
{
  std::wstring wide;
  wide.reserve(word.size());
  for (unsigned char c : word)
  {
    wide.push_back(static_cast<wchar_t>(c));
  }
  return wide;
}
} // namespace

void ProjectorChooser::NameList::Grow()
{
  int const room = m_Room + 10;
  std::unique_ptr<std::wstring[]> names(new std::wstring[static_cast<size_t>(room)]);
  for (int i = 0; i < m_Count; ++i)
  {
    names[i] = std::move(m_Names[i]);
  }
  m_Names = std::move(names);
  m_Room = room;
}

void ProjectorChooser::NameList::Add(std::wstring const &name)
{
  m_Names[m_Count] = name;
  ++m_Count;
  // One place always stays free for the closing empty string.
  if (m_Count >= m_Room)
  {
    Grow();
  }
  m_Names[m_Count].clear();
}

ProjectorConnection *ProjectorChooser::GetProjectorConnection(char const *type)
{
  std::string const name = type ? type : "";
  for (auto const &row : DriverTable)
  {
    if (name == row.Type)
    {
      return row.Create();
    }
  }
  ExtensibleRS232Projector *driver = ExtensibleRS232Projector::New();
  if (driver)
  {
    driver->SetProjectorConfigFile(name);
  }
  return driver;
}

ProjectorConnection *ProjectorChooser::GetProjectorConnection()
{
  std::string type;
  ClassInitializer::Get("ProjectorType", type, "ProjectionDesignF3");
  return GetProjectorConnection(type.c_str());
}

std::string ProjectorChooser::GetSupportedProjectorsFileName()
{
  return std::string(DirectoryInitializer::GetInformationDirectoryName()) +
         "Projectors/SupportedProjectors.txt";
}

ProjectorChooser *ProjectorChooser::GetProjectorChooser()
{
  static std::atomic<bool> claimed{false};
  if (!claimed.exchange(true))
  {
    auto *chooser = new ProjectorChooser;
    m_ProjectorChooser = chooser;
    chooser->ReadSupportedProjectors();
    m_IsInitialized = true;
    return chooser;
  }
  // Another thread is reading the file.
  while (!m_IsInitialized)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return m_ProjectorChooser;
}

int ProjectorChooser::ReadSupportedProjectors()
{
  return ReadSupportedProjectors(GetSupportedProjectorsFileName());
}

int ProjectorChooser::ReadSupportedProjectors(std::string const &file)
{
  std::ifstream in(file, std::ios::binary);
  std::wstring previous;
  MakeEntry *entry = nullptr;
  std::string make;
  std::string model;
  std::string type;
  while (in >> make >> model >> type)
  {
    std::wstring const wideMake = Widen(make);
    if (!entry || wideMake != previous)
    {
      m_Makes.Add(wideMake);
      m_Entries.push_back(std::make_unique<MakeEntry>());
      entry = m_Entries.back().get();
    }
    entry->Models.Add(Widen(model));
    entry->Types.Add(Widen(type));
    previous = wideMake;
  }
  return 0;
}

ProjectorChooser::MakeEntry const *ProjectorChooser::FindMake(std::wstring const &make) const
{
  for (int i = 0; i < m_Makes.GetCount(); ++i)
  {
    if (m_Makes.Get()[i] == make)
    {
      return m_Entries[static_cast<size_t>(i)].get();
    }
  }
  return nullptr;
}

std::wstring ProjectorChooser::Translate(std::wstring const &make, std::wstring const &model) const
{
  // A make split over several runs of the file: every run is searched.
  for (int i = 0; i < m_Makes.GetCount(); ++i)
  {
    if (m_Makes.Get()[i] != make)
    {
      continue;
    }
    MakeEntry const &entry = *m_Entries[static_cast<size_t>(i)];
    for (int j = 0; j < entry.Models.GetCount(); ++j)
    {
      if (entry.Models.Get()[j] == model)
      {
        return entry.Types.Get()[j];
      }
    }
  }
  return L"UnknownProjector";
}

std::wstring const *ProjectorChooser::GetNamesOfProjectorMakes()
{
  return GetProjectorChooser()->m_Makes.Get();
}

int ProjectorChooser::GetNumberOfProjectorMakes()
{
  return GetProjectorChooser()->m_Makes.GetCount();
}

std::wstring const *ProjectorChooser::GetNamesOfProjectorModels(std::wstring make)
{
  MakeEntry const *entry = GetProjectorChooser()->FindMake(make);
  return entry ? entry->Models.Get() : nullptr;
}

int ProjectorChooser::GetNumberOfProjectorModels(std::wstring make)
{
  MakeEntry const *entry = GetProjectorChooser()->FindMake(make);
  return entry ? entry->Models.GetCount() : -1;
}

std::wstring ProjectorChooser::TranslateFullModelName(std::wstring const &make,
                                                      std::wstring const &model)
{
  return GetProjectorChooser()->Translate(make, model);
}

int ProjectorChooser::NocaseCmp(std::wstring const &a, std::wstring const &b)
{
  std::locale const locale;
  auto const &facet = std::use_facet<std::ctype<wchar_t>>(locale);
  size_t const n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
  {
    wchar_t const ua = facet.toupper(a[i]);
    wchar_t const ub = facet.toupper(b[i]);
    if (ua != ub)
    {
      return ua < ub ? -1 : 1;
    }
  }
  if (a.size() == b.size())
  {
    return 0;
  }
  return a.size() < b.size() ? -1 : 1;
}

int ProjectorChooser::GetNumStringsInArray(std::wstring const *array)
{
  int n = 0;
  while (array && !array[n].empty())
  {
    ++n;
  }
  return n;
}
} // namespace kvx
