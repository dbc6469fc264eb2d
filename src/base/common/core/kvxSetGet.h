// The shared pieces of the class pattern: the class-name and New macros, the
// counted-replacement setter, the PrintSelf field helper and the log macros
// that compose "KIND:.\source, line: text" lines.
#ifndef kvxSetGet_h
#define kvxSetGet_h

#include "kvxIndent.h"
#include "kvxLog.h"

#include <new>
#include <ostream>
#include <sstream>
#include <string>

namespace kvx
{
// ".\kvxName" for a source path, the form in which log lines name their file.
std::string SourceTag(char const *file);

// Counted replacement: keep `value` in `member`, releasing what was held.
// Storing the pointer already held changes nothing.
template <class TMember, class TValue> void SetCountedObject(TMember *&member, TValue *value)
{
  if (member == value)
  {
    return;
  }
  TMember *old = member;
  member = value;
  if (member)
  {
    member->Register();
  }
  if (old)
  {
    old->UnRegister();
  }
}

// Release and forget a held object (destructors).
template <class T> void ReleaseCountedObject(T *&member)
{
  if (member)
  {
    member->UnRegister();
    member = nullptr;
  }
}

// A held array of `count` counted objects (nulls allowed): each released,
// the array deleted and forgotten.
template <class T> void ReleaseCountedArray(T **&array, int count)
{
  if (!array)
  {
    return;
  }
  for (int i = 0; i < count; ++i)
  {
    if (array[i])
    {
      array[i]->UnRegister();
    }
  }
  delete[] array;
  array = nullptr;
}

// A new array holding the n objects of `all` (n nulls when `all` is null),
// each registered; released with ReleaseCountedArray.
template <class T> T **NewCountedArray(int n, T *const *all)
{
  T **array = new T *[size_t(n > 0 ? n : 0)]();
  for (int i = 0; i < n; ++i)
  {
    array[i] = all ? all[i] : nullptr;
    if (array[i])
    {
      array[i]->Register();
    }
  }
  return array;
}

// One PrintSelf line for a held object: the label, " NULL" or " Not Null",
// then the object's own dump one level deeper.
template <class T>
void PrintObjectField(std::ostream &os, Indent indent, char const *label, T const *object)
{
  os << indent << label << (object ? " Not Null" : " NULL") << "\n";
  if (object)
  {
    object->PrintSelf(os, indent.GetNextIndent());
  }
}

// One PrintSelf line for a pointer whose contents are not dumped.
inline void PrintPointerField(std::ostream &os, Indent indent, char const *label, void const *p)
{
  os << indent << label << (p ? " Not Null" : " NULL") << "\n";
}
} // namespace kvx

// Inside a class body: the class name and the superclass alias.
#define kvxTypeMacro(thisClass, superclass)                                                        \
public:                                                                                            \
  typedef superclass Superclass;                                                                   \
  char const *GetClassName() const override                                                        \
  {                                                                                                \
    return #thisClass;                                                                             \
  }

// Inside a class body: the static New of a class with a default constructor.
#define kvxNewMacro(thisClass)                                                                     \
public:                                                                                            \
  static thisClass *New()                                                                          \
  {                                                                                                \
    return new (std::nothrow) thisClass;                                                           \
  }

// Inside a class body: objects are never copied.
#define kvxNoCopyMacro(thisClass)                                                                  \
private:                                                                                           \
  thisClass(thisClass const &) = delete;                                                           \
  void operator=(thisClass const &) = delete;

// Counted-replacement setter and plain getter for an object field m_<name>.
#define kvxSetObjectMacro(name, type)                                                              \
  virtual void Set##name(type *value)                                                              \
  {                                                                                                \
    ::kvx::SetCountedObject(this->m_##name, value);                                                \
  }
#define kvxGetObjectMacro(name, type)                                                              \
  virtual type *Get##name() const                                                                  \
  {                                                                                                \
    return this->m_##name;                                                                         \
  }

// Log lines. `x` is a stream expression: kvxErrorMacro(<< "bad value " << v);
// The line names the source file and line of the statement that logs.
#define kvxLogLineAtMacro(kind, sink, file, line, x)                                               \
  do                                                                                               \
  {                                                                                                \
    std::ostringstream kvxLogStream_;                                                              \
    kvxLogStream_ << kind << ::kvx::SourceTag(file) << ", " << (line) << ": " x << "\n";           \
    sink(kvxLogStream_.str().c_str());                                                             \
  } while (0)
#define kvxLogLineMacro(kind, sink, x) kvxLogLineAtMacro(kind, sink, __FILE__, __LINE__, x)

#define kvxErrorMacro(x) kvxLogLineMacro("ERROR:", ::kvx::OutputWindowError, x)
#define kvxWarningMacro(x) kvxLogLineMacro("WARNING:", ::kvx::OutputWindowWarning, x)
#define kvxMessageMacro(x) kvxLogLineMacro("Message:", ::kvx::OutputWindowReportMessage, x)

// The same with the line number by which a log text is known, which stays
// when the code around it moves: kvxMessageAtLineMacro(74, << "Done in " << i);
#define kvxErrorAtLineMacro(line, x)                                                               \
  kvxLogLineAtMacro("ERROR:", ::kvx::OutputWindowError, __FILE__, line, x)
#define kvxWarningAtLineMacro(line, x)                                                             \
  kvxLogLineAtMacro("WARNING:", ::kvx::OutputWindowWarning, __FILE__, line, x)
#define kvxMessageAtLineMacro(line, x)                                                             \
  kvxLogLineAtMacro("Message:", ::kvx::OutputWindowReportMessage, __FILE__, line, x)

#endif
