#include "kvxFakeAdu.h"

#include <algorithm>
#include <cstring>

namespace kvx
{
namespace adu
{
void *FakeAdu::OpenAduDevice(int)
{
  ++Opens;
  if (!Present)
  {
    return nullptr;
  }
  m_Open = true;
  return &m_Board;
}

int FakeAdu::WriteAduDevice(void *handle, char const *command, int length, int *written, int)
{
  if (written)
  {
    *written = 0;
  }
  if (handle != &m_Board || !m_Open || !command || FailWrites)
  {
    return 0;
  }
  int const sent = WriteLimit < 0 ? length : std::min(length, WriteLimit);
  Written.emplace_back(command, static_cast<size_t>(sent));
  if (written)
  {
    *written = sent;
  }
  return 1;
}

int FakeAdu::ReadAduDevice(void *handle, char *buffer, int length, int *read, int)
{
  if (read)
  {
    *read = 0;
  }
  if (handle != &m_Board || !m_Open || !buffer || Answers.empty())
  {
    return 0;
  }
  std::string const answer = Answers.front();
  Answers.pop_front();
  int const copied = std::min(int(answer.size()), length);
  std::memcpy(buffer, answer.data(), static_cast<size_t>(copied));
  if (read)
  {
    *read = copied;
  }
  return 1;
}

int FakeAdu::CloseAduDevice(void *handle)
{
  if (handle != &m_Board || !m_Open)
  {
    return 0;
  }
  m_Open = false;
  ++Closes;
  return 1;
}
} // namespace adu
} // namespace kvx
