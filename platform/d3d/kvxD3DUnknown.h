// The reference count every object of the Direct3D stand-in carries: made
// with a count of 1, AddRef and Release as COM's, freed at 0.
//
//   texture->AddRef(); ...; texture->Release();
#ifndef kvxD3DUnknown_h
#define kvxD3DUnknown_h

#include <atomic>
#include <cstdint>

namespace kvx
{
namespace platform
{
namespace d3d
{
class Unknown
{
public:
  virtual std::uint32_t AddRef() { return ++m_References; }
  virtual std::uint32_t Release()
  {
    std::uint32_t const left = --m_References;
    if (left == 0)
    {
      delete this;
    }
    return left;
  }

protected:
  Unknown() = default;
  virtual ~Unknown() = default;
  Unknown(Unknown const &) = delete;
  Unknown &operator=(Unknown const &) = delete;

private:
  std::atomic<std::uint32_t> m_References{1};
};

// Releases and clears a held object, as the calling code's SAFE_RELEASE.
template <class T> void SafeRelease(T *&object)
{
  if (object)
  {
    object->Release();
    object = nullptr;
  }
}
} // namespace d3d
} // namespace platform
} // namespace kvx

#endif
