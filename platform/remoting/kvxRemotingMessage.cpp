#include "kvxRemotingMessage.h"

namespace kvx
{
namespace remoting
{
namespace
{
constexpr uint8_t IntType = 'i';
constexpr uint8_t UIntType = 'u';
constexpr uint8_t BoolType = 'b';
constexpr uint8_t TextType = 's';
constexpr uint8_t BytesType = 'y';
} // namespace

void Message::AddWord(uint32_t word)
{
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    m_Data.push_back(static_cast<uint8_t>(word >> shift));
  }
}

bool Message::ReadWord(size_t at, uint32_t &word) const
{
  if (at + 4 > m_Data.size())
  {
    return false;
  }
  word = (uint32_t{m_Data[at]} << 24) | (uint32_t{m_Data[at + 1]} << 16) |
         (uint32_t{m_Data[at + 2]} << 8) | uint32_t{m_Data[at + 3]};
  return true;
}

Message &Message::AddInt(int32_t value)
{
  m_Data.push_back(IntType);
  AddWord(static_cast<uint32_t>(value));
  return *this;
}

Message &Message::AddUInt(uint32_t value)
{
  m_Data.push_back(UIntType);
  AddWord(value);
  return *this;
}

Message &Message::AddBool(bool value)
{
  m_Data.push_back(BoolType);
  m_Data.push_back(value ? 1 : 0);
  return *this;
}

Message &Message::AddText(std::string const &value)
{
  m_Data.push_back(TextType);
  AddWord(static_cast<uint32_t>(value.size()));
  m_Data.insert(m_Data.end(), value.begin(), value.end());
  return *this;
}

Message &Message::AddBytes(std::vector<uint8_t> const &value)
{
  return AddBytes(value.data(), value.size());
}

Message &Message::AddBytes(void const *bytes, size_t count)
{
  m_Data.push_back(BytesType);
  AddWord(static_cast<uint32_t>(count));
  auto const *data = static_cast<uint8_t const *>(bytes);
  m_Data.insert(m_Data.end(), data, data + count);
  return *this;
}

Message &Message::Append(Message const &other)
{
  m_Data.insert(m_Data.end(), other.m_Data.begin(), other.m_Data.end());
  return *this;
}

bool Message::ReadInt(int32_t &value)
{
  uint32_t word = 0;
  if (AtEnd() || m_Data[m_Position] != IntType || !ReadWord(m_Position + 1, word))
  {
    return false;
  }
  value = static_cast<int32_t>(word);
  m_Position += 5;
  return true;
}

bool Message::ReadUInt(uint32_t &value)
{
  if (AtEnd() || m_Data[m_Position] != UIntType || !ReadWord(m_Position + 1, value))
  {
    return false;
  }
  m_Position += 5;
  return true;
}

bool Message::ReadBool(bool &value)
{
  if (m_Position + 2 > m_Data.size() || m_Data[m_Position] != BoolType)
  {
    return false;
  }
  value = m_Data[m_Position + 1] != 0;
  m_Position += 2;
  return true;
}

bool Message::ReadBlock(char type, std::string *text, std::vector<uint8_t> *bytes)
{
  uint32_t length = 0;
  if (AtEnd() || m_Data[m_Position] != static_cast<uint8_t>(type) ||
      !ReadWord(m_Position + 1, length) || length > m_Data.size() - (m_Position + 5))
  {
    return false;
  }
  auto const begin = m_Data.begin() + static_cast<std::ptrdiff_t>(m_Position + 5);
  if (text)
  {
    text->assign(begin, begin + length);
  }
  else
  {
    bytes->assign(begin, begin + length);
  }
  m_Position += 5 + length;
  return true;
}

bool Message::ReadText(std::string &value)
{
  return ReadBlock(TextType, &value, nullptr);
}

bool Message::ReadBytes(std::vector<uint8_t> &value)
{
  return ReadBlock(BytesType, nullptr, &value);
}
} // namespace remoting
} // namespace kvx
