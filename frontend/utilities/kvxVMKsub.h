// The front end's text, number and address conversions: hex text to frame
// bytes with the frame checksum, numbers to little-endian hex text, texts to
// and from zero-terminated byte buffers, the command line split into
// arguments, digit and IPv4 address checks and the major.minor part of a
// version. None of them shows a message.
//
// Texts are UTF-8; a byte buffer holds one byte a character (the low byte of
// its code, Latin-1 back), as the projectors' ANSI texts are.
//
//   std::vector<uint8_t> frame(8);
//   int16_t next = kvx::frontend::HexTextToBytes(frame, 0, "03B10000020C05cs"); // 8
#ifndef kvxVMKsub_h
#define kvxVMKsub_h

#include <cstdint>
#include <string>
#include <vector>

namespace kvx
{
namespace frontend
{
// Each pair of characters of the text becomes one byte from the start index
// on ("cs" or "CS": the checksum of the bytes before it); returns the index
// after the last byte, or -1 (nothing written) when a pair is no hex number
// or the bytes do not fit the array.
int16_t HexTextToBytes(std::vector<uint8_t> &array, int16_t start, std::string const &text);
// The low byte of the sum of the elements 0 .. index - 1.
uint8_t ChecksumBefore(std::vector<uint8_t> const &array, int16_t index);
// The value as `width` hex digits, read in groups of `group` characters and
// written last group first (0x5A0C, 4, 2: "0C5A").
std::string NumberToLittleEndianHex(uint32_t value, int width, int group);
// The text's characters into the array up to its last element but one, the
// rest up to there zero; the last element is left as it is.
void TextToBytes(std::vector<uint8_t> &array, std::string const &text);
// The bytes from start up to the first zero (at most 512) as a text.
std::string BytesToText(std::vector<uint8_t> const &array, int16_t start);
// The arguments of a command line (blanks and tabs between them, double
// quotes grouping and dropped), at most `maximum` of them.
std::vector<std::string> SplitCommandLine(std::string const &commandLine, int maximum = 10);
// True for a non-empty text of digits (and "-" or "." where allowed).
bool IsDigitText(std::string const &text, bool minus, bool point);
// True for an empty text and for a dotted address 1-223.0-255.0-255.1-254
// other than 127.0.0.1.
bool IsValidIPv4(std::string const &text);
// The text before its second ".", or the text itself with fewer than two.
std::string MajorMinorVersion(std::string const &text);
} // namespace frontend
} // namespace kvx

#endif
