#include "kvxLeaksInfoArray.h"

#include "kvxErrorCode.h"
#include "kvxSetGet.h"

#include <climits>

namespace kvx
{
LeaksInfoArray::LeaksInfoArray() : m_Room(4)
{
  m_Records.reserve(m_Room);
}

unsigned int LeaksInfoArray::DoubledRoom(unsigned int room)
{
  if (room > UINT_MAX / 2)
  {
    kvxErrorMacro(<< "Currently can have " << room << " points, doubling will pass UINT_MAX");
    return 0;
  }
  return room * 2;
}

int LeaksInfoArray::Push(LeaksInfo const &info)
{
  if (m_Records.size() >= m_Room)
  {
    unsigned int const room = DoubledRoom(m_Room);
    if (room == 0)
    {
      return KVX_FAILED_TO_ALLOCATE_MEMORY;
    }
    m_Records.reserve(room);
    m_Room = room;
  }
  m_Records.push_back(info);
  return KVX_SUCCESS;
}

void LeaksInfoArray::Pop()
{
  if (!m_Records.empty())
  {
    m_Records.pop_back();
  }
}
} // namespace kvx
