// kvx::DataFileEntry is one named, typed variable of a kvx::DataFile: a
// number, a text, a flag or an array of them, with its text form as the file
// writes it ("2@@@1.5@@@2" for the double array 1.5, 2). It is not a
// kvx::Object: it is made and deleted directly, and copied by value.
//
//   kvx::DataFileEntry e;
//   e.SetName("Gamma");
//   e.SetDouble(2.2);
//   e.GetDataInString();              // "2.2"
//   e.SetDataTypeFromString("IntArray");
//   e.SetDataFromString("2@@@4@@@5");
//
// The fields m_Name, m_sval, m_DataType and m_NumArrayElements are public,
// as the front end's binding reaches them by address. Array elements are
// held in storage of their own; a count set from outside larger than what is
// held counts only what is held.
#ifndef kvxDataFileEntry_h
#define kvxDataFileEntry_h

#include <ostream>
#include <string>
#include <vector>

namespace kvx
{
class DataFile;

class DataFileEntry
{
public:
  enum VariableType : int
  {
    kvxDouble = 0,
    kvxInt = 1,
    kvxFloat = 2,
    kvxString = 3,
    kvxBool = 4,
    kvxDoubleArray = 5,
    kvxIntArray = 6,
    kvxFloatArray = 7,
    kvxStringArray = 8,
    kvxBoolArray = 9
  };

  // The most elements an array grows to by SetArrayElementDataFromString.
  static constexpr int MaximumGrowth = 1 << 24;

  DataFileEntry();
  DataFileEntry(DataFileEntry const &other);
  DataFileEntry &operator=(DataFileEntry const &other);
  virtual ~DataFileEntry();

  void SetName(std::string const &name) { m_Name = name; }
  std::string GetName() const { return m_Name; }
  // Changes the type only; the values held stay.
  void SetDataType(VariableType const &type) { m_DataType = type; }
  VariableType GetDataType() const { return m_DataType; }
  bool IsArrayType() const { return m_DataType >= kvxDoubleArray && m_DataType <= kvxBoolArray; }

  // Set the value and the type.
  void SetDouble(double const &value);
  void SetInt(int const &value);
  void SetFloat(float const &value);
  void SetString(std::string const &value);
  void SetBool(bool const &value);
  // Set the type and a copy of `count` elements; a count of 0 or a null
  // pointer gives an empty array.
  void SetDoubleArray(double const *values, int const &count);
  void SetIntArray(int const *values, int const &count);
  void SetFloatArray(float const *values, int const &count);
  void SetStringArray(std::string const *values, int const &count);
  void SetBoolArray(bool const *values, int const &count);

  // The values as last set (0, false or "" when never set).
  double GetDouble() const { return m_dval; }
  int GetInt() const { return m_ival; }
  float GetFloat() const { return m_fval; }
  bool GetBool() const { return m_bval; }
  std::string GetString() const { return m_sval; }
  // The number of elements of an array variable.
  int GetNumberOfElements() const;
  // Element i of a double, int or float array as a double (range checks of
  // derived files); 0 for other types or an index past the end.
  double GetArrayElementAsDouble(unsigned int const &i) const;

  // "Double", "Int", ... "BoolArray"; "" for a type outside the table.
  std::string GetDataTypeInString() const;
  // 0, or 161 with the custom text "Unknown DataType <text>" (type unchanged).
  int SetDataTypeFromString(std::string const &text);

  // Parses a data text for the current type. Numbers take what a stream
  // extraction gives (failures are not reported); doubles and floats also
  // take the non-finite forms "nan", "inf" and "-inf" that the writer gives
  // them. An array text is its count,
  // then each element after the array separator: a negative count is 161
  // "Zero Length Array", a missing element 161 "No moreTokensToParse"; a
  // failed parse leaves the variable as it was.
  int SetDataFromString(std::string const &text);
  // The data text as written in files.
  std::string GetDataInString() const;

  // Element i as text; "" for a non-array type or an index past the end.
  std::string GetArrayElementDataInString(unsigned int const &i) const;
  // Sets element i from text, growing the array to i + 1 elements when
  // needed (a warning line past element 999). 168 for a non-array type.
  int SetArrayElementDataFromString(unsigned int const &i, std::string const &text);

  // Equal type, name and data text.
  bool operator==(DataFileEntry const &other) const;

  // The array separator of every text conversion of the process; "@@@"
  // until a kvx::DataFile reads or writes with another one.
  static std::string m_ArraySeperator;

  std::string m_Name;
  // The value of a kvxString variable.
  std::string m_sval = "0";
  VariableType m_DataType = kvxDouble;
  int m_NumArrayElements = 0;

protected:
  friend class DataFile;

  // Grows (or cuts) the array to n elements, keeping those that fit; new
  // elements are 0, false or "". 168 for a non-array type; 171 for n = 0
  // (the array is left empty); 1 with the custom text "Failed to allocate
  // array of '<n>' elements" when the storage cannot be had.
  int GrowArray(unsigned int const &n);
  // The data text onto the stream; 161 "Unknown Data Type" for a type outside
  // the table.
  int WriteDataToStream(std::ostream &os) const;

private:
  // Element i of the current array type from text (i within the array).
  void ParseElement(size_t i, std::string const &text);
  void ClearArrays();

  double m_dval = 0;
  int m_ival = 0;
  float m_fval = 0;
  bool m_bval = false;
  std::vector<double> m_DoubleArray;
  std::vector<int> m_IntArray;
  std::vector<float> m_FloatArray;
  std::vector<std::string> m_StringArray;
  std::vector<bool> m_BoolArray;
};
} // namespace kvx

#endif
