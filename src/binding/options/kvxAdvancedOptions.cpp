#include "kvxAdvancedOptions.h"

#include "kvxClassInitializer.h"
#include "kvxDirectoryInitializer.h"
#include "kvxErrorCode.h"
#include "kvxErrorHelper.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace kvx
{
namespace
{
// Shared by all instances; kept out of the library's exported symbols.
int VisibilityThreshold = 10;

bool HoldsLineBreakOrNul(std::string const &text)
{
  return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

int Refused(DataFileEntry const &entry, char const *what)
{
  std::string const text = "Variable " + entry.GetName() + ": " + what;
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, text.c_str());
}

// The settings store splits a line at these and stops at a NUL; a name or a
// value holding one is not what it reads back.
bool IsOneToken(std::string const &text)
{
  return !text.empty() && text.find_first_of(std::string(" \t\r\n\0", 5)) == std::string::npos;
}

bool SameIgnoringCase(std::string const &a, std::string const &b)
{
  auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size())
  {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (lower(a[i]) != lower(b[i]))
    {
      return false;
    }
  }
  return true;
}

// A number token; false leaves the value as it was.
bool ParseNumber(std::string const &token, double &value)
{
  std::istringstream in(token);
  double v = 0.0;
  if (!(in >> v))
  {
    return false;
  }
  value = v;
  return true;
}
} // namespace

AdvancedOptions::AdvancedOptions()
{
  std::string const config = DirectoryInitializer::GetConfigDirectoryName();
  m_FileName = config + "AdvancedOptions" + "DF.props";
  m_StandardOutputFile = config + "AdvancedOptions";
  m_Header = "#ZOK Advanced Options file\n"
             "# type, var name, value, default value, min, max, description, visibility \n"
             "# write to output file if var is default\n";
  ClassInitializer::Get("AdvancedOptionsVisibilityThreshold", VisibilityThreshold, 10, -10000,
                        10000);
}

void AdvancedOptions::SetVisibilityThreshold(int const &threshold)
{
  VisibilityThreshold = threshold;
}

int AdvancedOptions::GetVisibilityThreshold()
{
  return VisibilityThreshold;
}

int AdvancedOptions::CheckReadableBack(DataFileEntry const &entry) const
{
  auto const *variable = dynamic_cast<AdvancedVariable const *>(&entry);
  std::string const fields[] = {entry.GetName(), entry.GetDataInString(),
                                variable ? variable->m_DefaultValueString : std::string(),
                                variable ? variable->m_FriendlyName : std::string(),
                                variable ? variable->m_Description : std::string()};
  for (std::string const &field : fields)
  {
    if (HoldsLineBreakOrNul(field))
    {
      return Refused(entry, "a line break or NUL cannot be stored");
    }
    if (field.find(m_FieldSeperator) != std::string::npos)
    {
      return Refused(entry, ("a field cannot hold " + m_FieldSeperator).c_str());
    }
  }
  if (entry.GetDataType() == DataFileEntry::kvxStringArray)
  {
    int const n = entry.GetNumberOfElements();
    for (int i = 0; i < n; ++i)
    {
      if (entry.GetArrayElementDataInString(static_cast<unsigned>(i)).find(m_ArraySeperator) !=
          std::string::npos)
      {
        return Refused(entry, ("an element cannot hold " + m_ArraySeperator).c_str());
      }
    }
  }
  return KVX_SUCCESS;
}

int AdvancedOptions::WouldSettingNthVariableBeOK(int const &, DataFileEntry const &entry)
{
  if (int const err = CheckReadableBack(entry))
  {
    return err;
  }
  auto const *variable = dynamic_cast<AdvancedVariable const *>(&entry);
  if (!variable || variable->GetNoUseRange())
  {
    return KVX_SUCCESS;
  }
  auto outOfRange = [&](double v)
  {
    char text[160];
    std::snprintf(text, sizeof text, "Expected number to be within %g to %g but you entered %g",
                  variable->m_Min, variable->m_Max, v);
    return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, text);
  };
  switch (entry.GetDataType())
  {
  case DataFileEntry::kvxDouble:
    return variable->IsInRange(entry.GetDouble()) ? KVX_SUCCESS : outOfRange(entry.GetDouble());
  case DataFileEntry::kvxInt:
    return variable->IsInRange(entry.GetInt()) ? KVX_SUCCESS : outOfRange(entry.GetInt());
  case DataFileEntry::kvxFloat:
    return variable->IsInRange(entry.GetFloat()) ? KVX_SUCCESS : outOfRange(entry.GetFloat());
  case DataFileEntry::kvxDoubleArray:
  case DataFileEntry::kvxIntArray:
  case DataFileEntry::kvxFloatArray:
    for (int i = 0; i < entry.GetNumberOfElements(); ++i)
    {
      double const v = entry.GetArrayElementAsDouble(static_cast<unsigned>(i));
      if (!variable->IsInRange(v))
      {
        return outOfRange(v);
      }
    }
    return KVX_SUCCESS;
  case DataFileEntry::kvxString:
  case DataFileEntry::kvxBool:
  case DataFileEntry::kvxStringArray:
  case DataFileEntry::kvxBoolArray:
    return KVX_SUCCESS;
  }
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "Unknown Data Type");
}

int AdvancedOptions::WriteDataFileEntry(std::ostream &os, DataFileEntry const &entry) const
{
  if (int const err = DataFile::WriteDataFileEntry(os, entry))
  {
    return err;
  }
  auto const *variable = dynamic_cast<AdvancedVariable const *>(&entry);
  AdvancedVariable const plain;
  AdvancedVariable const &v = variable ? *variable : plain;
  std::string const &s = m_FieldSeperator;
  os << v.m_DefaultValueString << s << v.m_Min << s << v.m_Max << s << v.m_FriendlyName << s
     << v.m_Description << s << (v.m_GenerateOutputLineIfDefault ? 1 : 0) << s << v.m_Visibility
     << s;
  return KVX_SUCCESS;
}

int AdvancedOptions::ReadDataFileEntry(std::string &line, DataFileEntry &entry) const
{
  if (int const err = DataFile::ReadDataFileEntry(line, entry))
  {
    return err;
  }
  auto *variable = dynamic_cast<AdvancedVariable *>(&entry);
  AdvancedVariable ignored;
  AdvancedVariable &v = variable ? *variable : ignored;
  std::string token;
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  v.m_DefaultValueString = token;
  double *const bounds[] = {&v.m_Min, &v.m_Max};
  for (double *bound : bounds)
  {
    if (int const err = GetNextTokenAndIncrement(line, token))
    {
      return err;
    }
    if (!ParseNumber(token, *bound))
    {
      kvxWarningMacro(<< "Variable " << entry.GetName() << ": the bound \"" << token
                      << "\" is no number; kept " << *bound);
    }
  }
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  v.m_FriendlyName = token;
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  v.m_Description = token;
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  double number = v.m_GenerateOutputLineIfDefault ? 1.0 : 0.0;
  ParseNumber(token, number);
  v.m_GenerateOutputLineIfDefault = number != 0.0;
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  number = v.m_Visibility;
  if (ParseNumber(token, number))
  {
    if (std::isfinite(number) && number >= INT_MIN && number <= INT_MAX)
    {
      v.m_Visibility = static_cast<int>(number);
    }
    else
    {
      kvxWarningMacro(<< "Variable " << entry.GetName() << ": the visibility \"" << token
                      << "\" is no int; kept " << v.m_Visibility);
    }
  }
  return KVX_SUCCESS;
}

void AdvancedOptions::CopyDataFileEntry(DataFileEntry &to, DataFileEntry const &from)
{
  auto *toVariable = dynamic_cast<AdvancedVariable *>(&to);
  auto const *fromVariable = dynamic_cast<AdvancedVariable const *>(&from);
  if (toVariable && fromVariable)
  {
    *toVariable = *fromVariable;
    return;
  }
  DataFile::CopyDataFileEntry(to, from);
}

int AdvancedOptions::Read()
{
  if (int const err = DataFile::Read())
  {
    return err;
  }
  PruneDuplicates(true);
  return KVX_SUCCESS;
}

bool AdvancedOptions::IsGenerated(AdvancedVariable const &v)
{
  return v.GetDataInString() != v.m_DefaultValueString || v.m_GenerateOutputLineIfDefault;
}

int AdvancedOptions::CheckGeneratedLine(AdvancedVariable const &v)
{
  // The store reads the first token as the name (one beginning with '#' as a
  // comment), the third as a value and the third onwards as an array; a line
  // of two tokens is no setting at all.
  if (!IsOneToken(v.GetName()) || v.GetName()[0] == '#')
  {
    return Refused(v, "a generated name must be one word not beginning with #");
  }
  switch (v.GetDataType())
  {
  case DataFileEntry::kvxString:
    return IsOneToken(v.GetString()) ? KVX_SUCCESS
                                     : Refused(v, "a generated string must be one word");
  case DataFileEntry::kvxDouble:
    return std::isnan(v.GetDouble()) ? Refused(v, "NaN cannot be generated") : KVX_SUCCESS;
  case DataFileEntry::kvxFloat:
    return std::isnan(v.GetFloat()) ? Refused(v, "NaN cannot be generated") : KVX_SUCCESS;
  case DataFileEntry::kvxInt:
  case DataFileEntry::kvxBool:
    return KVX_SUCCESS;
  default:
    break;
  }
  int const n = v.GetNumberOfElements();
  if (n <= 0)
  {
    return Refused(v, "an empty array cannot be generated");
  }
  for (int i = 0; i < n; ++i)
  {
    auto const e = static_cast<unsigned>(i);
    if (v.GetDataType() == DataFileEntry::kvxStringArray
            ? !IsOneToken(v.GetArrayElementDataInString(e))
            : std::isnan(v.GetArrayElementAsDouble(e)))
    {
      return Refused(v, "a generated element must be one word or number");
    }
  }
  return KVX_SUCCESS;
}

int AdvancedOptions::GeneratedLine(AdvancedVariable const &v, std::string &line)
{
  line.clear();
  if (v.GetDataType() < DataFileEntry::kvxDouble || v.GetDataType() > DataFileEntry::kvxBoolArray)
  {
    return KVX_FAILURE;
  }
  if (!IsGenerated(v))
  {
    return KVX_SUCCESS;
  }
  if (int const err = CheckGeneratedLine(v))
  {
    return err;
  }
  std::ostringstream out;
  out << v.GetName() << " = ";
  switch (v.GetDataType())
  {
  case DataFileEntry::kvxDouble:
    out << v.GetDouble();
    break;
  case DataFileEntry::kvxInt:
    out << v.GetInt();
    break;
  case DataFileEntry::kvxFloat:
    out << v.GetFloat();
    break;
  case DataFileEntry::kvxBool:
    out << (v.GetBool() ? 1 : 0);
    break;
  case DataFileEntry::kvxString:
    out << v.GetString();
    break;
  case DataFileEntry::kvxStringArray:
  case DataFileEntry::kvxBoolArray:
    // A bool element has no double value of its own; its text is 1 or 0.
    for (int i = 0; i < v.GetNumberOfElements(); ++i)
    {
      out << v.GetArrayElementDataInString(static_cast<unsigned>(i)) << " ";
    }
    break;
  default:
    for (int i = 0; i < v.GetNumberOfElements(); ++i)
    {
      double const e = v.GetArrayElementAsDouble(static_cast<unsigned>(i));
      if (v.GetDataType() == DataFileEntry::kvxFloatArray)
      {
        out << static_cast<float>(e) << " ";
      }
      else if (v.GetDataType() == DataFileEntry::kvxIntArray)
      {
        out << static_cast<int>(e) << " ";
      }
      else
      {
        out << e << " ";
      }
    }
    break;
  }
  line = out.str();
  return KVX_SUCCESS;
}

int AdvancedOptions::CheckGeneratedFile() const
{
  for (std::size_t i = 0; i < m_Variables.size(); ++i)
  {
    auto const *variable = dynamic_cast<AdvancedVariable const *>(m_Variables[i].get());
    if (!variable)
    {
      continue;
    }
    std::string line;
    int const err = GeneratedLine(*variable, line);
    if (ErrorHelper::GetErrorWithoutCustomMessageFlag(err) == KVX_BAD_PARSE)
    {
      kvxErrorMacro(<< "Not written: variable " << variable->GetName()
                    << " cannot be read back from the generated file");
      return err;
    }
    // The store compares names ignoring case: a generated line would set both.
    for (std::size_t j = 0; j < i; ++j)
    {
      auto const *other = dynamic_cast<AdvancedVariable const *>(m_Variables[j].get());
      if (other && SameIgnoringCase(other->GetName(), variable->GetName()) &&
          (IsGenerated(*variable) || IsGenerated(*other)))
      {
        kvxErrorMacro(<< "Not written: variables " << other->GetName() << " and "
                      << variable->GetName() << " are one setting");
        return Refused(*variable,
                       ("the settings store cannot tell it from " + other->GetName()).c_str());
      }
    }
  }
  return KVX_SUCCESS;
}

int AdvancedOptions::Write()
{
  // What either file could not read back is refused before anything is written.
  for (auto const &variable : m_Variables)
  {
    if (int const err = CheckReadableBack(*variable))
    {
      kvxErrorMacro(<< "Not written: variable " << variable->GetName() << " cannot be read back");
      return err;
    }
  }
  if (int const err = CheckGeneratedFile())
  {
    return err;
  }
  if (int const err = DataFile::Write())
  {
    return err;
  }
  std::string text = "# This File is automatically generated. Do NOT edit.\n";
  for (auto const &entry : m_Variables)
  {
    auto const *variable = dynamic_cast<AdvancedVariable const *>(entry.get());
    if (!variable)
    {
      continue;
    }
    std::string line;
    if (int const err = GeneratedLine(*variable, line))
    {
      return err;
    }
    if (!line.empty())
    {
      text += line + "\n";
    }
  }
  std::ofstream *out = NewReplacingStream(m_StandardOutputFile);
  if (!out)
  {
    kvxErrorMacro(<< "Unable to open " << m_StandardOutputFile);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  *out << text;
  if (!FinishReplacingStream(out))
  {
    kvxErrorMacro(<< "Unable to write " << m_StandardOutputFile);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return KVX_SUCCESS;
}
} // namespace kvx
