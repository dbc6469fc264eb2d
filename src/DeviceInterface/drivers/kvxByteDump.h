// The bytes of a device's answer as printable text for log lines and error
// texts: each byte as "\x" and two lower-case hex digits, so that control
// bytes and binary frames never reach the log as they are.
//
//   kvxErrorMacro(<< "unexpected answer " << kvx::ByteDump(reply, count));
#ifndef kvxByteDump_h
#define kvxByteDump_h

#include <string>

namespace kvx
{
std::string ByteDump(unsigned char const *bytes, int count);
std::string ByteDump(char const *bytes, int count);
} // namespace kvx

#endif
