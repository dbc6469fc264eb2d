// kvx::frontend::clsRegEdit names one registry key by a predefined root
// (HKEY_CURRENT_USER 0x80000001, HKEY_LOCAL_MACHINE 0x80000002) and a path
// below it, and reads, writes, lists and deletes its values. Every call
// opens the key, does one thing and lets it go; nothing stays open between
// calls. Reads see a value as the narrow registry calls see its data: a
// string is its UTF-8 bytes and one zero, a number four little-endian bytes,
// binary data its bytes, whatever type is asked for. No call shows a message
// or fails other than by its result.
//
//   kvx::frontend::clsRegEdit reg;
//   reg.SetRegKey(kvx::frontend::clsRegEdit::HKeyCurrentUser);
//   reg.SetSubKey("Software\\Vyr Projector Toolchest\\Tandemtrim");
//   reg.SetDWORD("LastError", 0);
#ifndef kvxclsRegEdit_h
#define kvxclsRegEdit_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
class clsRegEdit
{
public:
  static constexpr uint32_t HKeyCurrentUser = 0x80000001;
  static constexpr uint32_t HKeyLocalMachine = 0x80000002;
  // The largest data a read takes, in bytes.
  static constexpr size_t ReadBufferSize = 4096;
  // A name of this many characters or more ends an enumeration.
  static constexpr size_t NameBufferSize = 80;

  uint32_t GetRegKey() const { return m_RegKey; }
  void SetRegKey(uint32_t root) { m_RegKey = root; }
  std::string const &GetSubKey() const { return m_SubKey; }
  void SetSubKey(std::string const &path) { m_SubKey = path; }

  // The names into the array from element 0 (the array then has exactly
  // that many); the count. A key that cannot be opened or holds none leaves
  // the array as it was.
  int32_t EnumValueName(std::vector<std::string> &names) const;
  int32_t EnumSubKey(std::vector<std::string> &names) const;
  // Deletes a direct subkey that has no subkeys of its own.
  bool DeleteSubKey(std::string const &name) const;
  bool DeleteValueName(std::string const &name) const;

  std::string GetString(std::string const &name, std::string const &defaultText) const;
  std::string GetStringReadOnly(std::string const &name, std::string const &defaultText) const;
  bool SetString(std::string const &name, std::string const &text) const;
  int32_t GetDWORD(std::string const &name, int32_t defaultValue) const;
  bool SetDWORD(std::string const &name, int32_t value) const;
  // The data into the array, sized to it; the byte count. A missing value
  // empties the array; a key that cannot be opened leaves it as it was.
  int32_t GetBinary(std::string const &name, std::vector<uint8_t> &bytes) const;
  // The first count bytes of the array.
  bool SetBinary(std::string const &name, std::vector<uint8_t> const &bytes, int32_t count) const;

private:
  // The key's data of the value as the narrow calls read it.
  enum class Read
  {
    NoKey,
    NoValue,
    Done
  };
  Read ReadData(std::string const &name, std::vector<uint8_t> &data) const;
  bool KeyExists() const;
  int32_t Enumerate(bool subKeys, std::vector<std::string> &names) const;

  uint32_t m_RegKey = 0;
  std::string m_SubKey;
};
} // namespace frontend
} // namespace kvx

#endif
