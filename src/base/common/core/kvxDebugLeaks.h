// kvx::DebugLeaks is an optional leak register keyed by class name. Objects
// are listed with AddObjectToList (after AddNextObjectInfo says where they
// were made) and taken off with RemoveObjectFromList; when the last register
// goes, whatever is still listed is written to the log. All state is static
// and shared by every instance; the register is used by one thread.
//
//   kvx::DebugLeaks leaks;
//   kvx::DebugLeaks::AddNextObjectInfo(__FILE__, __LINE__, "MakeMesh");
//   leaks.AddObjectToList(mesh);
//   ...
//   leaks.RemoveObjectFromList(mesh);
#ifndef kvxDebugLeaks_h
#define kvxDebugLeaks_h

#include "kvxIndent.h"
#include "kvxLeaksInfo.h"

#include <ostream>

namespace kvx
{
class LeaksInfoArray;
class Object;
class OutputWindowCleanup;

class DebugLeaks
{
public:
  DebugLeaks();
  ~DebugLeaks();

  // File, line and creator of the next object listed (one object only).
  static void AddNextObjectInfo(char const *fileName, int const &line, char const *creator);
  void AddObjectToList(Object *object);
  // Takes `object` off its bucket; an object not listed changes nothing.
  void RemoveObjectFromList(Object *object);
  // 1 when any object is listed, else 0.
  int HasLeaks();
  int GetNumLeaks();
  void ShowAllLeaks(std::ostream &os) const;
  void PrintSelf(std::ostream &os, Indent indent) const;

  // Must not be used: each only logs an error with the object's dump.
  static void AddObject(Object *object);
  static void RemoveObject(Object *object);

  static unsigned int GetNumberOfInstances() { return m_Num; }

protected:
  // Sum of the characters (signed bytes) of `text`, modulo `modulo`.
  static int HashString(char const *text, int const &modulo);
  bool IsListedObjectsHashAllocated(int const &bucket) const;
  void AllocateListedObjectsHashIfNecessary(int const &bucket);
  void ListObjectWithHash(int const &bucket, Object *object);
  void RemoveListedObjectWithHash(int const &bucket, Object *object);

  static unsigned int m_Num;
  static int m_NumHash;
  static LeaksInfoArray **m_ListedObjects;
  static LeaksInfo *m_NextLeaksInfo;
  static OutputWindowCleanup *m_OutputWindowCleanup;

private:
  DebugLeaks(DebugLeaks const &) = delete;
  void operator=(DebugLeaks const &) = delete;
};

// PrintSelf with indent 0, then ShowAllLeaks.
std::ostream &operator<<(std::ostream &os, DebugLeaks const &leaks);
} // namespace kvx

#endif
