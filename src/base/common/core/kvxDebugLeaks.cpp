#include "kvxDebugLeaks.h"

#include "kvxLeaksInfoArray.h"
#include "kvxObject.h"
#include "kvxOutputFile.h"
#include "kvxOutputWindowCleanup.h"

#include <sstream>

namespace kvx
{
unsigned int DebugLeaks::m_Num = 0;
int DebugLeaks::m_NumHash = 64;
LeaksInfoArray **DebugLeaks::m_ListedObjects = nullptr;
LeaksInfo *DebugLeaks::m_NextLeaksInfo = nullptr;
OutputWindowCleanup *DebugLeaks::m_OutputWindowCleanup = nullptr;

DebugLeaks::DebugLeaks()
{
  if (m_Num == 0)
  {
    m_NumHash = 64;
    m_ListedObjects = new LeaksInfoArray *[m_NumHash]();
    m_NextLeaksInfo = new LeaksInfo;
    m_NextLeaksInfo->m_FileName.clear();
    m_NextLeaksInfo->m_Creator.clear();
    // The log stays open until the leak report is written.
    m_OutputWindowCleanup = new OutputWindowCleanup;
  }
  ++m_Num;
}

DebugLeaks::~DebugLeaks()
{
  --m_Num;
  if (m_Num > 0)
  {
    return;
  }
  delete m_NextLeaksInfo;
  m_NextLeaksInfo = nullptr;

  std::ostringstream report;
  report << "Message:" << SourceTag(__FILE__) << ", " << __LINE__ << ": " << *this;
  OutputFile::ConsoleMessage(report.str().c_str());

  for (int i = 0; i < m_NumHash; ++i)
  {
    delete m_ListedObjects[i];
  }
  delete[] m_ListedObjects;
  m_ListedObjects = nullptr;
  delete m_OutputWindowCleanup;
  m_OutputWindowCleanup = nullptr;
}

void DebugLeaks::AddNextObjectInfo(char const *fileName, int const &line, char const *creator)
{
  if (!m_NextLeaksInfo)
  {
    return;
  }
  m_NextLeaksInfo->m_FileName = fileName ? fileName : "";
  m_NextLeaksInfo->m_LineNumber = line;
  m_NextLeaksInfo->m_Creator = creator ? creator : "";
}

int DebugLeaks::HashString(char const *text, int const &modulo)
{
  unsigned int sum = 0;
  for (char const *p = text ? text : ""; *p; ++p)
  {
    sum += static_cast<unsigned int>(static_cast<signed char>(*p));
  }
  return modulo > 0 ? static_cast<int>(sum % static_cast<unsigned int>(modulo)) : 0;
}

bool DebugLeaks::IsListedObjectsHashAllocated(int const &bucket) const
{
  return m_ListedObjects && bucket >= 0 && bucket < m_NumHash && m_ListedObjects[bucket];
}

void DebugLeaks::AllocateListedObjectsHashIfNecessary(int const &bucket)
{
  if (m_ListedObjects && bucket >= 0 && bucket < m_NumHash && !m_ListedObjects[bucket])
  {
    m_ListedObjects[bucket] = new LeaksInfoArray;
  }
}

void DebugLeaks::ListObjectWithHash(int const &bucket, Object *object)
{
  AllocateListedObjectsHashIfNecessary(bucket);
  if (!IsListedObjectsHashAllocated(bucket) || !m_NextLeaksInfo)
  {
    return;
  }
  LeaksInfo info = *m_NextLeaksInfo;
  info.m_Object = object;
  m_ListedObjects[bucket]->Push(info);
  // What AddNextObjectInfo gave applies to this one object only.
  m_NextLeaksInfo->Reset();
}

void DebugLeaks::RemoveListedObjectWithHash(int const &bucket, Object *object)
{
  if (!IsListedObjectsHashAllocated(bucket))
  {
    return;
  }
  LeaksInfoArray &records = *m_ListedObjects[bucket];
  unsigned int const n = records.GetNumberOfElements();
  for (unsigned int i = 0; i < n; ++i)
  {
    if (records[i].m_Object == object)
    {
      // The top record fills the gap; order inside a bucket is not kept.
      if (i != n - 1)
      {
        records[i] = records.Top();
      }
      records.Pop();
      return;
    }
  }
}

void DebugLeaks::AddObjectToList(Object *object)
{
  if (object)
  {
    ListObjectWithHash(HashString(object->GetClassName(), m_NumHash), object);
  }
}

void DebugLeaks::RemoveObjectFromList(Object *object)
{
  if (object)
  {
    RemoveListedObjectWithHash(HashString(object->GetClassName(), m_NumHash), object);
  }
}

int DebugLeaks::GetNumLeaks()
{
  int total = 0;
  for (int i = 0; m_ListedObjects && i < m_NumHash; ++i)
  {
    if (m_ListedObjects[i])
    {
      total += static_cast<int>(m_ListedObjects[i]->GetNumberOfElements());
    }
  }
  return total;
}

int DebugLeaks::HasLeaks()
{
  return GetNumLeaks() > 0 ? 1 : 0;
}

void DebugLeaks::ShowAllLeaks(std::ostream &os) const
{
  int n = 0;
  for (int i = 0; m_ListedObjects && i < m_NumHash; ++i)
  {
    if (!m_ListedObjects[i])
    {
      continue;
    }
    LeaksInfoArray const &records = *m_ListedObjects[i];
    for (unsigned int r = 0; r < records.GetNumberOfElements(); ++r, ++n)
    {
      LeaksInfo const &info = records[r];
      os << "Leak: " << n << " Created: " << info.m_Creator << " in " << info.m_FileName
         << " at line number " << info.m_LineNumber << "\n";
      if (info.m_Object)
      {
        os << *info.m_Object;
      }
      os << "\n";
    }
  }
  os << "Found " << n << " Leaks\n";
}

void DebugLeaks::PrintSelf(std::ostream &os, Indent indent) const
{
  os << indent << "NumHash: " << m_NumHash << "\n";
  os << indent << "ListedObjects: " << (m_ListedObjects ? " Not Null" : " NULL") << "\n";
}

void DebugLeaks::AddObject(Object *object)
{
  std::ostringstream dump;
  if (object)
  {
    dump << "\n" << *object;
  }
  kvxErrorMacro(<< "Should not be calling this function" << dump.str());
}

void DebugLeaks::RemoveObject(Object *object)
{
  AddObject(object);
}

std::ostream &operator<<(std::ostream &os, DebugLeaks const &leaks)
{
  leaks.PrintSelf(os, Indent(0));
  leaks.ShowAllLeaks(os);
  return os;
}
} // namespace kvx
