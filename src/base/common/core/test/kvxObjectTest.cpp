#include "kvxObject.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Exposes the protected destructor so a test can delete directly, the fault
// the base reports.
class Deletable : public kvx::Object
{
public:
  static Deletable *New() { return new Deletable; }
  void DeleteDirectly() { delete this; }
};
} // namespace

TEST(Object, ReleaseDestroysWithoutLogging)
{
  kvx::testing::LogCapture log;
  kvx::Object *o = kvx::Object::New();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetReferenceCount(), 1);
  o->Register();
  o->Release();
  EXPECT_EQ(o->GetReferenceCount(), 1);
  o->Release();
  EXPECT_TRUE(log.Lines().empty());
}

TEST(Object, DirectDeleteLogsOneError)
{
  kvx::testing::LogCapture log;
  Deletable::New()->DeleteDirectly();
  std::vector<std::string> const lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("ERROR:.\\kvxObject, ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(": Trying to delete an object with positive reference count."),
            std::string::npos);
}

TEST(Object, PrintWritesHeaderSelfAndTrailer)
{
  kvx::SmartPointer<kvx::Object> o = kvx::MakeNew<kvx::Object>();
  std::ostringstream os;
  os << *o;
  EXPECT_EQ(os.str(), "Object Not Null\n  Reference Count: 1\n\n");
}

TEST(Indent, NextIndentStopsAtForty)
{
  kvx::Indent ind;
  for (int i = 0; i < 25; ++i)
  {
    ind = ind.GetNextIndent();
  }
  EXPECT_EQ(ind.GetIndentation(), 40);
  std::ostringstream os;
  os << kvx::Indent(3) << "|";
  EXPECT_EQ(os.str(), "   |");
}

TEST(SetCountedObject, ReplacesAndKeepsSamePointer)
{
  kvx::Object *held = nullptr;
  kvx::Object *a = kvx::Object::New();
  kvx::SetCountedObject(held, a);
  EXPECT_EQ(a->GetReferenceCount(), 2);
  kvx::SetCountedObject(held, a);
  EXPECT_EQ(a->GetReferenceCount(), 2);
  kvx::SetCountedObject(held, static_cast<kvx::Object *>(nullptr));
  EXPECT_EQ(a->GetReferenceCount(), 1);
  a->Release();
}

TEST(PrintObjectField, NullAndNested)
{
  kvx::SmartPointer<kvx::Object> o = kvx::MakeNew<kvx::Object>();
  std::ostringstream os;
  kvx::PrintObjectField(os, kvx::Indent(2), "Input:", static_cast<kvx::Object *>(nullptr));
  kvx::PrintObjectField(os, kvx::Indent(2), "Input:", o.Get());
  EXPECT_EQ(os.str(), "  Input: NULL\n  Input: Not Null\n    Reference Count: 1\n");
}
