// kvx::IOBase is the base of the file-backed classes (it holds their file
// name) and the home of the static helpers that many readers and writers
// share: opening a file with an error code, reading the next significant
// line of a text file (empty lines and "#" lines skipped), and the text and
// binary block form of a rectilinear grid.
//
//   std::ifstream *in = nullptr;
//   if (int err = kvx::IOBase::OpenFileForReading(in, name)) return err;
//   std::string line;
//   while (kvx::IOBase::ReadLineIgnoreIrrelevantLines(in, line) == 0) ...
//   delete in;
#ifndef kvxIOBase_h
#define kvxIOBase_h

#include "kvxObject.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <string>

namespace kvx
{
class RectilinearGrid;

class IOBase : public Object
{
public:
  kvxTypeMacro(IOBase, Object);
  kvxNewMacro(IOBase);

  // The size of the line buffer of the char forms, terminator included.
  static constexpr int LineBufferSize = 512;

  void SetFileName(char const *name) { m_FileName = name ? name : ""; }
  void SetFileName(std::string const &name) { m_FileName = name; }
  std::string GetFileName() const { return m_FileName; }

  // A new output stream on `name`, emptied; 0, or 23 with the custom text
  // "Unable to Open <name> for writing" and a null stream. The stream writes
  // to a temporary file beside `name`, which replaces `name` when the caller
  // deletes the stream, so a crash never leaves a half-written file.
  static int OpenFileForWriting(std::ofstream *&stream, std::string const &name);
  // A new input stream on `name`; 0, or 25 with the custom text
  // "Unable to Open <name> for reading" and a null stream.
  static int OpenFileForReading(std::ifstream *&stream, std::string const &name);
  // A stream on a temporary file beside `name` that is renamed onto `name`
  // when the stream is deleted with nothing failed (else the temporary file is
  // removed and `name` stays as it was); null when it cannot be created.
  static std::ofstream *NewReplacingStream(std::string const &name);
  // Deletes such a stream and tells whether `name` now holds what was written.
  static bool FinishReplacingStream(std::ofstream *stream);

  // The next line that is not empty and does not begin with "#" (a line of
  // blanks counts); 0, or 24 when the stream ends or fails first. A CR before
  // the line end is dropped. The char form fills a buffer of LineBufferSize
  // characters; a longer line is 24.
  static int ReadLineIgnoreIrrelevantLines(std::istream *stream, char *const line);
  static int ReadLineIgnoreIrrelevantLines(std::istream *stream, std::string &line);

  // A grid block: a line holding `keyword`, then either one text line
  // "Offsetx Offsety Spacex Spacey Numx Numy" or 24 little-endian bytes (four
  // 32-bit floats, two 32-bit ints, no line end). Reading gives 24 when no
  // significant line holds the keyword (the line is consumed), 100 when a
  // number cannot be read, an offset or spacing is not finite, or a count is
  // negative or the grid has more than MaxGridPoints points (the grid is left
  // unchanged; the log names the keyword).
  static int ReadRectilinearGrid(std::istream *stream, char const *const keyword, int const &binary,
                                 RectilinearGrid &grid);
  static int WriteRectilinearGrid(std::ostream *stream, char const *const keyword,
                                  RectilinearGrid const &grid, int const &binary);
  // The most points a grid block may give: beyond the largest picture of any
  // camera the system drives.
  static constexpr int MaxGridPoints = 250000000;

  void PrintSelf(std::ostream &os, Indent indent) const override;

protected:
  IOBase() = default;
  ~IOBase() override = default;

  // One line into a buffer of LineBufferSize characters; 24 when the stream
  // has failed (end of file, or a line too long for the buffer), else 0.
  static int ReadLine(std::istream *stream, char *const line);

  std::string m_FileName;

  kvxNoCopyMacro(IOBase);
};
} // namespace kvx

#endif
