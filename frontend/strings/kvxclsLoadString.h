// kvx::frontend::clsLoadString is the string library of one culture: the
// catalog file "Tandemtrim.resources" of the culture's folder, which answers
// a numeric string ID with its text. The catalog is plain UTF-8 text, one
// "<id>=<text>" line per string; "\n" in a text is a line feed, "\r" a
// carriage return, "\\" a backslash; "&" marks an access key as in every
// caption; lines starting with "#" and empty lines are comments. A line of
// any other form, or an ID given twice, makes the whole file unloadable.
//
//   kvx::frontend::clsLoadString strings;
//   if (strings.LoadResDll(kvx::frontend::StringLibraryPath(language)))
//     title = strings.LoadResString(1);
#ifndef kvxclsLoadString_h
#define kvxclsLoadString_h

#include <cstdint>
#include <map>
#include <string>

namespace kvx
{
namespace frontend
{
class clsLoadString
{
public:
  // The buffer a text is read into, in characters; a text comes back cut to
  // one character less (the buffer keeps its terminator).
  int32_t GetBufferSize() const { return m_BufferSize; }
  void SetBufferSize(int32_t size) { m_BufferSize = size; }

  // Loads the catalog at path; on success it replaces the one held before,
  // on failure (false) the one held before stays.
  bool LoadResDll(std::string const &path);
  // Forgets the catalog; always true.
  bool FreeResDll();
  bool IsLoaded() const { return m_Loaded; }

  // The text of the ID, cut to the buffer; empty when no catalog is held or
  // it has no such ID.
  std::string LoadResString(int32_t id) const;

  // Reads a catalog's text; false (with the line number) when it is damaged.
  static bool ParseCatalog(std::string const &text, std::map<int32_t, std::string> &strings,
                           int &badLine);

private:
  int32_t m_BufferSize = 1024;
  bool m_Loaded = false;
  std::map<int32_t, std::string> m_Strings;
};
} // namespace frontend
} // namespace kvx

#endif
