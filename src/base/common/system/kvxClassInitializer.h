// kvx::ClassInitializer is the process-wide configuration store. At library
// load it reads, in this order, the key-value files
//   configuration dir + "Initialization", information dir + "Initialization",
//   configuration dir + "AdvancedOptions", configuration dir + "AdvancedOptionsOverride"
// (directories from kvx::DirectoryInitializer, relative to the executable).
// A line is "Key = value" or "Key = v1 v2 ..."; "#" starts a comment line;
// keys compare without regard to case; the last line naming a key wins.
//
//   int n;
//   kvx::ClassInitializer::Get("MaxNumSpotsInSpotPatternX", n, 30, 2, 30);
//   bool edge;
//   kvx::ClassInitializer::Get("EnableEdgeBlend", edge, true, false, true);
//
// Numbers follow the system's C conversions: a word reads as 0, 2.9 as 2 for an
// int; a bool is true only when its int value (clamped to 0..1) is 1, so "-1"
// and "true" are false. A number key whose value is not a number is read that
// way and logged as a warning naming the key and the file. Values are clamped:
// above the maximum gives the maximum, then below the minimum the minimum; a
// file's value that is clamped is logged (once per key) with the value used.
// Every Get returns 1 when a line named the key, else 0 (value = clamped default).
//
// Texts and arrays handed out through char*, char** and int*/float* pointers
// are allocated with new[] and freed by the caller with delete[] (each text of
// a text array too); FreeStrings does both for a text array. The std::string
// and std::vector forms need no freeing.
//
// Tests point the store at their own files with ReInitialize(file) (one file)
// or InitializeFromDirectory(binaryDir) (the four files relative to a folder
// laid out like an installation: binaryDir/../HKT/Config/...).
#ifndef kvxClassInitializer_h
#define kvxClassInitializer_h

#include "kvxDirectoryInitializer.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kvx
{
class ClassInitializer : public DirectoryInitializer
{
public:
  kvxTypeMacro(ClassInitializer, DirectoryInitializer);
  // A new store, initialised for the executable (directories and files).
  static ClassInitializer *New();
  // The one store of the process.
  static ClassInitializer *GetInstance();

  // Initialises the store for the module `moduleName` ("KVXWrapper.dll"):
  // only when no configuration line was read yet, the directories are set
  // from that module's folder and the files read from there.
  static void Initialize(char const *moduleName);
  // Empties the store, sets the directories from `binaryDirectory` as if it
  // were the module's folder, and reads the four files from there. For tests
  // and tools. Returns the number of files read.
  static int InitializeFromDirectory(char const *binaryDirectory);
  // Empties the store and reads the one file `fileName` (full path). The
  // directories are kept.
  static void ReInitialize(char const *fileName);
  // Appends the lines of one more file, which so override earlier ones.
  static void ConcatenatedInitialize(char const *fileName);

  // key, value (out), default, minimum, maximum.
  static int Get(char const *const key, double &value, double const &def, double const &min,
                 double const &max);
  static int Get(char const *const key, float &value, float const &def, float const &min,
                 float const &max);
  static int Get(char const *const key, int &value, int const &def, int const &min, int const &max);
  // The minimum and maximum are not used: the value is read as an int in 0..1.
  static int Get(char const *const key, bool &value, bool const &def, bool const &min,
                 bool const &max);
  // A new copy of the value (delete[]); a copy of `def` when no line names it.
  static int Get(char const *const key, char *&value, char const *const def);
  static int Get(char const *const key, std::string &value, std::string const &def);
  // The values after "=" of the last line naming the key; null and 0 when none.
  static int Get(char const *const key, char **&values, int &count);
  static int Get(char const *const key, int *&values, int &count);
  static int Get(char const *const key, float *&values, int &count);
  static int Get(char const *const key, std::vector<std::string> &values);
  static int Get(char const *const key, std::vector<int> &values);
  static int Get(char const *const key, std::vector<float> &values);
  static void FreeStrings(char **values, int count);

  // What the classes asked of the store: every key any Get of the process
  // named (as first asked, kept when the store is emptied), and every key the
  // files read give, with the file of its last line. kvx-calibrate tells from them the keys that
  // no class reads.
  static std::vector<std::string> GetAskedKeys();
  struct GivenKey
  {
    std::string Key;
    std::string File;
  };
  static std::vector<GivenKey> GetGivenKeys();

  // Reads "ReportGets" (default false): when set, every Get logs key and value.
  static void GetReportGets();
  static bool GetReportGetsFlag();
  static int GetNumberOfLines();
  static void PrintMe(std::ostream &os);
  // Releases the store; the next use creates a new one.
  static void CleanUp();

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  ClassInitializer();
  ~ClassInitializer() override;

  static void Initialize(ClassInitializer *store, char const *moduleName);
  // Empties the store.
  void Reset();
  // Appends one file's lines; 1 when the file existed and was read, else 0.
  int ParseInputFile(char const *const fileName);
  // Reads the four files; the number read.
  int ReadConfigurationFiles();

  struct TokenLine
  {
    std::vector<std::string> Tokens;
    int File; // index into m_Files
  };
  // The line's value when it names `key` (at least three tokens, first token
  // equal ignoring case), else null.
  static std::string const *Match(TokenLine const &line, char const *key);
  // The number query behind the int, float, double and bool forms: the last
  // line naming `key` wins, then the value is clamped.
  template <class T>
  int ReadNumber(char const *const key, T &value, T def, T min, T max,
                 T (*convert)(std::string const &)) const;
  template <class T>
  static int GetNumber(char const *const key, T &value, T const &def, T const &min, T const &max,
                       T (*convert)(std::string const &));
  // The list query behind the int and float list forms.
  template <class T>
  static int GetNumbers(char const *const key, std::vector<T> &values,
                        T (*convert)(std::string const &));
  // Logs a warning when `text` of `line` is not a number.
  void CheckNumber(char const *key, TokenLine const &line, std::string const &text) const;
  // Notes that a Get asked for `key`.
  void Asked(char const *key) const;
  // Logs once per key that a file's value `text` was clamped to `used`.
  template <class T>
  void ReportClamped(char const *key, TokenLine const &line, std::string const &text, T used, T min,
                     T max) const;

  std::vector<TokenLine> m_Lines;
  std::vector<std::string> m_Files;
  bool m_ReportGets = false;
  // The keys asked for and those whose clamping was logged, in lower case.
  mutable std::mutex m_AskedMutex;
  mutable std::map<std::string, std::string> m_Asked;
  mutable std::set<std::string> m_Clamped;

  static ClassInitializer *m_InitData;

private:
  kvxNoCopyMacro(ClassInitializer);
};
} // namespace kvx

#endif
