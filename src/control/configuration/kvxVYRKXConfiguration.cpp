#include "kvxVYRKXConfiguration.h"

#include "kvxClock.h"
#include "kvxRegistry.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace kvx
{
namespace
{
using platform::Hive;
using platform::Registry;

// Byte budgets of the reads: numbers, the counting pass over the addresses,
// the addresses themselves and the result-file path.
constexpr size_t NumberBytes = 4;
constexpr size_t CountingBytes = 4096;
constexpr size_t NameBytes = 512;
constexpr size_t PathBytes = 1024;

std::mutex s_CreationMutex;

void Print(char const *text)
{
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// A query into `budget` bytes; true only on the call's success.
bool Query(char const *key, std::string const &name, size_t budget, Registry::ValueType &type,
           std::vector<uint8_t> &bytes)
{
  return Registry::QueryValue(Hive::CurrentUser, key, name, budget, type, bytes) ==
         Registry::QueryResult::Success;
}

// The bytes of a read as a wide string, up to the first terminator (the type
// is taken as it comes, as the original read did).
std::wstring AsWide(std::vector<uint8_t> const &bytes)
{
  std::wstring out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
  {
    uint32_t u = bytes[i] | (bytes[i + 1] << 8);
    if (u == 0)
    {
      break;
    }
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size())
    {
      uint32_t const low = bytes[i + 2] | (bytes[i + 3] << 8);
      if (low >= 0xDC00 && low < 0xE000)
      {
        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    out.push_back(static_cast<wchar_t>(u));
  }
  return out;
}

// The bytes of a read as a number, little-endian, over the default's bytes.
int AsNumber(std::vector<uint8_t> const &bytes, int value)
{
  uint32_t u = static_cast<uint32_t>(value);
  for (size_t b = 0; b < bytes.size() && b < 4; ++b)
  {
    u = (u & ~(0xFFu << (8 * b))) | (static_cast<uint32_t>(bytes[b]) << (8 * b));
  }
  int32_t out;
  std::memcpy(&out, &u, sizeof out);
  return out;
}

std::string LanName(int k)
{
  return "LanName" + std::to_string(k);
}
} // namespace

char const *const VYRKXConfiguration::LanSettingsKey =
    "Software\\Vyr Projector Toolchest\\LanSettings";
char const *const VYRKXConfiguration::TandemtrimKey =
    "Software\\Vyr Projector Toolchest\\Tandemtrim";

std::atomic<VYRKXConfiguration *> VYRKXConfiguration::m_VYRKXConfiguration{nullptr};
std::atomic<bool> VYRKXConfiguration::m_bIsInitialized{false};

VYRKXConfiguration::~VYRKXConfiguration()
{
  m_bIsInitialized = false;
}

VYRKXConfiguration *VYRKXConfiguration::GetVYRKXConfiguration()
{
  VYRKXConfiguration *object = m_VYRKXConfiguration.load();
  if (object && m_bIsInitialized)
  {
    return object;
  }
  bool creator = false;
  {
    std::lock_guard<std::mutex> lock(s_CreationMutex);
    object = m_VYRKXConfiguration.load();
    if (!object)
    {
      object = new VYRKXConfiguration;
      m_VYRKXConfiguration = object;
      creator = true;
    }
  }
  if (creator)
  {
    object->ReadConfiguration();
    m_bIsInitialized = true;
    return object;
  }
  while (!m_bIsInitialized)
  {
    Clock::SleepFor(20);
  }
  return object;
}

void VYRKXConfiguration::DeleteVYRKXConfiguration()
{
  std::lock_guard<std::mutex> lock(s_CreationMutex);
  delete m_VYRKXConfiguration.exchange(nullptr);
}

int VYRKXConfiguration::ReadConfiguration()
{
  // Both keys or nothing; they are only read, so there is nothing to close.
  if (!Registry::OpenKey(Hive::CurrentUser, LanSettingsKey) ||
      !Registry::OpenKey(Hive::CurrentUser, TandemtrimKey))
  {
    return 0;
  }
  Registry::ValueType type = Registry::ValueType::Binary;
  std::vector<uint8_t> bytes;
  if (!Query(LanSettingsKey, "NumberOfProjector", NumberBytes, type, bytes))
  {
    Print("Unable to Load Registry Key Value NumberOfProjector\n");
    return 0;
  }
  if (type != Registry::ValueType::Dword)
  {
    return 0;
  }
  m_NumberOfProjectors = AsNumber(bytes, 0);
  char line[128];
  std::snprintf(line, sizeof line, "Number of Projectors %i\n", m_NumberOfProjectors);
  Print(line);

  int found = 0;
  for (int k = 1;; ++k)
  {
    if (!Query(LanSettingsKey, LanName(k), CountingBytes, type, bytes))
    {
      break;
    }
    ++found;
    if (k == m_NumberOfProjectors)
    {
      break;
    }
  }
  m_Addresses.assign(static_cast<size_t>(found) + 1, std::wstring());
  m_AddressesRead = true;
  for (int k = 1; k <= found; ++k)
  {
    if (!Query(LanSettingsKey, LanName(k), NameBytes, type, bytes))
    {
      break;
    }
    m_Addresses[static_cast<size_t>(k - 1)] = AsWide(bytes);
    if (k == m_NumberOfProjectors)
    {
      break;
    }
  }

  auto readTandemtrim = [&](char const *name, size_t budget)
  {
    if (Query(TandemtrimKey, name, budget, type, bytes))
    {
      return true;
    }
    std::snprintf(line, sizeof line, "Unable to Load Registry Key %s\n", name);
    Print(line);
    return false;
  };
  auto report = [&](char const *label, int value)
  {
    // The first number is the query's result, the success code.
    std::snprintf(line, sizeof line, "%s %i %i \n", label, 0, value);
    Print(line);
  };
  if (!readTandemtrim("OutputDirectory", PathBytes))
  {
    return 0;
  }
  m_OutputFilename = AsWide(bytes);
  if (!readTandemtrim("Camera", NameBytes))
  {
    return 0;
  }
  m_Camera = AsWide(bytes);
  if (!readTandemtrim("ImageBoundary", NumberBytes))
  {
    return 0;
  }
  m_ImageBoundaryType = AsNumber(bytes, m_ImageBoundaryType);
  report("ImageBoundary", m_ImageBoundaryType);
  if (!readTandemtrim("MasterProjector", NumberBytes))
  {
    return 0;
  }
  int const master = AsNumber(bytes, m_MasterProjector + 1);
  m_MasterProjector = master - 1;
  report("Master Projector", master);
  if (!readTandemtrim("RatioWidth", NumberBytes))
  {
    return 0;
  }
  m_RatioWidth = AsNumber(bytes, m_RatioWidth);
  report("RatioWidth", m_RatioWidth);
  if (!readTandemtrim("RatioHeight", NumberBytes))
  {
    return 0;
  }
  m_RatioHeight = AsNumber(bytes, m_RatioHeight);
  report("RatioHeight", m_RatioHeight);
  return 0;
}

std::wstring const *VYRKXConfiguration::GetAddressesOfProjectors()
{
  VYRKXConfiguration const *c = GetVYRKXConfiguration();
  return c->m_AddressesRead ? c->m_Addresses.data() : nullptr;
}

int VYRKXConfiguration::GetNumberOfProjectorAddresses()
{
  return GetVYRKXConfiguration()->m_NumberOfProjectors;
}

int VYRKXConfiguration::GetImageBoundaryType()
{
  return GetVYRKXConfiguration()->m_ImageBoundaryType;
}

int VYRKXConfiguration::GetMasterProjector()
{
  return GetVYRKXConfiguration()->m_MasterProjector;
}

int VYRKXConfiguration::GetRatioWidth()
{
  return GetVYRKXConfiguration()->m_RatioWidth;
}

int VYRKXConfiguration::GetRatioHeight()
{
  return GetVYRKXConfiguration()->m_RatioHeight;
}

std::wstring VYRKXConfiguration::GetCamera()
{
  return GetVYRKXConfiguration()->m_Camera;
}

std::wstring VYRKXConfiguration::GetOutputFilename()
{
  return GetVYRKXConfiguration()->m_OutputFilename;
}
} // namespace kvx
