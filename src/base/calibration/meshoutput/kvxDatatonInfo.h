// kvx::DatatonInfo is the settings record of the Watchout hand-off that the
// Java binding fills: the production file, the content size and the content
// overlaps. A record with a production file, a content width and an
// overlap across takes precedence over the configuration keys.
//
//   kvx::DatatonInfo info;
//   info.setSrcFile(L"D:\\show.wxp"); info.ScreenWidth = 5000; info.DisplayOverlapX = 300;
//   kvx::CreateDatatonMesh::New()->SetDatatonInfo(info);
#ifndef kvxDatatonInfo_h
#define kvxDatatonInfo_h

#include <ostream>
#include <string>

namespace kvx
{
class DatatonInfo
{
public:
  void setSrcFile(std::wstring const &name) { m_SrcFile = name; }
  std::wstring const &getSrcFile() const { return m_SrcFile; }
  // The production file's name in UTF-8.
  std::string GetSrcFileUtf8() const;
  // A content width, an overlap across and a production file.
  bool IsInitialized() const;

  int ScreenWidth = -1;
  int ScreenHeight = -1;
  int DisplayOverlapX = -1;
  int DisplayOverlapY = -1;

private:
  std::wstring m_SrcFile;
};

std::ostream &operator<<(std::ostream &os, DatatonInfo const &info);
} // namespace kvx

#endif
