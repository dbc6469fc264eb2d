// kvx::LeaksInfo describes one object listed in the leak register
// (kvx::DebugLeaks): where and by whom it was created, and the object itself
// (not owned, not registered).
#ifndef kvxLeaksInfo_h
#define kvxLeaksInfo_h

#include <string>

namespace kvx
{
class Object;

struct LeaksInfo
{
  std::string m_FileName = "Unknown File";
  std::string m_Creator = "Unknown";
  int m_LineNumber = -1;
  Object *m_Object = nullptr;

  // Back to "Unknown File", "Unknown", line -1, no object.
  void Reset() { *this = LeaksInfo(); }
};
} // namespace kvx

#endif
