// The typed variable files and their variables, and the settings of the
// Dataton output writer, as the Java side sees them.
%{
#include "kvxCreateDatatonMesh.h"
#include "kvxDataFile.h"
#include "kvxDataFileEntry.h"
#include "kvxDatatonInfo.h"
#include "kvxIOBase.h"

#include <fstream>

namespace
{
int kvx_DataFileEntry_m_DataType_get(kvx::DataFileEntry *entry)
{
  return entry->m_DataType;
}
void kvx_DataFileEntry_m_DataType_set(kvx::DataFileEntry *entry, int type)
{
  entry->m_DataType = static_cast<kvx::DataFileEntry::VariableType>(type);
}
} // namespace
%}

// The character-buffer line reader writes up to a whole line buffer: it
// gets one of its own, never the Java string's copy, and the line stays
// native.
%typemap(jni) char *const KVX_LINE_BUFFER "jstring"
%typemap(jtype) char *const KVX_LINE_BUFFER "String"
%typemap(jstype) char *const KVX_LINE_BUFFER "String"
%typemap(javain) char *const KVX_LINE_BUFFER "$javainput"
%typemap(in) char *const KVX_LINE_BUFFER (char buffer[kvx::IOBase::LineBufferSize]) %{
  (void)$input;
  buffer[0] = '\0';
  $1 = buffer;
%}

// Raw character buffers the Java side owns, by address.
%typemap(jni) char *const KVX_CHAR_BUFFER "jlong"
%typemap(jtype) char *const KVX_CHAR_BUFFER "long"
%typemap(jstype) char *const KVX_CHAR_BUFFER "long"
%typemap(javain) char *const KVX_CHAR_BUFFER "$javainput"
%typemap(in) char *const KVX_CHAR_BUFFER %{ $1 = *(char **)&$input; %}
// Neither buffer is the Java string's copy: nothing to give back.
%typemap(freearg) char *const KVX_CHAR_BUFFER, char *const KVX_LINE_BUFFER ""

// String fields by address: the getter lends the member, the setter copies
// the string whose handle it gets (a null one changes nothing).
%feature("naturalvar", "0") kvx::DataFileEntry::m_Name;
%feature("naturalvar", "0") kvx::DataFileEntry::m_sval;
%typemap(memberin) std::string %{
  if ($input)
  {
    $1 = *$input;
  }
%}

%rename(SetFileName__SWIG_0) kvx::IOBase::SetFileName(char const *);

namespace kvx
{
class IOBase : public Object
{
public:
  static IOBase *New();
  void SetFileName(char const *name);
  std::string GetFileName() const;
  static int OpenFileForWriting(std::ofstream *&stream, std::string const &name);
  static int OpenFileForReading(std::ifstream *&stream, std::string const &name);
  static int ReadLineIgnoreIrrelevantLines(std::istream *stream, char *const KVX_LINE_BUFFER);
  static int ReadLineIgnoreIrrelevantLines(std::istream *stream, std::string &line);
  char const *GetClassName() const;
};

class DataFileEntry
{
public:
  DataFileEntry();
  virtual ~DataFileEntry();
  void SetName(std::string const &name);
  std::string GetName() const;
  %extend {
    // The type number is stored as it comes.
    void SetDataType(int type)
    {
      $self->SetDataType(static_cast<kvx::DataFileEntry::VariableType>(type));
    }
    int GetDataType() const { return $self->GetDataType(); }
  }
  std::string GetDataTypeInString() const;
  int SetDataTypeFromString(std::string const &text);
  bool IsArrayType() const;
  std::string GetDataInString() const;
  int SetDataFromString(std::string const &text);
  std::string GetArrayElementDataInString(unsigned int const &i) const;
  int SetArrayElementDataFromString(unsigned int const &i, std::string const &text);
  void SetDouble(double const &value);
  void SetInt(int const &value);
  void SetFloat(float const &value);
  void SetBool(bool const &value);
  void SetString(std::string const &value);
  void SetDoubleArray(double const *values, int const &count);
  void SetIntArray(int const *values, int const &count);
  void SetFloatArray(float const *values, int const &count);
  void SetStringArray(std::string const *values, int const &count);
  void SetBoolArray(bool const *values, int const &count);
  std::string m_Name;
  std::string m_sval;
  %extend {
    int m_DataType;
  }
  int m_NumArrayElements;
};

class DataFile : public IOBase
{
public:
  static DataFile *New();
  virtual int Read();
  virtual int Write();
  unsigned int GetNumVariables() const;
  DataFileEntry &GetNthVariable(int const &n);
  int SetNthVariable(int const &n, DataFileEntry const &entry);
  int AddVariable(DataFileEntry const &entry);
  virtual int WouldSettingNthVariableBeOK(int const &n, DataFileEntry const &entry);
  %newobject CreateNewVariable;
  virtual DataFileEntry *CreateNewVariable() const;
  bool GetIsEdited() const;
  char const *GetClassName() const;
};

class DatatonInfo
{
public:
  DatatonInfo();
  ~DatatonInfo();
  void setSrcFile(std::wstring const &name);
  std::wstring const &getSrcFile() const;
  int ScreenWidth;
  int ScreenHeight;
  int DisplayOverlapX;
  int DisplayOverlapY;
  bool IsInitialized() const;
};

class CreateDatatonMesh : public Object
{
public:
  static CreateDatatonMesh *New();
  void SetDatatonInfo(DatatonInfo const &info);
  DatatonInfo GetDatatonInfo() const;
  void SetDNSNames(char **names, int const &count);
  virtual int GetLocalOutputFileNameBase(char *const KVX_CHAR_BUFFER);
  virtual int Update();
  char const *GetClassName() const;
};
} // namespace kvx
