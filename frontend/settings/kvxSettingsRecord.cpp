#include "kvxSettingsRecord.h"

namespace kvx
{
namespace frontend
{
SettingsRecord &Settings()
{
  static SettingsRecord record;
  return record;
}
} // namespace frontend
} // namespace kvx
