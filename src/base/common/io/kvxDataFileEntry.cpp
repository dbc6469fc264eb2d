#include "kvxDataFileEntry.h"

#include "kvxErrorHelper.h"
#include "kvxSetGet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>
#include <sstream>
#include <type_traits>

namespace kvx
{
std::string DataFileEntry::m_ArraySeperator = "@@@";

namespace
{
char const *const TypeNames[] = {"Double",      "Int",         "Float",    "String",
                                 "Bool",        "DoubleArray", "IntArray", "FloatArray",
                                 "StringArray", "BoolArray"};

int NoMoreTokens()
{
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "No moreTokensToParse");
}

int UnknownDataType()
{
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "Unknown Data Type");
}

// Cuts the text up to the first separator into `token`; the text keeps what
// follows the separator. An empty separator never matches. `separated` tells
// whether a separator ended the token.
int CutToken(std::string &text, std::string &token, std::string const &separator,
             bool *separated = nullptr)
{
  if (separated)
  {
    *separated = false;
  }
  if (text.empty())
  {
    return NoMoreTokens();
  }
  size_t const at = separator.empty() ? std::string::npos : text.find(separator);
  if (at == std::string::npos)
  {
    token = text;
    text.clear();
  }
  else
  {
    token = text.substr(0, at);
    text.erase(0, at + separator.size());
    if (separated)
    {
      *separated = true;
    }
  }
  return KVX_SUCCESS;
}

// A number from a text as a stream extraction reads it: leading blanks
// skipped, trailing characters ignored, failures left unreported.
template <class T> T ParseNumber(std::string const &text)
{
  std::istringstream in(text);
  T value{};
  in >> value;
  return value;
}

// A double or float as a stream extraction reads it, and also the forms
// the writer gives the non-finite values ("nan", "-nan", "inf", "-inf"),
// which a stream extraction refuses: they must not come back as 0.
template <class T> T ParseReal(std::string const &text)
{
  std::istringstream in(text);
  T value{};
  if (in >> value)
  {
    return value;
  }
  size_t at = text.find_first_not_of(" \t\n\v\f\r");
  if (at == std::string::npos)
  {
    return value;
  }
  at += text[at] == '-' || text[at] == '+' ? 1 : 0;
  std::string word = text.substr(at, 3);
  std::transform(word.begin(), word.end(), word.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (word == "nan" || word == "inf")
  {
    return static_cast<T>(std::strtod(text.c_str(), nullptr));
  }
  return value;
}
template <> double ParseNumber<double>(std::string const &text)
{
  return ParseReal<double>(text);
}
template <> float ParseNumber<float>(std::string const &text)
{
  return ParseReal<float>(text);
}

template <class T> std::string Format(T const &value)
{
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Format(bool const &value)
{
  return value ? "1" : "0";
}

template <class T> T ParseValue(std::string const &text)
{
  return ParseNumber<T>(text);
}

template <> std::string ParseValue<std::string>(std::string const &text)
{
  return text;
}

// An array text: the count, then each element after the separator. The count
// is checked against the text before anything is allocated: every element
// takes at least one character of it.
template <class T> int ParseArray(std::string text, std::vector<T> &values)
{
  std::string token;
  bool separated = false;
  if (int const err = CutToken(text, token, DataFileEntry::m_ArraySeperator, &separated))
  {
    return err;
  }
  int const count = ParseNumber<int>(token);
  if (count < 0)
  {
    return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, "Zero Length Array");
  }
  if (static_cast<size_t>(count) > text.size() + 1)
  {
    return NoMoreTokens();
  }
  std::vector<T> read;
  read.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
  {
    // A text array written with an empty last element ends in the separator;
    // that element is read back as empty, so what was written can be read.
    if constexpr (std::is_same_v<T, std::string>)
    {
      if (text.empty() && separated)
      {
        read.emplace_back();
        separated = false;
        continue;
      }
    }
    if (int const err = CutToken(text, token, DataFileEntry::m_ArraySeperator, &separated))
    {
      return err;
    }
    read.push_back(ParseValue<T>(token));
  }
  values.swap(read);
  return KVX_SUCCESS;
}

template <class T> void WriteArray(std::ostream &os, std::vector<T> const &values, int count)
{
  os << count;
  for (int i = 0; i < count; ++i)
  {
    os << DataFileEntry::m_ArraySeperator << Format(static_cast<T>(values[i]));
  }
}

template <class T> void CopyArray(std::vector<T> &to, T const *values, int const &count)
{
  to.clear();
  if (values && count > 0)
  {
    to.assign(values, values + count);
  }
}
} // namespace

DataFileEntry::DataFileEntry() = default;
DataFileEntry::DataFileEntry(DataFileEntry const &other) = default;
DataFileEntry &DataFileEntry::operator=(DataFileEntry const &other) = default;
DataFileEntry::~DataFileEntry() = default;

void DataFileEntry::ClearArrays()
{
  m_DoubleArray.clear();
  m_IntArray.clear();
  m_FloatArray.clear();
  m_StringArray.clear();
  m_BoolArray.clear();
  m_NumArrayElements = 0;
}

void DataFileEntry::SetDouble(double const &value)
{
  m_dval = value;
  m_DataType = kvxDouble;
}

void DataFileEntry::SetInt(int const &value)
{
  m_ival = value;
  m_DataType = kvxInt;
}

void DataFileEntry::SetFloat(float const &value)
{
  m_fval = value;
  m_DataType = kvxFloat;
}

void DataFileEntry::SetString(std::string const &value)
{
  m_sval = value;
  m_DataType = kvxString;
}

void DataFileEntry::SetBool(bool const &value)
{
  m_bval = value;
  m_DataType = kvxBool;
}

void DataFileEntry::SetDoubleArray(double const *values, int const &count)
{
  ClearArrays();
  CopyArray(m_DoubleArray, values, count);
  m_NumArrayElements = static_cast<int>(m_DoubleArray.size());
  m_DataType = kvxDoubleArray;
}

void DataFileEntry::SetIntArray(int const *values, int const &count)
{
  ClearArrays();
  CopyArray(m_IntArray, values, count);
  m_NumArrayElements = static_cast<int>(m_IntArray.size());
  m_DataType = kvxIntArray;
}

void DataFileEntry::SetFloatArray(float const *values, int const &count)
{
  ClearArrays();
  CopyArray(m_FloatArray, values, count);
  m_NumArrayElements = static_cast<int>(m_FloatArray.size());
  m_DataType = kvxFloatArray;
}

void DataFileEntry::SetStringArray(std::string const *values, int const &count)
{
  ClearArrays();
  CopyArray(m_StringArray, values, count);
  m_NumArrayElements = static_cast<int>(m_StringArray.size());
  m_DataType = kvxStringArray;
}

void DataFileEntry::SetBoolArray(bool const *values, int const &count)
{
  ClearArrays();
  if (values && count > 0)
  {
    m_BoolArray.assign(values, values + count);
  }
  m_NumArrayElements = static_cast<int>(m_BoolArray.size());
  m_DataType = kvxBoolArray;
}

int DataFileEntry::GetNumberOfElements() const
{
  size_t held = 0;
  switch (m_DataType)
  {
  case kvxDoubleArray:
    held = m_DoubleArray.size();
    break;
  case kvxIntArray:
    held = m_IntArray.size();
    break;
  case kvxFloatArray:
    held = m_FloatArray.size();
    break;
  case kvxStringArray:
    held = m_StringArray.size();
    break;
  case kvxBoolArray:
    held = m_BoolArray.size();
    break;
  default:
    return 0;
  }
  int const count = m_NumArrayElements < 0 ? 0 : m_NumArrayElements;
  return static_cast<int>(std::min(static_cast<size_t>(count), held));
}

std::string DataFileEntry::GetDataTypeInString() const
{
  if (m_DataType < kvxDouble || m_DataType > kvxBoolArray)
  {
    return "";
  }
  return TypeNames[m_DataType];
}

int DataFileEntry::SetDataTypeFromString(std::string const &text)
{
  for (int type = kvxDouble; type <= kvxBoolArray; ++type)
  {
    if (text == TypeNames[type])
    {
      m_DataType = static_cast<VariableType>(type);
      return KVX_SUCCESS;
    }
  }
  std::string const message = "Unknown DataType " + text;
  return ErrorHelper::ErrorWithCustomMessage(KVX_BAD_PARSE, message.c_str());
}

int DataFileEntry::SetDataFromString(std::string const &text)
{
  int err = KVX_SUCCESS;
  switch (m_DataType)
  {
  case kvxDouble:
    m_dval = ParseNumber<double>(text);
    return KVX_SUCCESS;
  case kvxInt:
    m_ival = ParseNumber<int>(text);
    return KVX_SUCCESS;
  case kvxFloat:
    m_fval = ParseNumber<float>(text);
    return KVX_SUCCESS;
  case kvxBool:
    m_bval = ParseNumber<bool>(text);
    return KVX_SUCCESS;
  case kvxString:
    m_sval = text;
    return KVX_SUCCESS;
  case kvxDoubleArray:
  {
    std::vector<double> read;
    if (!(err = ParseArray(text, read)))
    {
      ClearArrays();
      m_DoubleArray.swap(read);
      m_NumArrayElements = static_cast<int>(m_DoubleArray.size());
    }
    return err;
  }
  case kvxIntArray:
  {
    std::vector<int> read;
    if (!(err = ParseArray(text, read)))
    {
      ClearArrays();
      m_IntArray.swap(read);
      m_NumArrayElements = static_cast<int>(m_IntArray.size());
    }
    return err;
  }
  case kvxFloatArray:
  {
    std::vector<float> read;
    if (!(err = ParseArray(text, read)))
    {
      ClearArrays();
      m_FloatArray.swap(read);
      m_NumArrayElements = static_cast<int>(m_FloatArray.size());
    }
    return err;
  }
  case kvxStringArray:
  {
    std::vector<std::string> read;
    if (!(err = ParseArray(text, read)))
    {
      ClearArrays();
      m_StringArray.swap(read);
      m_NumArrayElements = static_cast<int>(m_StringArray.size());
    }
    return err;
  }
  case kvxBoolArray:
  {
    std::vector<bool> read;
    if (!(err = ParseArray(text, read)))
    {
      ClearArrays();
      m_BoolArray.swap(read);
      m_NumArrayElements = static_cast<int>(m_BoolArray.size());
    }
    return err;
  }
  }
  return UnknownDataType();
}

int DataFileEntry::WriteDataToStream(std::ostream &os) const
{
  int const n = GetNumberOfElements();
  switch (m_DataType)
  {
  case kvxDouble:
    os << Format(m_dval);
    return KVX_SUCCESS;
  case kvxInt:
    os << Format(m_ival);
    return KVX_SUCCESS;
  case kvxFloat:
    os << Format(m_fval);
    return KVX_SUCCESS;
  case kvxBool:
    os << Format(m_bval);
    return KVX_SUCCESS;
  case kvxString:
    os << m_sval;
    return KVX_SUCCESS;
  case kvxDoubleArray:
    WriteArray(os, m_DoubleArray, n);
    return KVX_SUCCESS;
  case kvxIntArray:
    WriteArray(os, m_IntArray, n);
    return KVX_SUCCESS;
  case kvxFloatArray:
    WriteArray(os, m_FloatArray, n);
    return KVX_SUCCESS;
  case kvxStringArray:
    WriteArray(os, m_StringArray, n);
    return KVX_SUCCESS;
  case kvxBoolArray:
    WriteArray(os, m_BoolArray, n);
    return KVX_SUCCESS;
  }
  return UnknownDataType();
}

std::string DataFileEntry::GetDataInString() const
{
  std::ostringstream out;
  WriteDataToStream(out);
  return out.str();
}

std::string DataFileEntry::GetArrayElementDataInString(unsigned int const &i) const
{
  if (i >= static_cast<unsigned int>(GetNumberOfElements()))
  {
    return "";
  }
  switch (m_DataType)
  {
  case kvxDoubleArray:
    return Format(m_DoubleArray[i]);
  case kvxIntArray:
    return Format(m_IntArray[i]);
  case kvxFloatArray:
    return Format(m_FloatArray[i]);
  case kvxStringArray:
    return m_StringArray[i];
  case kvxBoolArray:
    return Format(static_cast<bool>(m_BoolArray[i]));
  default:
    return "";
  }
}

double DataFileEntry::GetArrayElementAsDouble(unsigned int const &i) const
{
  if (i >= static_cast<unsigned int>(GetNumberOfElements()))
  {
    return 0;
  }
  switch (m_DataType)
  {
  case kvxDoubleArray:
    return m_DoubleArray[i];
  case kvxIntArray:
    return m_IntArray[i];
  case kvxFloatArray:
    return m_FloatArray[i];
  default:
    return 0;
  }
}

void DataFileEntry::ParseElement(size_t i, std::string const &text)
{
  switch (m_DataType)
  {
  case kvxDoubleArray:
    m_DoubleArray[i] = ParseNumber<double>(text);
    break;
  case kvxIntArray:
    m_IntArray[i] = ParseNumber<int>(text);
    break;
  case kvxFloatArray:
    m_FloatArray[i] = ParseNumber<float>(text);
    break;
  case kvxStringArray:
    m_StringArray[i] = text;
    break;
  case kvxBoolArray:
    m_BoolArray[i] = ParseNumber<bool>(text);
    break;
  default:
    break;
  }
}

int DataFileEntry::SetArrayElementDataFromString(unsigned int const &i, std::string const &text)
{
  if (!IsArrayType())
  {
    std::string const message =
        "Variable is not an array type, type is '" + GetDataTypeInString() + "'";
    return ErrorHelper::ErrorWithCustomMessage(KVX_VARIABLE_NOT_ARRAY_TYPE, message.c_str());
  }
  if (i >= static_cast<unsigned int>(GetNumberOfElements()))
  {
    if (i > 999)
    {
      // The line names the data-file source, where readers of the log look
      // for the variables' messages.
      std::ostringstream line;
      line << "WARNING:" << SourceTag("kvxDataFile") << ", " << __LINE__ << ": Array element " << i
           << " request to be set, growing array to a large number!\n";
      OutputWindowWarning(line.str().c_str());
    }
    // The last index cannot grow by one; GrowArray refuses it as too large.
    unsigned int const n = i == ~0u ? i : i + 1;
    if (int const err = GrowArray(n))
    {
      return err;
    }
  }
  ParseElement(i, text);
  return KVX_SUCCESS;
}

int DataFileEntry::GrowArray(unsigned int const &n)
{
  if (!IsArrayType())
  {
    return KVX_VARIABLE_NOT_ARRAY_TYPE;
  }
  int const kept = GetNumberOfElements();
  if (n == 0)
  {
    ClearArrays();
    return KVX_UNABLE_TO_ALLOCATE_MEMORY;
  }
  if (n > static_cast<unsigned int>(MaximumGrowth))
  {
    std::string const message = "Failed to allocate array of '" + std::to_string(n) + "' elements";
    return ErrorHelper::ErrorWithCustomMessage(KVX_FAILURE, message.c_str());
  }
  try
  {
    // Elements past the count (held but cut by an outside count) are dropped
    // before the array grows, so new elements start from their default.
    switch (m_DataType)
    {
    case kvxDoubleArray:
      m_DoubleArray.resize(kept);
      m_DoubleArray.resize(n, 0.0);
      break;
    case kvxIntArray:
      m_IntArray.resize(kept);
      m_IntArray.resize(n, 0);
      break;
    case kvxFloatArray:
      m_FloatArray.resize(kept);
      m_FloatArray.resize(n, 0.0f);
      break;
    case kvxStringArray:
      m_StringArray.resize(kept);
      m_StringArray.resize(n);
      break;
    case kvxBoolArray:
      m_BoolArray.resize(kept);
      m_BoolArray.resize(n, false);
      break;
    default:
      break;
    }
  }
  catch (std::exception const &)
  {
    std::string const message = "Failed to allocate array of '" + std::to_string(n) + "' elements";
    return ErrorHelper::ErrorWithCustomMessage(KVX_FAILURE, message.c_str());
  }
  m_NumArrayElements = static_cast<int>(n);
  return KVX_SUCCESS;
}

bool DataFileEntry::operator==(DataFileEntry const &other) const
{
  return m_DataType == other.m_DataType && m_Name == other.m_Name &&
         GetDataInString() == other.GetDataInString();
}
} // namespace kvx
