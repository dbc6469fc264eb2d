// kvx::platform::TrueTypeFont rasterises text of one TrueType font file with
// stb_truetype, handing each covered pixel (relative to the text's top-left)
// and its coverage to a callback. Internal to the window stand-in.
//
//   kvx::platform::TrueTypeFont f;
//   if (f.Load(file)) f.Draw(L"12", 24, [&](int x, int y, uint8_t c) { ... });
#ifndef kvxTrueTypeFont_h
#define kvxTrueTypeFont_h

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvx
{
namespace platform
{
class TrueTypeFont
{
public:
  TrueTypeFont();
  ~TrueTypeFont();
  TrueTypeFont(TrueTypeFont const &) = delete;
  TrueTypeFont &operator=(TrueTypeFont const &) = delete;

  bool Load(std::string const &file);
  // `size` is the em height in pixels.
  void Draw(std::wstring const &text, int size,
            std::function<void(int, int, uint8_t)> const &plot) const;

private:
  struct Info;
  std::vector<unsigned char> m_Bytes;
  std::unique_ptr<Info> m_Info;
};
} // namespace platform
} // namespace kvx

#endif
