// kvx::SmartPointer holds one reference to a kvx::Object inside a function or
// a test and releases it at the end of the scope. Not for exported
// signatures, which pass plain pointers under the New/Release rule.
//
//   kvx::SmartPointer<kvx::Object> o = kvx::SmartPointer<kvx::Object>::Take(kvx::Object::New());
//   auto img = kvx::MakeNew<kvx::ImageContainer>();
#ifndef kvxSmartPointer_h
#define kvxSmartPointer_h

#include <utility>

namespace kvx
{
template <class T> class SmartPointer
{
public:
  SmartPointer() = default;
  // Shares `p`: adds a reference.
  explicit SmartPointer(T *p) : m_Pointer(p)
  {
    if (m_Pointer)
    {
      m_Pointer->Register();
    }
  }
  SmartPointer(SmartPointer const &o) : SmartPointer(o.m_Pointer) {}
  SmartPointer(SmartPointer &&o) noexcept : m_Pointer(std::exchange(o.m_Pointer, nullptr)) {}
  ~SmartPointer() { Reset(); }

  SmartPointer &operator=(SmartPointer o) noexcept
  {
    std::swap(m_Pointer, o.m_Pointer);
    return *this;
  }

  // Adopts the reference that New() handed out.
  static SmartPointer Take(T *p)
  {
    SmartPointer s;
    s.m_Pointer = p;
    return s;
  }

  void Reset()
  {
    if (m_Pointer)
    {
      m_Pointer->UnRegister();
      m_Pointer = nullptr;
    }
  }

  T *Get() const { return m_Pointer; }
  T *operator->() const { return m_Pointer; }
  T &operator*() const { return *m_Pointer; }
  explicit operator bool() const { return m_Pointer != nullptr; }
  operator T *() const { return m_Pointer; }

private:
  T *m_Pointer = nullptr;
};

// A new object of T, held: the RAII form of T::New().
template <class T> SmartPointer<T> MakeNew()
{
  return SmartPointer<T>::Take(T::New());
}
} // namespace kvx

#endif
