// kvx::CheckerBoardSource<T> draws a checkerboard into its output at the
// output's current size: runs of CheckerSizeX columns and CheckerSizeY rows,
// the top-left run in Foreground, alternating at every run boundary. All
// three bytes of a pixel get the value. The test display frames its fake
// monitors with it.
//
//   auto c = kvx::MakeNew<kvx::CheckerBoardSource<kvx::Data2D<unsigned char,3>>>();
//   c->SetOutputImageSize(w, h); c->SetCheckerSizeX(20); c->Update();
#ifndef kvxCheckerBoardSource_h
#define kvxCheckerBoardSource_h

#include "kvxImageSource.h"

#include <algorithm>
#include <cstdint>

namespace kvx
{
template <class T> class CheckerBoardSource : public ImageSource<T>
{
public:
  char const *GetClassName() const override { return "CheckerBoardSource"; }
  static CheckerBoardSource *New() { return new (std::nothrow) CheckerBoardSource; }

  void SetCheckerSizeX(int const &v) { m_CheckerSizeX = v; }
  void SetCheckerSizeY(int const &v) { m_CheckerSizeY = v; }
  void SetForeground(unsigned char const &v) { m_Foreground = v; }
  void SetBackground(unsigned char const &v) { m_Background = v; }

  void Update()
  {
    T *out = this->m_Output;
    int const w = std::max(out->GetWidth(), 0);
    int const h = std::max(out->GetHeight(), 0);
    unsigned char *p = out->GetDataPointer();
    if (!p || uint64_t(w) * uint64_t(h) * 3 > out->GetNumElements())
    {
      return;
    }
    int const cx = std::max(m_CheckerSizeX, 1);
    int const cy = std::max(m_CheckerSizeY, 1);
    for (int y = 0; y < h; ++y)
    {
      for (int x = 0; x < w; ++x)
      {
        bool const first = ((x / cx) + (y / cy)) % 2 == 0;
        std::fill_n(p + 3 * (int64_t(y) * w + x), 3, first ? m_Foreground : m_Background);
      }
    }
  }

  void PrintSelf(std::ostream &os, Indent indent) const override
  {
    ImageSource<T>::PrintSelf(os, indent);
    os << indent << "Foreground: " << int(m_Foreground) << "\n";
    os << indent << "Background: " << int(m_Background) << "\n";
    os << indent << "CheckerSizeX: " << m_CheckerSizeX << "\n";
    os << indent << "CheckerSizeY: " << m_CheckerSizeY << "\n";
  }

protected:
  CheckerBoardSource() = default;
  ~CheckerBoardSource() override = default;

private:
  int m_CheckerSizeX = 10;
  int m_CheckerSizeY = 10;
  unsigned char m_Background = 0;
  unsigned char m_Foreground = 10;
};
} // namespace kvx

#endif
