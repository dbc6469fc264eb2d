// kvx::helmlink::FolderListing lists a folder's files and subfolders in
// fixed 300-byte records (FolderFileEntry of the C header): kind, name,
// size, the last change as local time text and as a Windows file time
// (100 ns units since 1601-01-01 UTC). Names beginning with "." count as
// hidden and entries that are neither files nor folders as system entries;
// both are left out. A listing is handed out once.
//
//   int count = listing.Search("/data/in");
//   std::vector<std::uint8_t> records(count * FolderListing::RecordSize);
//   listing.Take(records.data());
#ifndef kvxFolderListing_h
#define kvxFolderListing_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace helmlink
{
class FolderListing
{
public:
  static constexpr int RecordSize = 300;
  static constexpr std::size_t MaxFolder = 258;

  // The number of records; -2 for an empty or missing folder, -11 when
  // there is no memory, -9 for a null folder.
  int Search(char const *folder);
  // 0; -2 without a ready listing, -9 for a null buffer.
  int Take(std::uint8_t *buffer);

  // The record of one entry.
  static void Fill(std::uint8_t *record, bool file, std::string const &name, std::uint64_t size,
                   std::int64_t seconds, long nanoseconds);

private:
  std::vector<std::uint8_t> m_Records;
  int m_Count = 0;
  bool m_Ready = false;
};
} // namespace helmlink
} // namespace kvx

#endif
