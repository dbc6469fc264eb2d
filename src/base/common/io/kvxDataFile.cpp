#include "kvxDataFile.h"

#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <sstream>
#include <unordered_map>

namespace kvx
{
DataFile::DataFile()
{
  m_Variables.reserve(2);
}

DataFile::~DataFile() = default;

size_t DataFile::FindEndofFirstToken(std::string const &text, std::string const &separator)
{
  size_t const at = separator.empty() ? std::string::npos : text.find(separator);
  return at == std::string::npos ? text.size() : at;
}

int DataFile::GetNextTokenAndIncrement(std::string &text, std::string &token,
                                       std::string const &separator)
{
  if (text.empty())
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "No moreTokensToParse");
  }
  size_t const end = FindEndofFirstToken(text, separator);
  token = text.substr(0, end);
  text.erase(0, end < text.size() ? end + separator.size() : end);
  return KVX_SUCCESS;
}

int DataFile::WouldSettingNthVariableBeOK(int const &, DataFileEntry const &)
{
  return KVX_SUCCESS;
}

DataFileEntry *DataFile::CreateNewVariable() const
{
  return new (std::nothrow) DataFileEntry;
}

void DataFile::CopyDataFileEntry(DataFileEntry &to, DataFileEntry const &from)
{
  to = from;
}

namespace
{
// True when the reader cuts `text`, written before `separator`, back to
// `text`: it holds no separator and does not end in the start of one (a
// trailing "#" before "###" would move the cut), and no line end.
bool ReadsBackBefore(std::string const &text, std::string const &separator)
{
  if (text.find_first_of("\r\n") != std::string::npos)
  {
    return false;
  }
  return separator.empty() || (text + separator).find(separator) == text.size();
}

// 161 with a custom text, logged, for a variable the format cannot hold.
int Unwritable(DataFileEntry const &entry, char const *what)
{
  std::string const text =
      "Cannot write variable '" + entry.GetName() + "': its " + what +
      " holds a separator of the file, a line end or a trailing separator character";
  kvxErrorMacro(<< text);
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, text.c_str());
}
} // namespace

int DataFile::WriteDataFileEntry(std::ostream &os, DataFileEntry const &entry) const
{
  std::ostringstream data;
  if (int const err = entry.WriteDataToStream(data))
  {
    return err;
  }
  // What the reader would cut differently is refused, not written changed.
  if (!ReadsBackBefore(entry.GetName(), m_FieldSeperator))
  {
    return Unwritable(entry, "name");
  }
  if (!ReadsBackBefore(data.str(), m_FieldSeperator))
  {
    return Unwritable(entry, "value");
  }
  if (entry.GetDataType() == DataFileEntry::kvxStringArray)
  {
    int const n = entry.GetNumberOfElements();
    for (int i = 0; i < n; ++i)
    {
      std::string const element = entry.GetArrayElementDataInString(static_cast<unsigned>(i));
      // The last element ends at the field separator, which the value check covers.
      bool const ok = i + 1 < n ? ReadsBackBefore(element, m_ArraySeperator)
                                : m_ArraySeperator.empty() ||
                                      element.find(m_ArraySeperator) == std::string::npos;
      if (!ok)
      {
        return Unwritable(entry, "text element");
      }
    }
  }
  os << entry.GetDataTypeInString() << m_FieldSeperator << entry.GetName() << m_FieldSeperator
     << data.str() << m_FieldSeperator;
  return KVX_SUCCESS;
}

int DataFile::ReadDataFileEntry(std::string &line, DataFileEntry &entry) const
{
  if (line.empty())
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "Empty Line in File");
  }
  std::string token;
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  if (int const err = entry.SetDataTypeFromString(token))
  {
    return err;
  }
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  entry.SetName(token);
  if (int const err = GetNextTokenAndIncrement(line, token))
  {
    return err;
  }
  return entry.SetDataFromString(token);
}

int DataFile::Read()
{
  DataFileEntry::m_ArraySeperator = m_ArraySeperator;
  std::ifstream *opened = nullptr;
  if (int const err = OpenFileForReading(opened, m_FileName))
  {
    return err;
  }
  std::unique_ptr<std::ifstream> in(opened);

  std::string line;
  bool versionRead = false;
  while (ReadLineIgnoreIrrelevantLines(in.get(), line) == KVX_SUCCESS)
  {
    if (!versionRead)
    {
      std::string token;
      if (int const err = GetNextTokenAndIncrement(line, token))
      {
        return err;
      }
      if (token != "FileVersion")
      {
        return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE,
                                                   "First Line of File should be file version");
      }
      if (int const err = GetNextTokenAndIncrement(line, token))
      {
        return err;
      }
      std::istringstream version(token);
      version >> m_FileVersion;
      versionRead = true;
      continue;
    }
    std::unique_ptr<DataFileEntry> variable(CreateNewVariable());
    if (!variable)
    {
      return KVX_UNABLE_TO_ALLOCATE_MEMORY;
    }
    if (int const err = ReadDataFileEntry(line, *variable))
    {
      kvxErrorMacro(<< "Cannot parse: " << line);
      return err;
    }
    // A separator inside a value would cut it short and drop the rest
    // silently; the writer refuses such values, and so does the reader. A
    // derived reader takes its further fields first.
    if (line.find_first_not_of(" \t\r") != std::string::npos)
    {
      std::string const text = "Text after the value of '" + variable->GetName() + "': " + line;
      kvxErrorMacro(<< "Cannot parse: " << text);
      return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, text.c_str());
    }
    m_Variables.push_back(std::move(variable));
  }
  m_IsEdited = false;
  return KVX_SUCCESS;
}

int DataFile::Write()
{
  DataFileEntry::m_ArraySeperator = m_ArraySeperator;
  std::ofstream *out = nullptr;
  if (int const err = OpenFileForWriting(out, m_FileName))
  {
    return err;
  }
  *out << m_Header << "\n";
  *out << "FileVersion" << m_FieldSeperator << m_FileVersion << "\n";
  int result = KVX_SUCCESS;
  for (auto const &variable : m_Variables)
  {
    result = WriteDataFileEntry(*out, *variable);
    *out << "\n";
    if (result)
    {
      // A variable that cannot be written leaves the file on disk as it was.
      out->setstate(std::ios::failbit);
      break;
    }
  }
  bool const replaced = FinishReplacingStream(out);
  m_IsEdited = false;
  if (!result && !replaced)
  {
    kvxErrorMacro(<< "Unable to write " << m_FileName);
    return KVX_UNABLE_TO_OPEN_FILE_FOR_WRITING;
  }
  return result;
}

DataFileEntry const &DataFile::GetNthVariable(int const &n) const
{
  if (n < 0 || n >= static_cast<int>(m_Variables.size()))
  {
    kvxErrorMacro(<< "No variable " << n << " in a file of " << m_Variables.size());
    static thread_local DataFileEntry none;
    none = DataFileEntry();
    return none;
  }
  return *m_Variables[n];
}

DataFileEntry &DataFile::GetNthVariable(int const &n)
{
  return const_cast<DataFileEntry &>(static_cast<DataFile const *>(this)->GetNthVariable(n));
}

int DataFile::AddVariable(DataFileEntry const &entry)
{
  int const n = static_cast<int>(m_Variables.size());
  if (int const answer = WouldSettingNthVariableBeOK(n, entry))
  {
    return answer;
  }
  std::unique_ptr<DataFileEntry> variable(CreateNewVariable());
  if (!variable)
  {
    return KVX_UNABLE_TO_ALLOCATE_MEMORY;
  }
  CopyDataFileEntry(*variable, entry);
  m_Variables.push_back(std::move(variable));
  return KVX_SUCCESS;
}

int DataFile::SetNthVariable(int const &n, DataFileEntry const &entry)
{
  if (n < 0 || n >= static_cast<int>(m_Variables.size()))
  {
    kvxErrorMacro(<< "No variable " << n << " in a file of " << m_Variables.size());
    return KVX_INDEX_OUT_OF_RANGE;
  }
  int const answer = WouldSettingNthVariableBeOK(n, entry);
  if (answer == KVX_SUCCESS)
  {
    CopyDataFileEntry(*m_Variables[n], entry);
    m_IsEdited = true;
  }
  return answer;
}

void DataFile::PruneDuplicates(bool keepLast)
{
  if (m_Variables.size() < 2)
  {
    return;
  }
  // The position of the variable that stays for each name.
  std::unordered_map<std::string, size_t> kept;
  for (size_t i = 0; i < m_Variables.size(); ++i)
  {
    auto const [at, inserted] = kept.emplace(m_Variables[i]->GetName(), i);
    if (!inserted && keepLast)
    {
      at->second = i;
    }
  }
  std::vector<std::unique_ptr<DataFileEntry>> pruned;
  pruned.reserve(kept.size());
  for (size_t i = 0; i < m_Variables.size(); ++i)
  {
    if (kept[m_Variables[i]->GetName()] == i)
    {
      pruned.push_back(std::move(m_Variables[i]));
    }
  }
  m_Variables.swap(pruned);
}

void DataFile::PrintSelf(std::ostream &os, Indent indent) const
{
  Superclass::PrintSelf(os, indent);
  os << indent << "NumVariables: " << m_Variables.size() << "\n";
  os << indent << "FieldSeperator: " << m_FieldSeperator << "\n";
  os << indent << "ArraySeperator: " << m_ArraySeperator << "\n";
  os << indent << "FileVersion: " << m_FileVersion << "\n";
  os << indent << "IsEdited: " << m_IsEdited << "\n";
}
} // namespace kvx
