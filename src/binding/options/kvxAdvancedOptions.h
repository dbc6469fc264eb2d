// kvx::AdvancedOptions is the list of engine settings the operator edits in
// the front end, kept in the variable file "AdvancedOptionsDF.props" of the
// configuration folder. Writing it also generates the key-value file
// "AdvancedOptions" beside it, which the settings store reads at the next
// start: one "name = value" line for each variable that differs from its
// default or asks to be written anyway.
//
//   auto options = kvx::MakeNew<kvx::AdvancedOptions>();
//   if (int err = options->Read()) ...;
//   options->SetNthVariable(0, changed);
//   if (int err = options->Write()) ...;
#ifndef kvxAdvancedOptions_h
#define kvxAdvancedOptions_h

#include "kvxAdvancedVariable.h"
#include "kvxDataFile.h"

#include <string>

namespace kvx
{
class AdvancedOptions : public DataFile
{
public:
  kvxTypeMacro(AdvancedOptions, DataFile);
  kvxNewMacro(AdvancedOptions);

  // The variable file, then the generated file (replaced whole, or left as
  // it was). 161 naming the variable, and neither file touched, when a
  // variable holds what either file could not read back; 23 when the
  // generated file cannot be written; 1 for an unknown type.
  int Write() override;
  // The base's reading, then only the last of variables of one name.
  int Read() override;
  // 0, or 161 with a text of its own: a value out of the variable's range,
  // an unknown type, or a line break, NUL or separator in any field.
  int WouldSettingNthVariableBeOK(int const &n, DataFileEntry const &entry) override;
  DataFileEntry *CreateNewVariable() const override { return new AdvancedVariable; }
  int WriteDataFileEntry(std::ostream &os, DataFileEntry const &entry) const override;
  int ReadDataFileEntry(std::string &line, DataFileEntry &entry) const override;
  void CopyDataFileEntry(DataFileEntry &to, DataFileEntry const &from) override;

  void OverwriteStandardOutputFile(std::string const &name) { m_StandardOutputFile = name; }
  std::string GetStandardOutputFile() const { return m_StandardOutputFile; }
  // Class-wide; read from "AdvancedOptionsVisibilityThreshold" at every
  // construction.
  static void SetVisibilityThreshold(int const &threshold);
  static int GetVisibilityThreshold();

  // The generated line of a variable ("name = value", arrays' elements each
  // followed by a blank), or empty when the variable is at its default and
  // not asked for; 1 for an unknown type; 161 naming the variable when the
  // settings store would not read the line back as written (a name or string
  // of more or less than one word, a name beginning with '#', an empty array,
  // NaN).
  static int GeneratedLine(AdvancedVariable const &variable, std::string &line);
  // Whether the variable gets a line in the generated file.
  static bool IsGenerated(AdvancedVariable const &variable);

protected:
  AdvancedOptions();
  ~AdvancedOptions() override = default;

private:
  // 161 naming the variable when a field holds what cannot be read back.
  int CheckReadableBack(DataFileEntry const &entry) const;
  static int CheckGeneratedLine(AdvancedVariable const &variable);
  // 161 naming the variable when a generated line would not read back, or
  // when two names the store compares equal have a line between them.
  int CheckGeneratedFile() const;

  std::string m_StandardOutputFile;

  kvxNoCopyMacro(AdvancedOptions);
};
} // namespace kvx

#endif
