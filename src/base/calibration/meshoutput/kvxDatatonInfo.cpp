#include "kvxDatatonInfo.h"

#include "kvxWideText.h"

namespace kvx
{
std::string DatatonInfo::GetSrcFileUtf8() const
{
  return WideToUtf8(m_SrcFile);
}

bool DatatonInfo::IsInitialized() const
{
  return ScreenWidth != -1 && DisplayOverlapX != -1 && !m_SrcFile.empty();
}

std::ostream &operator<<(std::ostream &os, DatatonInfo const &info)
{
  os << "Width: " << info.ScreenWidth << " Height: " << info.ScreenHeight << "\n";
  os << "DisplayOverlapX " << info.DisplayOverlapX << "DisplayOverlapY " << info.DisplayOverlapY
     << "\n";
  os << "Src File Name: " << info.GetSrcFileUtf8() << "\n";
  return os;
}
} // namespace kvx
