#include "kvxClassInitializer.h"

#include "kvxOutputFile.h"
#include "kvxUtil.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <strings.h>

// ReportGets lines go to the log as console messages.
#define kvxReportGetMacro(x) kvxLogLineMacro("Message:", ::kvx::OutputFile::ConsoleMessage, x)

namespace kvx
{
ClassInitializer *ClassInitializer::m_InitData = nullptr;

namespace
{
// Settings whose values are passwords or login words: ReportGets shows them
// masked.
bool IsSecretKey(char const *key)
{
  for (char const *secret : {"SanyoEF60TCP_Password", "BarcoFTPLogin", "VistaSpyderFTPLogin"})
  {
    if (key && ::strcasecmp(key, secret) == 0)
    {
      return true;
    }
  }
  return false;
}

// The C library's text-to-double, except that a value that is not a number
// at all (NaN) reads as 0, as a word does.
double ToDouble(std::string const &text)
{
  double const v = std::strtod(text.c_str(), nullptr);
  return std::isnan(v) ? 0.0 : v;
}

// The C library's text-to-int ("2.9" gives 2, a word 0), saturated to the int
// range instead of overflowing.
int ToInt(std::string const &text)
{
  long long const v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > INT_MAX)
  {
    return INT_MAX;
  }
  if (v < INT_MIN)
  {
    return INT_MIN;
  }
  return static_cast<int>(v);
}

float ToFloat(std::string const &text)
{
  return static_cast<float>(ToDouble(text));
}

bool IsNumber(std::string const &text)
{
  char const *begin = text.c_str();
  char *end = nullptr;
  errno = 0;
  double const v = std::strtod(begin, &end);
  return end != begin && *end == '\0' && !std::isnan(v);
}

char *NewText(std::string const &text)
{
  char *copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

template <class T> void Clamp(T &value, T const &min, T const &max)
{
  if (value > max)
  {
    value = max;
  }
  if (value < min)
  {
    value = min;
  }
}

// Creates the store at library load for the executable and reads ReportGets.
class ClassInitializerCleanup
{
public:
  ClassInitializerCleanup()
  {
    ClassInitializer::GetInstance();
    ClassInitializer::GetReportGets();
  }
  ~ClassInitializerCleanup() { ClassInitializer::CleanUp(); }
};

ClassInitializerCleanup LibraryStore;
} // namespace

ClassInitializer::ClassInitializer()
{
  Initialize(this, nullptr);
}

ClassInitializer::~ClassInitializer() = default;

ClassInitializer *ClassInitializer::New()
{
  return new (std::nothrow) ClassInitializer;
}

ClassInitializer *ClassInitializer::GetInstance()
{
  // Created on first use, so that a query made while libraries load finds the
  // store whatever the order of static initialisation.
  if (!m_InitData)
  {
    m_InitData = New();
  }
  return m_InitData;
}

void ClassInitializer::CleanUp()
{
  if (m_InitData)
  {
    ClassInitializer *store = m_InitData;
    m_InitData = nullptr;
    store->Release();
  }
}

void ClassInitializer::Initialize(char const *moduleName)
{
  Initialize(GetInstance(), moduleName);
}

void ClassInitializer::Initialize(ClassInitializer *store, char const *moduleName)
{
  if (!store || !store->m_Lines.empty())
  {
    return;
  }
  store->InitDirectoriesAndFiles(moduleName);
  store->ReadConfigurationFiles();
}

int ClassInitializer::InitializeFromDirectory(char const *binaryDirectory)
{
  ClassInitializer *store = GetInstance();
  if (!store)
  {
    return 0;
  }
  store->Reset();
  store->InitDirectoriesFromBinaryDirectory(binaryDirectory);
  return store->ReadConfigurationFiles();
}

int ClassInitializer::ReadConfigurationFiles()
{
  std::string const config = m_ConfigDirectory;
  std::string const information = m_InformationDirectory;
  int read = 0;
  read += ParseInputFile((config + "Initialization").c_str());
  read += ParseInputFile((information + "Initialization").c_str());
  read += ParseInputFile((config + "AdvancedOptions").c_str());
  read += ParseInputFile((config + "AdvancedOptions" + "Override").c_str());
  return read;
}

void ClassInitializer::ReInitialize(char const *fileName)
{
  if (ClassInitializer *store = GetInstance())
  {
    store->Reset();
    store->ParseInputFile(fileName);
  }
}

void ClassInitializer::ConcatenatedInitialize(char const *fileName)
{
  if (ClassInitializer *store = GetInstance())
  {
    store->ParseInputFile(fileName);
  }
}

void ClassInitializer::Reset()
{
  m_Lines.clear();
  m_Files.clear();
  // The keys asked stay: which keys the classes read does not change.
  std::lock_guard<std::mutex> lock(m_AskedMutex);
  m_Clamped.clear();
}

int ClassInitializer::ParseInputFile(char const *const fileName)
{
  if (!exist_file(fileName))
  {
    return 0;
  }
  char **lines = nullptr;
  int count = 0;
  ParseFileToLines(fileName, &lines, &count);
  int const file = static_cast<int>(m_Files.size());
  m_Files.emplace_back(fileName);
  for (int i = 0; i < count; ++i)
  {
    char **tokens = nullptr;
    int n = 0;
    parse_string_to_tokens(lines[i], nullptr, &tokens, &n);
    std::free(lines[i]);
    if (n > 0 && tokens[0][0] != '#')
    {
      TokenLine line;
      line.File = file;
      line.Tokens.reserve(static_cast<std::size_t>(n));
      for (int t = 0; t < n; ++t)
      {
        line.Tokens.emplace_back(tokens[t]);
      }
      m_Lines.push_back(std::move(line));
    }
    for (int t = 0; t < n; ++t)
    {
      free_mem(tokens[t]);
    }
    std::free(tokens);
  }
  free_mem(lines);
  return 1;
}

std::string const *ClassInitializer::Match(TokenLine const &line, char const *key)
{
  // The second token (normally "=") is not examined.
  if (!key || line.Tokens.size() < 3 || strcasecmp(line.Tokens[0].c_str(), key) != 0)
  {
    return nullptr;
  }
  return &line.Tokens[2];
}

void ClassInitializer::CheckNumber(char const *key, TokenLine const &line,
                                   std::string const &text) const
{
  if (!IsNumber(text))
  {
    std::string const file =
        line.File >= 0 && line.File < static_cast<int>(m_Files.size()) ? m_Files[line.File] : "";
    kvxWarningMacro(<< "Value \"" << text << "\" of key " << key << " in " << file
                    << " is not a number; it reads as " << ToDouble(text));
  }
}

namespace
{
constexpr size_t MaxAskedKeys = 8192;

std::string LowerKey(char const *key)
{
  std::string lower = key ? key : "";
  for (char &c : lower)
  {
    c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower;
}
} // namespace

void ClassInitializer::Asked(char const *key) const
{
  if (!key)
  {
    return;
  }
  std::lock_guard<std::mutex> lock(m_AskedMutex);
  // Bounded: the system's classes ask for far fewer, a caller passing
  // outside words (a fuzzer) may ask for any number.
  if (m_Asked.size() < MaxAskedKeys)
  {
    m_Asked.emplace(LowerKey(key), key);
  }
}

std::vector<std::string> ClassInitializer::GetAskedKeys()
{
  std::vector<std::string> keys;
  if (ClassInitializer const *store = GetInstance())
  {
    std::lock_guard<std::mutex> lock(store->m_AskedMutex);
    for (auto const &asked : store->m_Asked)
    {
      keys.push_back(asked.second);
    }
  }
  return keys;
}

std::vector<ClassInitializer::GivenKey> ClassInitializer::GetGivenKeys()
{
  std::map<std::string, GivenKey> given;
  if (ClassInitializer const *store = GetInstance())
  {
    for (TokenLine const &line : store->m_Lines)
    {
      if (!line.Tokens.empty())
      {
        std::string const file =
            line.File >= 0 && line.File < static_cast<int>(store->m_Files.size())
                ? store->m_Files[line.File]
                : "";
        given[LowerKey(line.Tokens[0].c_str())] = GivenKey{line.Tokens[0], file};
      }
    }
  }
  std::vector<GivenKey> keys;
  for (auto const &key : given)
  {
    keys.push_back(key.second);
  }
  return keys;
}

template <class T>
void ClassInitializer::ReportClamped(char const *key, TokenLine const &line,
                                     std::string const &text, T used, T min, T max) const
{
  {
    std::lock_guard<std::mutex> lock(m_AskedMutex);
    if (!m_Clamped.insert(LowerKey(key)).second)
    {
      return;
    }
  }
  std::string const file =
      line.File >= 0 && line.File < static_cast<int>(m_Files.size()) ? m_Files[line.File] : "";
  kvxWarningMacro(<< "Value \"" << text << "\" of key " << key << " in " << file << " lies outside "
                  << min << ".." << max << "; " << used << " is used");
}

template <class T>
int ClassInitializer::ReadNumber(char const *const key, T &value, T def, T min, T max,
                                 T (*convert)(std::string const &)) const
{
  Asked(key);
  int found = 0;
  value = def;
  TokenLine const *last = nullptr;
  for (TokenLine const &line : m_Lines)
  {
    if (std::string const *text = Match(line, key))
    {
      CheckNumber(key, line, *text);
      value = convert(*text);
      found = 1;
      last = &line;
    }
  }
  T const read = value;
  Clamp(value, min, max);
  if (last && !(value == read))
  {
    ReportClamped(key, *last, last->Tokens[2], value, min, max);
  }
  if (m_ReportGets)
  {
    kvxReportGetMacro(<< key << ":" << value);
  }
  return found;
}

template <class T>
int ClassInitializer::GetNumber(char const *const key, T &value, T const &def, T const &min,
                                T const &max, T (*convert)(std::string const &))
{
  ClassInitializer const *store = GetInstance();
  if (!store)
  {
    value = def;
    Clamp(value, min, max);
    return 0;
  }
  return store->ReadNumber(key, value, def, min, max, convert);
}

int ClassInitializer::Get(char const *const key, double &value, double const &def,
                          double const &min, double const &max)
{
  return GetNumber(key, value, def, min, max, &ToDouble);
}

int ClassInitializer::Get(char const *const key, float &value, float const &def, float const &min,
                          float const &max)
{
  return GetNumber(key, value, def, min, max, &ToFloat);
}

int ClassInitializer::Get(char const *const key, int &value, int const &def, int const &min,
                          int const &max)
{
  return GetNumber(key, value, def, min, max, &ToInt);
}

int ClassInitializer::Get(char const *const key, bool &value, bool const &def, bool const &,
                          bool const &)
{
  ClassInitializer const *store = GetInstance();
  int v = def ? 1 : 0;
  int found = 0;
  if (store)
  {
    found = store->ReadNumber(key, v, def ? 1 : 0, 0, 1, &ToInt);
  }
  value = v == 1;
  if (store && store->m_ReportGets)
  {
    kvxReportGetMacro(<< key << ":" << (value ? 1 : 0));
  }
  return found;
}

int ClassInitializer::Get(char const *const key, std::string &value, std::string const &def)
{
  ClassInitializer const *store = GetInstance();
  int found = 0;
  value = def;
  if (store)
  {
    store->Asked(key);
    for (TokenLine const &line : store->m_Lines)
    {
      if (std::string const *text = Match(line, key))
      {
        value = *text;
        found = 1;
      }
    }
    if (store->m_ReportGets)
    {
      kvxReportGetMacro(<< key << ":" << (IsSecretKey(key) ? std::string("********") : value));
    }
  }
  return found;
}

int ClassInitializer::Get(char const *const key, char *&value, char const *const def)
{
  std::string text;
  int const found = Get(key, text, std::string(def ? def : ""));
  value = NewText(text);
  return found;
}

int ClassInitializer::Get(char const *const key, std::vector<std::string> &values)
{
  ClassInitializer const *store = GetInstance();
  int found = 0;
  values.clear();
  if (store)
  {
    store->Asked(key);
    for (TokenLine const &line : store->m_Lines)
    {
      if (Match(line, key))
      {
        values.assign(line.Tokens.begin() + 2, line.Tokens.end());
        found = 1;
      }
    }
    if (store->m_ReportGets)
    {
      kvxReportGetMacro(<< key << ":" << static_cast<void const *>(values.data()));
    }
  }
  return found;
}

template <class T>
int ClassInitializer::GetNumbers(char const *const key, std::vector<T> &values,
                                 T (*convert)(std::string const &))
{
  ClassInitializer const *store = GetInstance();
  int found = 0;
  values.clear();
  if (store)
  {
    store->Asked(key);
    for (TokenLine const &line : store->m_Lines)
    {
      if (Match(line, key))
      {
        values.clear();
        for (std::size_t t = 2; t < line.Tokens.size(); ++t)
        {
          store->CheckNumber(key, line, line.Tokens[t]);
          values.push_back(convert(line.Tokens[t]));
        }
        found = 1;
      }
    }
    if (store->m_ReportGets)
    {
      kvxReportGetMacro(<< key << ":" << static_cast<void const *>(values.data()));
    }
  }
  return found;
}

int ClassInitializer::Get(char const *const key, std::vector<int> &values)
{
  return GetNumbers(key, values, &ToInt);
}

int ClassInitializer::Get(char const *const key, std::vector<float> &values)
{
  return GetNumbers(key, values, &ToFloat);
}

int ClassInitializer::Get(char const *const key, char **&values, int &count)
{
  std::vector<std::string> found;
  int const result = Get(key, found);
  values = nullptr;
  count = 0;
  if (result)
  {
    count = static_cast<int>(found.size());
    values = new char *[found.size()];
    for (std::size_t i = 0; i < found.size(); ++i)
    {
      values[i] = NewText(found[i]);
    }
  }
  return result;
}

int ClassInitializer::Get(char const *const key, int *&values, int &count)
{
  std::vector<int> found;
  int const result = Get(key, found);
  values = nullptr;
  count = 0;
  if (result)
  {
    count = static_cast<int>(found.size());
    values = new int[found.size()];
    std::copy(found.begin(), found.end(), values);
  }
  return result;
}

int ClassInitializer::Get(char const *const key, float *&values, int &count)
{
  std::vector<float> found;
  int const result = Get(key, found);
  values = nullptr;
  count = 0;
  if (result)
  {
    count = static_cast<int>(found.size());
    values = new float[found.size()];
    std::copy(found.begin(), found.end(), values);
  }
  return result;
}

void ClassInitializer::FreeStrings(char **values, int count)
{
  if (!values)
  {
    return;
  }
  for (int i = 0; i < count; ++i)
  {
    delete[] values[i];
  }
  delete[] values;
}

void ClassInitializer::GetReportGets()
{
  if (ClassInitializer *store = GetInstance())
  {
    bool report = false;
    // Read with reporting off, so the switch itself is not reported half-way.
    store->m_ReportGets = false;
    Get("ReportGets", report, false, false, true);
    store->m_ReportGets = report;
  }
}

bool ClassInitializer::GetReportGetsFlag()
{
  ClassInitializer const *store = GetInstance();
  return store && store->m_ReportGets;
}

int ClassInitializer::GetNumberOfLines()
{
  ClassInitializer const *store = GetInstance();
  return store ? static_cast<int>(store->m_Lines.size()) : 0;
}

void ClassInitializer::PrintMe(std::ostream &os)
{
  if (ClassInitializer const *store = GetInstance())
  {
    store->Print(os);
  }
}

void ClassInitializer::PrintSelf(std::ostream &os, Indent indent) const
{
  DirectoryInitializer::PrintSelf(os, indent);
  for (TokenLine const &line : m_Lines)
  {
    os << indent;
    for (std::string const &token : line.Tokens)
    {
      os << token << " ";
    }
    os << "\n";
  }
}
} // namespace kvx
