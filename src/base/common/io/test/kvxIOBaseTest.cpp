#include "kvxIOBase.h"
#include "kvxErrorHelper.h"
#include "kvxRectilinearGrid.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

using kvx::IOBase;

namespace
{
kvx::SmartPointer<kvx::RectilinearGrid> Grid(float x0, float y0, float sx, float sy, int nx, int ny)
{
  auto g = kvx::MakeNew<kvx::RectilinearGrid>();
  g->SetOffsetx(x0);
  g->SetOffsety(y0);
  g->SetSpacex(sx);
  g->SetSpacey(sy);
  g->SetNumx(nx);
  g->SetNumy(ny);
  return g;
}

void ExpectSameGrid(kvx::RectilinearGrid const &a, kvx::RectilinearGrid const &b)
{
  EXPECT_EQ(a.GetOffsetx(), b.GetOffsetx());
  EXPECT_EQ(a.GetOffsety(), b.GetOffsety());
  EXPECT_EQ(a.GetSpacex(), b.GetSpacex());
  EXPECT_EQ(a.GetSpacey(), b.GetSpacey());
  EXPECT_EQ(a.GetNumx(), b.GetNumx());
  EXPECT_EQ(a.GetNumy(), b.GetNumy());
}
} // namespace

TEST(IOBase, FileName)
{
  auto io = kvx::MakeNew<IOBase>();
  EXPECT_EQ(io->GetFileName(), "");
  io->SetFileName("a.txt");
  EXPECT_EQ(io->GetFileName(), "a.txt");
  io->SetFileName(static_cast<char const *>(nullptr));
  EXPECT_EQ(io->GetFileName(), "");
  std::ostringstream os;
  io->SetFileName(std::string("b.txt"));
  io->Print(os);
  EXPECT_NE(os.str().find("FileName: b.txt\n"), std::string::npos);
}

TEST(IOBase, ReadLineIgnoreIrrelevantLinesSkipsEmptyAndCommentLines)
{
  std::istringstream in("# comment\n\n\r\n   \nvalue 1\r\n#x\nlast");
  std::string line;
  ASSERT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 0);
  EXPECT_EQ(line, "   "); // a line of blanks counts
  ASSERT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 0);
  EXPECT_EQ(line, "value 1");
  ASSERT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 0);
  EXPECT_EQ(line, "last");
  EXPECT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 24);
  EXPECT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(nullptr, line), 24);
}

TEST(IOBase, CharFormFillsA512Buffer)
{
  std::string const longest(511, 'a');
  std::istringstream in("#\n" + longest + "\nnext\n" + std::string(512, 'b') + "\n");
  char line[IOBase::LineBufferSize];
  ASSERT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 0);
  EXPECT_EQ(std::string(line), longest);
  ASSERT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 0);
  EXPECT_STREQ(line, "next");
  // A line the buffer cannot hold ends the reading.
  EXPECT_EQ(IOBase::ReadLineIgnoreIrrelevantLines(&in, line), 24);
}

TEST(IOBase, OpenFailuresCarryTheirText)
{
  kvx::testing::ScratchDir dir;
  std::string const missing = dir.File("nothere/file.txt");
  std::ifstream *in = reinterpret_cast<std::ifstream *>(1);
  int err = IOBase::OpenFileForReading(in, missing);
  EXPECT_EQ(err, 25 | 0x8000);
  EXPECT_EQ(in, nullptr);
  EXPECT_EQ(std::string(kvx::ErrorHelper::GetErrorMessage(err)),
            "Unable to Open " + missing + " for reading");
  std::ofstream *out = reinterpret_cast<std::ofstream *>(1);
  err = IOBase::OpenFileForWriting(out, missing);
  EXPECT_EQ(err, 23 | 0x8000);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(std::string(kvx::ErrorHelper::GetErrorMessage(err)),
            "Unable to Open " + missing + " for writing");
}

TEST(IOBase, WrittenFileReplacesTheOldOneOnlyWhenClosed)
{
  kvx::testing::ScratchDir dir;
  std::string const name = dir.File("calibration.txt");
  kvx::testing::WriteFile(name, "old contents\n");
  std::ofstream *out = nullptr;
  ASSERT_EQ(IOBase::OpenFileForWriting(out, name), 0);
  *out << "new\n";
  out->flush();
  EXPECT_EQ(kvx::testing::ReadFile(name), "old contents\n");
  delete out;
  EXPECT_EQ(kvx::testing::ReadFile(name), "new\n");
  // No temporary file is left beside it.
  int files = 0;
  for ([[maybe_unused]] auto const &entry : std::filesystem::directory_iterator(dir.Path()))
  {
    ++files;
  }
  EXPECT_EQ(files, 1);

  // A stream that failed leaves the old file.
  std::ofstream *failed = IOBase::NewReplacingStream(name);
  ASSERT_NE(failed, nullptr);
  *failed << "half";
  failed->setstate(std::ios::failbit);
  EXPECT_FALSE(IOBase::FinishReplacingStream(failed));
  EXPECT_EQ(kvx::testing::ReadFile(name), "new\n");
}

TEST(IOBase, GridBlockRoundTrips)
{
  struct Case
  {
    int binary;
    float x0, y0, sx, sy;
    int nx, ny;
  };
  // Text blocks use the default stream formatting: six significant digits.
  Case const cases[] = {{0, 10, 20, 5, 2.5f, 4, 3},
                        {0, -1.5f, 0.125f, 1e-3f, 12345.6f, 0, 1},
                        {1, 10, 20, 5, 2.5f, 4, 3},
                        {1, 0.1f, -7.3e-12f, 3.14159274f, 1e30f, 5, 100000},
                        {1, -1, -1, -1, -1, 0, 0}};
  for (Case const &c : cases)
  {
    auto written = Grid(c.x0, c.y0, c.sx, c.sy, c.nx, c.ny);
    std::stringstream io;
    io << "# a comment first\n";
    EXPECT_EQ(IOBase::WriteRectilinearGrid(&io, "GRID_BLOCK", *written, c.binary), 0);
    io << "after\n";
    auto read = kvx::MakeNew<kvx::RectilinearGrid>();
    EXPECT_EQ(IOBase::ReadRectilinearGrid(&io, "GRID_BLOCK", c.binary, *read), 0);
    ExpectSameGrid(*written, *read);
    std::string rest;
    std::getline(io >> std::ws, rest);
    EXPECT_EQ(rest, "after") << "binary " << c.binary;
  }
}

TEST(IOBase, GridBlockGoldenForms)
{
  auto g = Grid(1.0f, -2.0f, 0.5f, 3.25f, 7, 258);
  std::ostringstream text, binary;
  IOBase::WriteRectilinearGrid(&text, "Grid", *g, 0);
  EXPECT_EQ(text.str(), "Grid\n1 -2 0.5 3.25 7 258\n");
  IOBase::WriteRectilinearGrid(&binary, "Grid", *g, 1);
  std::string const expected = std::string("Grid\n") + std::string("\x00\x00\x80\x3f", 4) + // 1.0f
                               std::string("\x00\x00\x00\xc0", 4) +                         // -2.0f
                               std::string("\x00\x00\x00\x3f", 4) +                         // 0.5f
                               std::string("\x00\x00\x50\x40", 4) +                         // 3.25f
                               std::string("\x07\x00\x00\x00", 4) +
                               std::string("\x02\x01\x00\x00", 4);
  EXPECT_EQ(binary.str(), expected);
  EXPECT_EQ(binary.str().size(), 5u + 24u);
}

TEST(IOBase, GridBlockFailures)
{
  auto original = Grid(1, 2, 3, 4, 5, 6);
  struct Case
  {
    char const *file;
    int binary;
    int code;
    char const *next; // what the stream reads after the failure, if anything
  };
  Case const cases[] = {
      {"Other\nGRID\n1 2 3 4 5 6\n", 0, 24, "GRID"}, // keyword line missing: consumed
      {"", 0, 24, nullptr},
      {"GRID\n1 2 3 4 5\n", 0, 100, nullptr}, // truncated text block
      {"GRID\n1 2 x 4 5 6\n", 0, 100, nullptr},
      {"GRID\n0123456789abcdef0123456", 1, 100, nullptr}, // 23 of 24 bytes
      {"GRID\n0123456789abcde", 1, 100, nullptr},         // 15 of 16 bytes
      // Counts no grid can have, and spacings that are not numbers.
      {"GRID\n1 2 3 4 -1 6\n", 0, 100, nullptr},
      {"GRID\n1 2 3 4 5 -6\n", 0, 100, nullptr},
      {"GRID\n1 2 3 4 65536 65536\n", 0, 100, nullptr},
      {"GRID\n1 2 3 4 99999999999 1\n", 0, 100, nullptr},
      {"GRID\n1 2 nan 4 5 6\n", 0, 100, nullptr},
  };
  // Binary blocks carry any bits: a negative count and a NaN spacing.
  std::string const negative = std::string("GRID\n") + std::string(16, '\0') +
                               std::string("\xff\xff\xff\xff\x01\x00\x00\x00", 8);
  std::string const nan = std::string("GRID\n") + std::string("\x00\x00\xc0\x7f", 4) +
                          std::string(12, '\0') +
                          std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8);
  for (std::string const &bad : {negative, nan})
  {
    kvx::testing::LogCapture log;
    std::istringstream in(bad);
    auto grid = Grid(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(IOBase::ReadRectilinearGrid(&in, "GRID", 1, *grid), 100);
    ExpectSameGrid(*grid, *original);
    EXPECT_EQ(log.CountContaining("Grid block GRID"), 1);
  }
  for (Case const &c : cases)
  {
    std::istringstream in(c.file);
    auto grid = Grid(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(IOBase::ReadRectilinearGrid(&in, "GRID", c.binary, *grid), c.code) << c.file;
    ExpectSameGrid(*grid, *original);
    if (c.next)
    {
      std::string line;
      std::getline(in, line);
      EXPECT_EQ(line, c.next);
    }
  }
}
