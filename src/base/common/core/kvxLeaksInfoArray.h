// kvx::LeaksInfoArray is one bucket of the leak register: a stack of
// kvx::LeaksInfo records that starts with room for 4 and doubles its room
// when full.
#ifndef kvxLeaksInfoArray_h
#define kvxLeaksInfoArray_h

#include "kvxLeaksInfo.h"

#include <vector>

namespace kvx
{
class LeaksInfoArray
{
public:
  LeaksInfoArray();

  // Adds a record on top; 0, or KVX_FAILED_TO_ALLOCATE_MEMORY when the room
  // cannot grow (logged).
  int Push(LeaksInfo const &info);
  // Removes the top record; nothing when empty.
  void Pop();
  LeaksInfo &operator[](unsigned int i) { return m_Records[i]; }
  LeaksInfo const &operator[](unsigned int i) const { return m_Records[i]; }
  LeaksInfo &Top() { return m_Records.back(); }
  unsigned int GetNumberOfElements() const { return static_cast<unsigned int>(m_Records.size()); }
  unsigned int GetRoom() const { return m_Room; }

  // The doubled room, or 0 (logged) when doubling `room` would pass UINT_MAX.
  static unsigned int DoubledRoom(unsigned int room);

private:
  std::vector<LeaksInfo> m_Records;
  unsigned int m_Room;
};
} // namespace kvx

#endif
