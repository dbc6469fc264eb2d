// kvx::DatatonRecord holds a class-wide kvx::DatatonInfo that the binding
// sets while a writer may be reading it.
//
//   static kvx::DatatonRecord record;
//   record.Set(info); kvx::DatatonInfo now = record.Get();
#ifndef kvxDatatonRecord_h
#define kvxDatatonRecord_h

#include "kvxDatatonInfo.h"

#include <mutex>

namespace kvx
{
class DatatonRecord
{
public:
  void Set(DatatonInfo const &info)
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    m_Info = info;
  }
  DatatonInfo Get() const
  {
    std::lock_guard<std::mutex> hold(m_Lock);
    return m_Info;
  }

private:
  mutable std::mutex m_Lock;
  DatatonInfo m_Info;
};
} // namespace kvx

#endif
