// kvx::OutputNumbers reads and writes number-list files: the count of values
// on the first line, then one value a line (ints "%i", floats "%.8g", doubles
// "%.15g", bools as 1 and 0). A list of 2-D points is a float list of twice
// as many values, x and y of each point in turn. Keystone and lens warps,
// control points and projector states keep their small arrays this way.
//
//   float v[2] = {0.1f, 2};
//   kvx::OutputNumbers::OutputFloatFile(name, v, 2);    // "2\n0.1\n2\n"
//   float *read = nullptr; int n = 0;
//   if (kvx::OutputNumbers::InputFloatFile(name, &read, n) == 0) { ...; delete[] read; }
//
// Writing gives 0, or 3 when the file cannot be created. Reading gives 0, 3
// when the file cannot be opened, or 1 when it does not hold exactly the
// count of values its first line gives (a count of 0 is not a list), or a
// value its type cannot hold (an int outside int, a float or double that is
// not finite); on a failure the caller receives no array, and the log has a
// line naming the file.
#ifndef kvxOutputNumbers_h
#define kvxOutputNumbers_h

#include "kvxVector2.h"

namespace kvx
{
class OutputNumbers
{
public:
  static int OutputIntFile(char const *const name, int const *const values, int const &count);
  static int OutputFloatFile(char const *const name, float const *const values, int const &count);
  static int OutputDoubleFile(char const *const name, double const *const values, int const &count);
  static int OutputBoolFile(char const *const name, bool const *const values, int const &count);
  // Writes 2 × count floats.
  static int OutputVector2File(char const *const name, Vector2 const *const points,
                               int const &count);

  // `values` receives a new[] array the caller frees with delete[].
  static int InputIntFile(char const *const name, int **values, int &count);
  static int InputFloatFile(char const *const name, float **values, int &count);
  static int InputDoubleFile(char const *const name, double **values, int &count);
  // An int list; values above 0 are true.
  static int InputBoolFile(char const *const name, bool **values, int &count);
  // A float list of even length; `count` is the number of points.
  static int InputVector2File(char const *const name, Vector2 **points, int &count);

  // 0 when the file holds exactly `count` points, which are copied into the
  // caller's array; else 1 or 3 with the array unchanged.
  static int ReadVectorArrayOfKnownLength(char const *name, Vector2 *points, int const &count);

private:
  OutputNumbers() = delete;
  OutputNumbers(OutputNumbers const &) = delete;
  OutputNumbers &operator=(OutputNumbers const &) = delete;
};
} // namespace kvx

#endif
