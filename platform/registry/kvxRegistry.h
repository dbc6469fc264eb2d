// Stands in for the Windows registry: a store of keys holding named values
// (string, 32-bit number, binary) shared by every process of the system.
//  - One text file per hive (HKEY_CURRENT_USER -> "HKCU.reg") in
//    $KVX_REGISTRY_DIR, else $XDG_CONFIG_HOME/kvx/registry, else
//    ~/.config/kvx/registry: a "[key path]" line, then "name"=type:value
//    lines (sz, dword, hex).
//  - Key paths use '\' between levels; key and value names compare without
//    regard to case ("SOFTWARE\Vyr" is "Software\Vyr").
//  - Every change is a read-modify-write under an fcntl(F_OFD_SETLKW) lock
//    on a ".lock" file beside the hive, written by temporary file and rename,
//    so two processes writing at once lose nothing and a reader never sees
//    half a file.
//  - A read of a missing key or value returns false and leaves the target
//    unchanged.
// Tests point KVX_REGISTRY_DIR at a fresh folder.
//
//   uint32_t v = 0;
//   if (kvx::platform::Registry::ReadDword(kvx::platform::Hive::CurrentUser,
//                                          "Software\\Vyr", "DesiredPixelX", v)) ...
#ifndef kvxRegistry_h
#define kvxRegistry_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
enum class Hive
{
  CurrentUser,
  LocalMachine
};

class Registry
{
public:
  // The folder of the hive files, ending in '/'.
  static std::string Folder();
  // The hive's file.
  static std::string HiveFile(Hive hive);

  // Whether the key exists (opening it for reading).
  static bool OpenKey(Hive hive, std::string const &key);
  // Creates the key (and nothing else) when missing; false when the hive
  // cannot be written.
  static bool CreateKey(Hive hive, std::string const &key);

  // The value, when the key holds one of that name and type.
  static bool ReadString(Hive hive, std::string const &key, std::string const &name,
                         std::string &value);
  static bool ReadDword(Hive hive, std::string const &key, std::string const &name,
                        uint32_t &value);
  static bool ReadBinary(Hive hive, std::string const &key, std::string const &name,
                         std::vector<uint8_t> &value);

  // A read of any type into a buffer of `budget` bytes, as the system call
  // of the original reads: the value's bytes as that call gives them (a
  // string as UTF-16LE with its terminator, a number as four little-endian
  // bytes, binary as stored) and its type. Success only when they fit;
  // MoreData (nothing written) when they do not.
  enum class ValueType
  {
    String,
    Dword,
    Binary
  };
  enum class QueryResult
  {
    Success,
    NotFound,
    MoreData
  };
  static QueryResult QueryValue(Hive hive, std::string const &key, std::string const &name,
                                size_t budget, ValueType &type, std::vector<uint8_t> &bytes);
  // The UTF-16LE bytes of a UTF-8 text, terminator included.
  static std::vector<uint8_t> ToUtf16Bytes(std::string const &text);

  // Writes the value (creating the key); false when the hive cannot be
  // written.
  static bool WriteString(Hive hive, std::string const &key, std::string const &name,
                          std::string const &value);
  static bool WriteDword(Hive hive, std::string const &key, std::string const &name,
                         uint32_t value);
  static bool WriteBinary(Hive hive, std::string const &key, std::string const &name,
                          std::vector<uint8_t> const &value);

  // One value of a WriteValues batch: a string, a 32-bit number or binary.
  struct NewValue
  {
    enum class Kind
    {
      String,
      Dword,
      Binary
    };
    std::string Key;
    std::string Name;
    Kind Type = Kind::String;
    std::string Text;
    uint32_t Number = 0;
    std::vector<uint8_t> Bytes;

    static NewValue String(std::string const &key, std::string const &name,
                           std::string const &text);
    static NewValue Dword(std::string const &key, std::string const &name, uint32_t number);
    static NewValue Binary(std::string const &key, std::string const &name,
                           std::vector<uint8_t> const &bytes);
  };
  // The values written in their order as one change of the hive (one lock,
  // one file written and synced): the hive comes out as the writes one by
  // one leave it (no batch, no change). False, with nothing written, when a
  // key path is empty or the hive cannot be written.
  static bool WriteValues(Hive hive, std::vector<NewValue> const &values);

  // The names of the key's values, and of its direct subkeys, in the order
  // of the hive; false (names unchanged) when the key does not exist. A key
  // that holds nothing but deeper keys exists.
  static bool ListValueNames(Hive hive, std::string const &key, std::vector<std::string> &names);
  static bool ListSubKeys(Hive hive, std::string const &key, std::vector<std::string> &names);

  // True when the value (or the key with everything below it) was there
  // and is gone.
  static bool DeleteValue(Hive hive, std::string const &key, std::string const &name);
  static bool DeleteKey(Hive hive, std::string const &key);
};
} // namespace platform
} // namespace kvx

#endif
