// kvx::detail::AdviseLargePages asks the system to back a large, not yet
// touched pixel buffer with large pages: a 24-megapixel label image is then
// mapped in a few dozen faults instead of thousands. Only a hint: where the
// system has no large pages nothing changes, and the contents never do.
//
//   detail::AdviseLargePages(image->GetDataPointer(), bytes);   // before writing it
#ifndef kvxLargePages_h
#define kvxLargePages_h

#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kvx
{
namespace detail
{
inline void AdviseLargePages(void *data, size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Only whole large pages inside the buffer; the ends keep small pages.
  constexpr uintptr_t Large = uintptr_t(2) << 20;
  uintptr_t const begin = (uintptr_t(data) + Large - 1) & ~(Large - 1);
  uintptr_t const end = (uintptr_t(data) + bytes) & ~(Large - 1);
  if (data && end > begin)
  {
    madvise(reinterpret_cast<void *>(begin), size_t(end - begin), MADV_HUGEPAGE);
  }
#else
  (void)data;
  (void)bytes;
#endif
}
} // namespace detail
} // namespace kvx

#endif
