// kvx::DataFile is a text file of named, typed variables (kvx::DataFileEntry),
// one a line, the fields of a line separated by "###" and the elements of an
// array by "@@@":
//
//   #DataFile
//
//   FileVersion###1
//   DoubleArray###Offsets###2@@@1.5@@@2###
//
// The advanced options of the front end derive from it: they supply their own
// variable class (CreateNewVariable, Read/WriteDataFileEntry,
// CopyDataFileEntry), validate every change (WouldSettingNthVariableBeOK) and
// keep a header of their own.
//
//   auto file = kvx::MakeNew<kvx::DataFile>();
//   file->SetFileName(path);
//   if (int err = file->Read()) ...;
#ifndef kvxDataFile_h
#define kvxDataFile_h

#include "kvxDataFileEntry.h"
#include "kvxIOBase.h"

#include <memory>
#include <vector>

namespace kvx
{
class DataFile : public IOBase
{
public:
  kvxTypeMacro(DataFile, IOBase);
  kvxNewMacro(DataFile);

  // Writes the header, the version line and one line per variable, stopping
  // at the first variable that cannot be written (whose code is returned; the
  // file on disk then stays as it was). A variable the format cannot hold
  // cannot be written: 161, logged, when its name or value holds the field
  // separator or a line end or ends in the separator's first characters
  // ("a#" before "###"), or an element of a text array does so with the
  // array separator. Clears the edited flag.
  virtual int Write();
  // Adds the variables of the file to those already held. The first
  // significant line must be the version line (else 161 "First Line of File
  // should be file version"); a line that does not parse logs "Cannot parse: "
  // with the rest of the line and ends the read with its code, the variables
  // read before it kept. Clears the edited flag.
  virtual int Read();
  // 0 when variable n may become `entry`; derived files refuse with a code.
  virtual int WouldSettingNthVariableBeOK(int const &n, DataFileEntry const &entry);
  // A new variable of this file's kind, owned by the caller.
  virtual DataFileEntry *CreateNewVariable() const;
  // Type name, name and data text, each followed by the field separator.
  virtual int WriteDataFileEntry(std::ostream &os, DataFileEntry const &entry) const;
  // The fields of one line into `entry`; `line` keeps what was not consumed.
  virtual int ReadDataFileEntry(std::string &line, DataFileEntry &entry) const;
  virtual void CopyDataFileEntry(DataFileEntry &to, DataFileEntry const &from);

  unsigned int GetNumVariables() const { return static_cast<unsigned int>(m_Variables.size()); }
  // Variable n; out of range an empty variable (and an error line).
  DataFileEntry const &GetNthVariable(int const &n) const;
  DataFileEntry &GetNthVariable(int const &n);
  bool GetIsEdited() const { return m_IsEdited; }

  // Appends a copy when WouldSettingNthVariableBeOK allows it (else its code).
  int AddVariable(DataFileEntry const &entry);
  // Replaces variable n when allowed and marks the file edited; 169 when
  // there is no variable n.
  int SetNthVariable(int const &n, DataFileEntry const &entry);

  std::string GetFieldSeperator() const { return m_FieldSeperator; }
  std::string GetArraySeperator() const { return m_ArraySeperator; }
  std::string GetHeader() const { return m_Header; }
  float GetFileVersion() const { return m_FileVersion; }

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  DataFile();
  ~DataFile() override;

  // The position of the first separator in the text, or its length.
  static size_t FindEndofFirstToken(std::string const &text, std::string const &separator);
  // Cuts the text up to the first separator into `token` and keeps what
  // follows; 161 "No moreTokensToParse" for an empty text.
  static int GetNextTokenAndIncrement(std::string &text, std::string &token,
                                      std::string const &separator);
  int GetNextTokenAndIncrement(std::string &text, std::string &token) const
  {
    return GetNextTokenAndIncrement(text, token, m_FieldSeperator);
  }
  // Reduces variables of one name to one: the first (false) or the last
  // (true), the kept ones in file order.
  virtual void PruneDuplicates(bool keepLast);

  std::vector<std::unique_ptr<DataFileEntry>> m_Variables;
  std::string m_FieldSeperator = "###";
  std::string m_ArraySeperator = "@@@";
  std::string m_Header = "#DataFile\n";
  float m_FileVersion = 1.0f;
  bool m_IsEdited = false;

  kvxNoCopyMacro(DataFile);
};
} // namespace kvx

#endif
