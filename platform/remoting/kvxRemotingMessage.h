// The values of one remote call or its answer, in order: 32-bit signed and
// unsigned numbers, flags, texts (UTF-8) and byte blocks. Each value is one
// type byte and its data, numbers most significant byte first, texts and
// blocks after a 32-bit length; a reader asks for the types it expects and
// fails on anything else, so a malformed message can never read past its end.
//
//   kvx::remoting::Message args;
//   args.AddInt(left).AddBytes(bitmap);
//   int32_t x; if (!reply.ReadInt(x)) ...
#ifndef kvxRemotingMessage_h
#define kvxRemotingMessage_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace remoting
{
class Message
{
public:
  Message &AddInt(int32_t value);
  Message &AddUInt(uint32_t value);
  Message &AddBool(bool value);
  Message &AddText(std::string const &value);
  Message &AddBytes(std::vector<uint8_t> const &value);
  Message &AddBytes(void const *bytes, size_t count);
  // The values of `other` after these.
  Message &Append(Message const &other);

  // The next value, when it has the type asked for; false (nothing taken)
  // otherwise.
  bool ReadInt(int32_t &value);
  bool ReadUInt(uint32_t &value);
  bool ReadBool(bool &value);
  bool ReadText(std::string &value);
  bool ReadBytes(std::vector<uint8_t> &value);
  bool AtEnd() const { return m_Position >= m_Data.size(); }

  std::vector<uint8_t> const &GetData() const { return m_Data; }
  void SetData(std::vector<uint8_t> data)
  {
    m_Data = std::move(data);
    m_Position = 0;
  }

private:
  void AddWord(uint32_t word);
  bool ReadWord(size_t at, uint32_t &word) const;
  bool ReadBlock(char type, std::string *text, std::vector<uint8_t> *bytes);

  std::vector<uint8_t> m_Data;
  size_t m_Position = 0;
};
} // namespace remoting
} // namespace kvx

#endif
