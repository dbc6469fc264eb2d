#include "kvxDebugLeaks.h"
#include "kvxLeaksInfoArray.h"
#include "kvxObject.h"
#include "kvxSmartPointer.h"
#include "kvxTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// "Ab" and "bA" have the same character sum, so they share a bucket; "Zz"
// does not.
class Ab : public kvx::Object
{
public:
  kvxTypeMacro(Ab, kvx::Object);
  kvxNewMacro(Ab);
};
class bA : public kvx::Object
{
public:
  kvxTypeMacro(bA, kvx::Object);
  kvxNewMacro(bA);
};

class Register : public kvx::DebugLeaks
{
public:
  using kvx::DebugLeaks::HashString;
  using kvx::DebugLeaks::IsListedObjectsHashAllocated;
};
} // namespace

TEST(DebugLeaks, SameCharacterSumSharesBucket)
{
  EXPECT_EQ(Register::HashString("Ab", 64), Register::HashString("bA", 64));
  EXPECT_EQ(Register::HashString("Ab", 64), ('A' + 'b') % 64);
  // Characters count as signed bytes.
  EXPECT_EQ(Register::HashString("\xff", 64), static_cast<int>((0u - 1u) % 64u));

  kvx::testing::LogCapture log;
  Register leaks;
  auto a = kvx::MakeNew<Ab>();
  auto b = kvx::MakeNew<bA>();
  leaks.AddObjectToList(a);
  leaks.AddObjectToList(b);
  int const bucket = Register::HashString("Ab", 64);
  EXPECT_TRUE(leaks.IsListedObjectsHashAllocated(bucket));
  EXPECT_FALSE(leaks.IsListedObjectsHashAllocated((bucket + 1) % 64));
  EXPECT_EQ(leaks.GetNumLeaks(), 2);

  leaks.RemoveObjectFromList(a);
  EXPECT_EQ(leaks.GetNumLeaks(), 1);
  std::ostringstream os;
  leaks.ShowAllLeaks(os);
  EXPECT_NE(os.str().find("bA Not Null"), std::string::npos) << os.str();
  EXPECT_EQ(os.str().find("Ab Not Null"), std::string::npos);

  // Removing an object not listed changes nothing.
  leaks.RemoveObjectFromList(a);
  EXPECT_EQ(leaks.GetNumLeaks(), 1);
  leaks.RemoveObjectFromList(b);
  EXPECT_EQ(leaks.HasLeaks(), 0);
}

TEST(DebugLeaks, RemovingFromMiddleMovesTopIntoGap)
{
  kvx::testing::LogCapture log;
  kvx::DebugLeaks leaks;
  kvx::SmartPointer<Ab> objects[5] = {kvx::MakeNew<Ab>(), kvx::MakeNew<Ab>(), kvx::MakeNew<Ab>(),
                                      kvx::MakeNew<Ab>(), kvx::MakeNew<Ab>()};
  for (int i = 0; i < 5; ++i)
  {
    kvx::DebugLeaks::AddNextObjectInfo("f.cpp", i, ("c" + std::to_string(i)).c_str());
    leaks.AddObjectToList(objects[i]);
  }
  leaks.RemoveObjectFromList(objects[1]);
  std::ostringstream os;
  leaks.ShowAllLeaks(os);
  std::string const s = os.str();
  // Order c0, c4, c2, c3: the top record filled the gap.
  std::string::size_type const c0 = s.find("Created: c0"), c4 = s.find("Created: c4"),
                               c2 = s.find("Created: c2"), c3 = s.find("Created: c3");
  ASSERT_NE(c4, std::string::npos);
  EXPECT_LT(c0, c4);
  EXPECT_LT(c4, c2);
  EXPECT_LT(c2, c3);
  EXPECT_EQ(s.find("Created: c1"), std::string::npos);
  EXPECT_NE(s.find("Found 4 Leaks\n"), std::string::npos);
  for (auto &o : objects)
  {
    leaks.RemoveObjectFromList(o);
  }
}

TEST(DebugLeaks, NextObjectInfoAppliesOnce)
{
  kvx::testing::LogCapture log;
  kvx::DebugLeaks leaks;
  auto a = kvx::MakeNew<Ab>();
  auto b = kvx::MakeNew<Ab>();
  kvx::DebugLeaks::AddNextObjectInfo("mesh.cpp", 12, "MakeMesh");
  leaks.AddObjectToList(a);
  leaks.AddObjectToList(b);
  std::ostringstream os;
  leaks.ShowAllLeaks(os);
  EXPECT_EQ(os.str(), "Leak: 0 Created: MakeMesh in mesh.cpp at line number 12\n"
                      "Ab Not Null\n  Reference Count: 1\n\n\n"
                      "Leak: 1 Created: Unknown in Unknown File at line number -1\n"
                      "Ab Not Null\n  Reference Count: 1\n\n\n"
                      "Found 2 Leaks\n");
  leaks.RemoveObjectFromList(a);
  leaks.RemoveObjectFromList(b);
}

TEST(DebugLeaks, LastRegisterReportsToLog)
{
  kvx::testing::LogCapture log;
  auto a = kvx::MakeNew<Ab>();
  {
    kvx::DebugLeaks outer;
    {
      kvx::DebugLeaks inner;
      EXPECT_EQ(kvx::DebugLeaks::GetNumberOfInstances(), 2u);
      kvx::DebugLeaks::AddNextObjectInfo("x.cpp", 3, "Test");
      inner.AddObjectToList(a);
    }
    // Only the last register to go writes the report.
    EXPECT_EQ(log.Text(), "");
    std::ostringstream os;
    os << outer;
    EXPECT_EQ(os.str().rfind("NumHash: 64\nListedObjects:  Not Null\nLeak: 0 Created: Test", 0), 0u)
        << os.str();
  }
  std::string const text = log.Text();
  EXPECT_EQ(text.rfind("Message:.\\kvxDebugLeaks, ", 0), 0u) << text;
  EXPECT_NE(text.find(": NumHash: 64\n"), std::string::npos);
  EXPECT_NE(text.find("Leak: 0 Created: Test in x.cpp at line number 3\nAb Not Null\n"),
            std::string::npos);
  EXPECT_NE(text.find("Found 1 Leaks\n"), std::string::npos);
  EXPECT_EQ(kvx::DebugLeaks::GetNumberOfInstances(), 0u);

  // A new register starts empty.
  kvx::DebugLeaks again;
  EXPECT_EQ(again.GetNumLeaks(), 0);
}

TEST(DebugLeaks, AddObjectAndRemoveObjectOnlyLogError)
{
  kvx::testing::LogCapture log;
  auto a = kvx::MakeNew<Ab>();
  kvx::DebugLeaks::AddObject(a);
  kvx::DebugLeaks::RemoveObject(a);
  EXPECT_EQ(log.CountContaining(": Should not be calling this function"), 2);
  EXPECT_EQ(log.CountContaining("ERROR:.\\kvxDebugLeaks, "), 2);
  EXPECT_EQ(log.CountContaining("Ab Not Null"), 2);
}

TEST(LeaksInfoArray, StartsWithRoomForFourAndDoubles)
{
  kvx::LeaksInfoArray records;
  EXPECT_EQ(records.GetRoom(), 4u);
  for (int i = 0; i < 9; ++i)
  {
    kvx::LeaksInfo info;
    info.m_LineNumber = i;
    EXPECT_EQ(records.Push(info), 0);
  }
  EXPECT_EQ(records.GetRoom(), 16u);
  EXPECT_EQ(records.GetNumberOfElements(), 9u);
  EXPECT_EQ(records[8].m_LineNumber, 8);
  EXPECT_EQ(records[0].m_FileName, "Unknown File");
  records.Pop();
  EXPECT_EQ(records.Top().m_LineNumber, 7);
  kvx::LeaksInfoArray empty;
  empty.Pop(); // nothing to pop
  EXPECT_EQ(empty.GetNumberOfElements(), 0u);
}

TEST(LeaksInfoArray, DoublingPastUintMaxIsRefused)
{
  kvx::testing::LogCapture log;
  EXPECT_EQ(kvx::LeaksInfoArray::DoubledRoom(UINT_MAX / 2), (UINT_MAX / 2) * 2);
  EXPECT_TRUE(log.Text().empty());
  EXPECT_EQ(kvx::LeaksInfoArray::DoubledRoom(UINT_MAX / 2 + 1), 0u);
  EXPECT_EQ(
      log.CountContaining("Currently can have 2147483648 points, doubling will pass UINT_MAX"), 1);
}
