// The projector-error box: a kind of operation (1 opening a connection, 2
// closing it, 3 the refused acknowledgement time-out, 4 a projector command,
// 5 a file operation, anything else the default kind) and a result code
// become one message of the string library, shown with the critical icon and
// OK. A file code outside its table gives string 0, an empty box.
//
//   kvx::frontend::ShowProjectorError(kvx::frontend::ErrorKindFile, -7); // "Failed writing file."
#ifndef kvxVMKcheck_h
#define kvxVMKcheck_h

#include <cstdint>

namespace kvx
{
namespace frontend
{
constexpr int16_t ErrorKindOpen = 1;
constexpr int16_t ErrorKindClose = 2;
constexpr int16_t ErrorKindTimeOut = 3;
constexpr int16_t ErrorKindCommand = 4;
constexpr int16_t ErrorKindFile = 5;
constexpr int16_t ErrorKindDefault = 0;

// The string ID of the message for the kind and code.
int32_t ProjectorErrorMessageId(int16_t kind, int32_t code);
// Shows it (style 16) and returns once the operator closed the box.
void ShowProjectorError(int16_t kind, int32_t code);
} // namespace frontend
} // namespace kvx

#endif
